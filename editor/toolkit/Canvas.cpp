/*
 * Turns local drawing calls into pixel writes on a borrowed bitmap. Each call shifts its
 * coordinates by the origin and cuts them to the clip, which is kept in target coordinates; the
 * pixels then go through BlendPixel, except for the focus rectangle, which inverts them. Enter and
 * Restore nest drawing areas: take State first, Enter, draw, then Restore. Text is measured and
 * laid out by the renderer, and without one no text appears.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tk {

namespace {

unsigned Channel(std::uint32_t pixel, int shift) { return pixel >> shift & 0xFF; }

// Adding 127 rounds to the nearest value: src 200 over dst 100 at a = 128 gives 38427 / 255 = 150.
unsigned Mix(unsigned src, unsigned dst, unsigned a) { return (src * a + dst * (255 - a) + 127) / 255; }

unsigned ClampOpacity(int opacity) { return static_cast<unsigned>(std::clamp(opacity, 0, 255)); }

}  // namespace

std::uint32_t BlendPixel(std::uint32_t dst, std::uint32_t src, unsigned a) {
  // Values above 255 must stop here, since 255 - a in Mix would wrap round in unsigned arithmetic.
  if (a >= 255) return (dst & 0xFF000000) | (src & 0xFFFFFF);
  if (a == 0) return dst;
  return (dst & 0xFF000000) | Mix(Channel(src, 16), Channel(dst, 16), a) << 16 |
         Mix(Channel(src, 8), Channel(dst, 8), a) << 8 | Mix(Channel(src, 0), Channel(dst, 0), a);
}

// The clip takes the bitmap's size once, here, so the bitmap must outlive the canvas and not
// shrink while it is drawn on.
TCanvas::TCanvas(TBitmap32& target, TTextRenderer* text)
    : target_(&target), text_(text), clip_{0, 0, target.Width(), target.Height()} {}

void TCanvas::Restore(const TState& state) {
  originX_ = state.OriginX;
  originY_ = state.OriginY;
  clip_ = state.Clip;
}

void TCanvas::Enter(int dx, int dy, const TRect& clip) {
  originX_ += dx;
  originY_ += dy;
  // The origin has to move first because the clip is given in the new coordinates. Intersecting
  // means a nested area can never draw outside the one around it.
  clip_ = clip_.Intersect(clip.Offset(originX_, originY_));
}

std::uint32_t* TCanvas::At(int x, int y) {
  if (!target_) return nullptr;
  int tx = x + originX_, ty = y + originY_;
  // This is also the bounds check for the row pointer: the clip starts as the whole target and
  // Enter and TextRect only narrow it.
  if (!clip_.Contains(tx, ty)) return nullptr;
  return target_->Row(ty) + tx;
}

std::uint32_t TCanvas::Pixel(int x, int y) const {
  return target_ ? target_->Pixel(x + originX_, y + originY_) : 0;
}

void TCanvas::FillRect(const TRect& rect) { FillRect(rect, Brush.Color); }

void TCanvas::FillRect(const TRect& rect, TColor color) { BlendRect(rect, color, 255); }

void TCanvas::BlendRect(const TRect& rect, TColor color, unsigned a) {
  if (!target_ || color == clNone) return;
  TRect area = rect.Offset(originX_, originY_).Intersect(clip_);
  std::uint32_t pixel = ColorToPixel(color);
  for (int y = area.Top; y < area.Bottom; ++y) {
    std::uint32_t* row = target_->Row(y);
    for (int x = area.Left; x < area.Right; ++x) row[x] = BlendPixel(row[x], pixel, a);
  }
}

int TCanvas::TextWidth(std::string_view text) const { return text_ ? text_->TextWidth(Font, text) : 0; }

int TCanvas::TextHeight() const {
  // Liberation Sans's line (ascent plus descent) is 1.149 em, as Arial's.
  return static_cast<int>(std::lround(std::clamp(Font.Height, 1, 256) * 1.149));
}

void TCanvas::TextOut(int x, int y, std::string_view text, int opacity, int fitWidth) {
  if (!target_ || !text_) return;
  int width = text_->TextWidth(Font, text, fitWidth);
  // The cell is filled at full strength whatever the opacity, and before the glyphs, which blend
  // onto it.
  if (!Brush.Clear) FillRect(Bounds(x, y, width, TextHeight()));
  unsigned alpha = ClampOpacity(opacity);
  std::uint32_t color = ColorToPixel(Font.Color);
  text_->Layout(Font, text, x, y, [&](const TGlyph& glyph, int left, int top) {
    for (int gy = 0; gy < glyph.Height; ++gy)
      for (int gx = 0; gx < glyph.Width; ++gx) {
        unsigned coverage = glyph.Coverage[static_cast<std::size_t>(gy) * glyph.Width + gx];
        if (coverage == 0) continue;
        // Glyph coverage and opacity multiply into one alpha: 128 and 128 give 16511 / 255 = 64.
        if (std::uint32_t* p = At(left + gx, top + gy)) *p = BlendPixel(*p, color, (coverage * alpha + 127) / 255);
      }
  }, fitWidth);
  if (Font.Style & fsUnderline) {
    int baseline = y + text_->Ascent(Font);
    // A height of 24 gives 2 pixels; below 12 the division gives 0, so one pixel is the least.
    int thickness = std::max(1, Font.Height / 12);
    BlendRect(Bounds(x, baseline + 1, width, thickness), Font.Color, alpha);
  }
}

void TCanvas::TextRect(const TRect& rect, int x, int y, std::string_view text) {
  if (!target_) return;
  TState saved = State();
  if (!Brush.Clear) FillRect(rect);
  clip_ = clip_.Intersect(rect.Offset(originX_, originY_));
  bool clear = Brush.Clear;
  // The rectangle is already filled, so TextOut must not fill the text's cell again; the caller's
  // brush setting comes back afterwards.
  Brush.Clear = true;
  TextOut(x, y, text);
  Brush.Clear = clear;
  Restore(saved);
}

void TCanvas::DrawFocusRect(const TRect& rect) {
  if (rect.Empty()) return;
  auto invert = [&](int x, int y) {
    // Parity counts from the rectangle's own corner, so the same rectangle picks the same pixels
    // on the second call.
    if ((x - rect.Left + y - rect.Top) % 2 != 0) return;
    if (std::uint32_t* p = At(x, y)) *p ^= 0x00FFFFFF;
  };
  for (int x = rect.Left; x < rect.Right; ++x) {
    invert(x, rect.Top);
    // In a rectangle one pixel high both edges are the same row, and inverting it twice would
    // cancel the dots. The side loop leaves out the corners for the same reason.
    if (rect.Bottom - 1 > rect.Top) invert(x, rect.Bottom - 1);
  }
  for (int y = rect.Top + 1; y < rect.Bottom - 1; ++y) {
    invert(rect.Left, y);
    if (rect.Right - 1 > rect.Left) invert(rect.Right - 1, y);
  }
}

void TCanvas::Draw(int x, int y, const TDIBPicture& picture, int opacity) {
  if (!target_) return;
  // The product of two opacities runs to 255 * 255, hence the larger divisor below. Mask 255,
  // opacity 128 and picture opacity 255 give 8355585 / 65025 = 128.
  unsigned alpha = ClampOpacity(opacity) * ClampOpacity(picture.Opacity);
  // Only the part inside the clip: a small repaint over the whole face then costs what it
  // covers, not the face's quarter million pixels.
  TRect area = Bounds(x + originX_, y + originY_, picture.Width(), picture.Height()).Intersect(clip_);
  for (int ty = area.Top; ty < area.Bottom; ++ty) {
    const std::uint32_t* row = picture.Pixels.Row(ty - originY_ - y);
    std::uint32_t* out = target_->Row(ty);
    for (int tx = area.Left; tx < area.Right; ++tx) {
      std::uint32_t pixel = row[tx - originX_ - x];
      unsigned mask = picture.Masked ? pixel >> 24 : 255;
      out[tx] = BlendPixel(out[tx], pixel, (mask * alpha + 255 * 127) / (255 * 255));
    }
  }
}

void TCanvas::DrawRotated(double cx, double cy, const TDIBPicture& picture, double degrees, int opacity) {
  if (!target_ || picture.Width() == 0 || picture.Height() == 0) return;
  double radians = degrees * std::numbers::pi / 180.0;
  double c = std::cos(radians), s = std::sin(radians);
  double halfW = picture.Width() / 2.0, halfH = picture.Height() / 2.0;
  // The turned picture fits in a circle through its corners.
  double reach = std::hypot(halfW, halfH) + 1.0;
  int left = static_cast<int>(std::floor(cx - reach)), right = static_cast<int>(std::ceil(cx + reach));
  int top = static_cast<int>(std::floor(cy - reach)), bottom = static_cast<int>(std::ceil(cy + reach));
  unsigned alpha = ClampOpacity(opacity) * ClampOpacity(picture.Opacity);
  // Samples outside the picture are transparent, so its edges fade instead of cutting off.
  auto sample = [&](int sx, int sy, double weight, double* acc) {
    if (sx < 0 || sy < 0 || sx >= picture.Width() || sy >= picture.Height() || weight <= 0.0) return;
    std::uint32_t p = picture.Pixels.Pixel(sx, sy);
    // Colours are summed weighted by their alpha, so the colour stored in transparent pixels does
    // not bleed into the edges; dividing by acc[0] later undoes the weighting.
    double a = (picture.Masked ? p >> 24 : 255) * weight;
    acc[0] += a;
    acc[1] += Channel(p, 16) * a;
    acc[2] += Channel(p, 8) * a;
    acc[3] += Channel(p, 0) * a;
  };
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      std::uint32_t* out = At(x, y);
      if (!out) continue;
      // Pixel centres lie at + 0.5, and the - 0.5 below returns to sample indices. Unturned, a
      // picture 2 wide centred at 10 maps x = 9 to u = 0, its first column.
      double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      // Back from the screen to the picture: the inverse of a clockwise turn (y points down).
      double u = dx * c + dy * s + halfW - 0.5;
      double v = -dx * s + dy * c + halfH - 0.5;
      // Between -1 and 0 the neighbour inside still counts: u = -0.25 gives u0 = -1 and fu = 0.75,
      // so column 0 shows at three quarters.
      if (u <= -1.0 || v <= -1.0 || u >= picture.Width() || v >= picture.Height()) continue;
      int u0 = static_cast<int>(std::floor(u)), v0 = static_cast<int>(std::floor(v));
      double fu = u - u0, fv = v - v0;
      double acc[4] = {0, 0, 0, 0};
      sample(u0, v0, (1 - fu) * (1 - fv), acc);
      sample(u0 + 1, v0, fu * (1 - fv), acc);
      sample(u0, v0 + 1, (1 - fu) * fv, acc);
      sample(u0 + 1, v0 + 1, fu * fv, acc);
      // Nothing visible was sampled, and the division by acc[0] below needs it above zero.
      if (acc[0] <= 0.0) continue;
      auto channel = [&](double sum) { return static_cast<std::uint32_t>(std::lround(std::clamp(sum / acc[0], 0.0, 255.0))); };
      std::uint32_t color = channel(acc[1]) << 16 | channel(acc[2]) << 8 | channel(acc[3]);
      auto a = static_cast<unsigned>(std::lround(std::clamp(acc[0], 0.0, 255.0)));
      *out = BlendPixel(*out, color, (a * alpha + 255 * 127) / (255 * 255));
    }
}

}  // namespace tk
