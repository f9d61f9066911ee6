// Fonts and text shaping: the names the layout uses, drawn with embedded Liberation Sans.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Types.h"

namespace tk {

enum TFontStyle : unsigned { fsBold = 1, fsUnderline = 2 };

// Height is the character height in pixels (the em square, without internal leading).
struct TFont {
  std::string Name = "MS Sans Serif";
  int Height = 11;
  TColor Color = clBlack;
  unsigned Style = 0;

  bool operator==(const TFont&) const = default;
};

// "MS Sans Serif" and "Arial" map to Liberation Sans regular, "Arial Black" to its bold face
// (the closest weight there is); any other name is unknown.
bool IsKnownFontName(std::string_view name);

// One rendered glyph: an 8-bit coverage bitmap placed relative to the pen on the baseline.
struct TGlyph {
  int Width = 0;
  int Height = 0;
  int OffsetX = 0;
  int OffsetY = 0;
  std::vector<std::uint8_t> Coverage;
};

// Renders and caches glyphs. One per form: the cache is not shared between threads.
class TTextRenderer {
 public:
  TTextRenderer();
  ~TTextRenderer();
  TTextRenderer(const TTextRenderer&) = delete;
  TTextRenderer& operator=(const TTextRenderer&) = delete;

  // Distance from the top of the text line to the baseline.
  int Ascent(const TFont& font);
  // fitWidth > 0: a line wider than that is set tighter, by at most kMaxSqueeze pixels
  // between two letters, to fit (a display line a few pixels too long for its box still
  // shows whole); the width is then the tightened one.
  int TextWidth(const TFont& font, std::string_view text, int fitWidth = 0);
  // Calls draw(glyph, left, top) for every visible glyph of a line whose top-left is x, y.
  template <class Draw>
  void Layout(const TFont& font, std::string_view text, int x, int y, Draw&& draw, int fitWidth = 0);

  static constexpr double kMaxSqueeze = 0.5;

 private:
  struct TFace;
  struct TPlacement {
    const TGlyph* Glyph;
    int X;
  };
  TFace& FaceFor(const TFont& font);
  std::vector<TPlacement> Place(const TFont& font, std::string_view text, int fitWidth, int* width);

  std::unique_ptr<TFace> regular_;
  std::unique_ptr<TFace> bold_;
};

template <class Draw>
void TTextRenderer::Layout(const TFont& font, std::string_view text, int x, int y, Draw&& draw, int fitWidth) {
  int baseline = y + Ascent(font);
  for (const TPlacement& p : Place(font, text, fitWidth, nullptr))
    if (p.Glyph->Width > 0) draw(*p.Glyph, x + p.X + p.Glyph->OffsetX, baseline + p.Glyph->OffsetY);
}

}  // namespace tk
