// A software canvas on a 32-bit surface: fills, alpha blending, pictures with mask and
// opacity, small rotated pictures and clipped text. Coordinates are relative to the origin
// (the top-left of the control being painted); everything is clipped to the clip rectangle.
#pragma once

#include <cstdint>
#include <string_view>

#include "Bitmap.h"
#include "Font.h"
#include "Types.h"

namespace tk {

struct TBrush {
  TColor Color = clWhite;
  bool Clear = false;  // bsClear: TextOut and TextRect fill nothing
};

// a (0..255) of src over dst, both 0xAARRGGBB; the result keeps dst's alpha.
std::uint32_t BlendPixel(std::uint32_t dst, std::uint32_t src, unsigned a);

class TCanvas {
 public:
  TCanvas() = default;  // bound to nothing: draws nothing, measures no text
  TCanvas(TBitmap32& target, TTextRenderer* text);

  struct TState {
    int OriginX, OriginY;
    TRect Clip;
  };
  TState State() const { return {originX_, originY_, clip_}; }
  void Restore(const TState& state);
  // Moves the origin by dx, dy and clips to the rectangle (in the new coordinates).
  void Enter(int dx, int dy, const TRect& clip);
  // The clip rectangle in the current coordinates.
  TRect ClipRect() const { return clip_.Offset(-originX_, -originY_); }

  TBrush Brush;
  TFont Font;

  void FillRect(const TRect& rect);
  void FillRect(const TRect& rect, TColor color);
  // Blends the colour over the rectangle with alpha a.
  void BlendRect(const TRect& rect, TColor color, unsigned a);
  // The font's text with its top-left at x, y, blended with opacity; the brush fills the
  // text's cell first unless it is clear. fitWidth: see TTextRenderer::TextWidth.
  void TextOut(int x, int y, std::string_view text, int opacity = 255, int fitWidth = 0);
  // Fills the rectangle with the brush (unless clear), then writes the text at x, y clipped
  // to the rectangle.
  void TextRect(const TRect& rect, int x, int y, std::string_view text);
  int TextWidth(std::string_view text) const;
  int TextHeight() const;
  // The dotted focus rectangle: every other pixel of the outline inverted, so a second
  // call takes it away again.
  void DrawFocusRect(const TRect& rect);
  void Draw(int x, int y, const TDIBPicture& picture, int opacity = 255);
  // The picture centred at cx, cy and turned clockwise by degrees, sampled bilinearly.
  void DrawRotated(double cx, double cy, const TDIBPicture& picture, double degrees, int opacity = 255);
  std::uint32_t Pixel(int x, int y) const;

 private:
  std::uint32_t* At(int x, int y);  // target pixel of local x, y inside the clip, else null

  TBitmap32* target_ = nullptr;
  TTextRenderer* text_ = nullptr;
  int originX_ = 0;
  int originY_ = 0;
  TRect clip_;  // in target coordinates
};

}  // namespace tk
