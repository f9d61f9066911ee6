// 32-bit pixel buffers: the canvas's surface and the pictures of the picture lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tk {

// Pixels are 0xAARRGGBB words, rows top to bottom without padding: the layout that both
// X11's 24/32-bit visuals and Windows DIBs read directly on little-endian machines.
class TBitmap32 {
 public:
  TBitmap32() = default;
  TBitmap32(int width, int height, std::uint32_t fill = 0xFF000000);

  void Resize(int width, int height, std::uint32_t fill = 0xFF000000);
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Outside the bitmap: 0.
  std::uint32_t Pixel(int x, int y) const;
  void SetPixel(int x, int y, std::uint32_t pixel);
  std::uint32_t* Row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  const std::uint32_t* Row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  std::uint32_t* Data() { return pixels_.data(); }
  const std::uint32_t* Data() const { return pixels_.data(); }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

// One picture of a picture list. A masked picture blends onto what lies beneath through its
// per-pixel mask (the alpha of its pixels); an unmasked one covers its whole rectangle.
struct TDIBPicture {
  std::string Name;
  TBitmap32 Pixels;
  bool Masked = false;
  int Opacity = 255;

  int Width() const { return Pixels.Width(); }
  int Height() const { return Pixels.Height(); }
};

// Decodes a PNG into a picture; false (picture untouched) when the bytes are not one.
// An unmasked picture's alpha is set full whatever the file holds.
bool DecodePng(std::span<const std::uint8_t> bytes, bool masked, TDIBPicture& picture);

}  // namespace tk
