// Text controls drawn on their parent's face: the plain label and the fading label.
#pragma once

#include <string>

#include "Component.h"

namespace tk {

// One line of text at the top-left in the font colour, clipped to the label; a line a few
// pixels too long is set a little tighter so that it still shows whole. Setting the caption
// it already shows does nothing.
class TLabel : public TControl {
 public:
  static const char* KindName() { return "TLabel"; }
  TLabel(TForm* owner, TWinControl* parent) : TControl(owner, parent) {}

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  // clNone or a transparent label: no background of its own.
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool transparent);

  void Paint(TCanvas& canvas) override;

 protected:
  void PaintText(TCanvas& canvas, int opacity);

 private:
  std::string caption_;
  TColor color_ = clNone;
  bool transparent_ = true;
};

// A label whose text is blended over what lies beneath with Opacity (0..255). The
// highlight settings are kept but not animated: nothing in the window depends on them.
class TDIBFadeLabel : public TLabel {
 public:
  static const char* KindName() { return "TDIBFadeLabel"; }
  TDIBFadeLabel(TForm* owner, TWinControl* parent);

  int Opacity() const { return opacity_; }
  void SetOpacity(int opacity);
  TColor ColorHighlighted() const { return highlighted_; }
  void SetColorHighlighted(TColor color) { highlighted_ = color; }
  int FrameCount() const { return frameCount_; }
  void SetFrameCount(int count) { frameCount_ = count; }
  int FrameDelay() const { return frameDelay_; }
  void SetFrameDelay(int ms) { frameDelay_ = ms; }

  void Paint(TCanvas& canvas) override;

 private:
  int opacity_ = 255;
  TColor highlighted_ = clWhite;
  int frameCount_ = 10;
  int frameDelay_ = 50;
};

}  // namespace tk
