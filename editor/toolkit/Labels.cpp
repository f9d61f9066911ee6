/*
 * Draws a line of text over an optional background, through one routine that the plain label calls
 * with full opacity and the fading label with its own.
 */
#include "Labels.h"

#include <algorithm>

namespace tk {

void TLabel::SetCaption(const std::string& caption) {
  ChangeSetting(caption_, caption);
}

void TLabel::SetColor(TColor color) {
  ChangeSetting(color_, color);
}

void TLabel::SetTransparent(bool transparent) {
  ChangeSetting(transparent_, transparent);
}

void TLabel::Paint(TCanvas& canvas) { PaintText(canvas, 255); }

void TLabel::PaintText(TCanvas& canvas, int opacity) {
  if (!transparent_ && color_ != clNone) canvas.FillRect(ClientRect(), color_);
  canvas.Brush.Clear = true;
  canvas.TextOut(0, 0, caption_, opacity, Width());
}

// Not transparent, yet a background shows only once SetColor replaces the default clNone.
TDIBFadeLabel::TDIBFadeLabel(TForm* owner, TWinControl* parent) : TLabel(owner, parent) { SetTransparent(false); }

void TDIBFadeLabel::SetOpacity(int opacity) {
  opacity = std::clamp(opacity, 0, 255);
  ChangeSetting(opacity_, opacity);
}

void TDIBFadeLabel::Paint(TCanvas& canvas) { PaintText(canvas, opacity_); }

}  // namespace tk
