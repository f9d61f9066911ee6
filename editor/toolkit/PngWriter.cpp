/*
 * Converts a surface to RGBA bytes and has stb_image_write store them; an empty surface or a
 * failed write returns false.
 */
#include "PngWriter.h"

#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace tk {

bool WritePng(const TBitmap32& bitmap, const std::string& path) {
  if (bitmap.Width() == 0 || bitmap.Height() == 0) return false;
  std::vector<unsigned char> rgba;
  rgba.reserve(static_cast<std::size_t>(bitmap.Width()) * bitmap.Height() * 4);
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) {
      std::uint32_t p = bitmap.Row(y)[x];
      // A pixel holds alpha in its top byte, then red, green and blue, so 0x80FF0000 becomes FF 00
      // 00 80.
      rgba.insert(rgba.end(), {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                               static_cast<unsigned char>(p), static_cast<unsigned char>(p >> 24)});
    }
  return stbi_write_png(path.c_str(), bitmap.Width(), bitmap.Height(), 4, rgba.data(), bitmap.Width() * 4) != 0;
}

}  // namespace tk
