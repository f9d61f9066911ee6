/*
 * Keeps pixels in one contiguous, row-by-row vector and fills such a buffer from PNG bytes through
 * stb_image.
 */
#include "Bitmap.h"

#include <climits>

#include "StbHeaders.h"

namespace tk {

TBitmap32::TBitmap32(int width, int height, std::uint32_t fill) { Resize(width, height, fill); }

void TBitmap32::Resize(int width, int height, std::uint32_t fill) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  // The product is formed in size_t, so it cannot overflow int. assign overwrites every pixel;
  // nothing of the old picture survives a resize.
  pixels_.assign(static_cast<std::size_t>(width_) * height_, fill);
}

std::uint32_t TBitmap32::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

void TBitmap32::SetPixel(int x, int y, std::uint32_t pixel) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<std::size_t>(y) * width_ + x] = pixel;
}

bool DecodePng(std::span<const std::uint8_t> bytes, bool masked, TDIBPicture& picture) {
  // stb_image takes the length as an int, so a longer span is refused before the cast.
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return false;
  int width = 0, height = 0, channels = 0;
  // The final 4 asks for RGBA whatever the file holds, hence four bytes per pixel below.
  stbi_uc* rgba = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
  if (!rgba) return false;
  picture.Pixels.Resize(width, height);
  for (int y = 0; y < height; ++y) {
    std::uint32_t* row = picture.Pixels.Row(y);
    const stbi_uc* in = rgba + static_cast<std::size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x, in += 4) {
      std::uint32_t alpha = masked ? in[3] : 0xFF;
      // Bytes 10 20 30 FF (hex) become the word 0xFF102030.
      row[x] = alpha << 24 | std::uint32_t{in[0]} << 16 | std::uint32_t{in[1]} << 8 | in[2];
    }
  }
  stbi_image_free(rgba);
  picture.Masked = masked;
  return true;
}

}  // namespace tk
