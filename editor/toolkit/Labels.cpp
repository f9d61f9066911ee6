#include "Labels.h"

#include <algorithm>

namespace tk {

void TLabel::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  Invalidate();
}

void TLabel::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Invalidate();
}

void TLabel::SetTransparent(bool transparent) {
  if (transparent == transparent_) return;
  transparent_ = transparent;
  Invalidate();
}

void TLabel::Paint(TCanvas& canvas) { PaintText(canvas, 255); }

void TLabel::PaintText(TCanvas& canvas, int opacity) {
  if (!transparent_ && color_ != clNone) canvas.FillRect(ClientRect(), color_);
  canvas.Brush.Clear = true;
  canvas.TextOut(0, 0, caption_, opacity);
}

TDIBFadeLabel::TDIBFadeLabel(TForm* owner, TWinControl* parent) : TLabel(owner, parent) { SetTransparent(false); }

void TDIBFadeLabel::SetOpacity(int opacity) {
  opacity = std::clamp(opacity, 0, 255);
  if (opacity == opacity_) return;
  opacity_ = opacity;
  Invalidate();
}

void TDIBFadeLabel::Paint(TCanvas& canvas) { PaintText(canvas, opacity_); }

}  // namespace tk
