#include "Types.h"

namespace tk {

std::uint32_t ColorToPixel(TColor color) {
  if (color == clNone) return 0xFF000000;
  if (color & 0x80000000) {
    // A default desktop scheme; the window's face never depends on the user's.
    switch (color) {
      case clWindowText: color = clBlack; break;
      case clHighlight: color = 0xD77800; break;  // 0, 120, 215
      case clHighlightText: color = clWhite; break;
      case clWindow: color = clWhite; break;
      case clBtnFace: color = 0xF0F0F0; break;
      case clBtnHighlight: color = clWhite; break;
      default: color = clBlack; break;
    }
  }
  std::uint32_t red = color & 0xFF, green = color >> 8 & 0xFF, blue = color >> 16 & 0xFF;
  return 0xFF000000 | red << 16 | green << 8 | blue;
}

}  // namespace tk
