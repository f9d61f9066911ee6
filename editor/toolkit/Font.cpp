#include "Font.h"

#include <algorithm>
#include <cmath>

#include "Resources.h"
#include "StbHeaders.h"

namespace tk {

namespace {

// Beyond this a caption would be no text line of this window; it also bounds the cache.
constexpr int kMaxHeight = 256;
// Glyphs are placed to a quarter of a pixel: whole pixels would space the letters of small
// text unevenly ("Moltre vanic"), and a quarter is as fine as the eye tells apart.
constexpr int kPhases = 4;

// Height 0 becomes 1 and 400 becomes 256, so the scale is never computed from a zero or negative
// size.
int ClampHeight(int height) { return std::clamp(height, 1, kMaxHeight); }

}  // namespace

struct TTextRenderer::TFace {
  stbtt_fontinfo Info{};
  bool Valid = false;
  int Ascent = 0;
  std::map<std::uint32_t, TGlyph> Glyphs;  // key: height << 16 | phase << 8 | byte

  explicit TFace(std::string_view resource) {
    auto bytes = ToolkitResources().Find(resource);
    if (bytes.empty()) return;
    Valid = stbtt_InitFont(&Info, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0)) != 0;
    if (!Valid) return;
    int descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&Info, &Ascent, &descent, &gap);
  }

  float Scale(int height) { return stbtt_ScaleForMappingEmToPixels(&Info, static_cast<float>(height)); }

  // The glyph's bitmap with its pen phase / kPhases of a pixel to the right of a whole one.
  const TGlyph& Glyph(int height, unsigned char byte, int phase) {
    std::uint32_t key = static_cast<std::uint32_t>(height) << 16 | static_cast<std::uint32_t>(phase) << 8 | byte;
    auto found = Glyphs.find(key);
    if (found != Glyphs.end()) return found->second;
    TGlyph glyph;
    float scale = Scale(height);
    float shift = static_cast<float>(phase) / kPhases;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBoxSubpixel(&Info, byte, scale, scale, shift, 0.0f, &x0, &y0, &x1, &y1);
    if (x1 > x0 && y1 > y0) {
      glyph.Width = x1 - x0;
      glyph.Height = y1 - y0;
      glyph.OffsetX = x0;
      glyph.OffsetY = y0;
      glyph.Coverage.assign(static_cast<std::size_t>(glyph.Width) * glyph.Height, 0);
      stbtt_MakeCodepointBitmapSubpixel(&Info, glyph.Coverage.data(), glyph.Width, glyph.Height, glyph.Width, scale,
                                        scale, shift, 0.0f, byte);
    }
    return Glyphs.emplace(key, std::move(glyph)).first->second;
  }
};

bool IsKnownFontName(std::string_view name) {
  return name == "MS Sans Serif" || name == "Arial" || name == "Arial Black";
}

TTextRenderer::TTextRenderer()
    : regular_(std::make_unique<TFace>("LiberationSans-Regular.ttf")),
      bold_(std::make_unique<TFace>("LiberationSans-Bold.ttf")) {}

TTextRenderer::~TTextRenderer() = default;

TTextRenderer::TFace& TTextRenderer::FaceFor(const TFont& font) {
  bool bold = (font.Style & fsBold) != 0 || font.Name == "Arial Black";
  return bold ? *bold_ : *regular_;
}

int TTextRenderer::Ascent(const TFont& font) {
  TFace& face = FaceFor(font);
  if (!face.Valid) return 0;
  return static_cast<int>(std::lround(face.Ascent * face.Scale(ClampHeight(font.Height))));
}

int TTextRenderer::TextWidth(const TFont& font, std::string_view text, int fitWidth) {
  int width = 0;
  Place(font, text, fitWidth, &width);
  return width;
}

std::vector<TTextRenderer::TPlacement> TTextRenderer::Place(const TFont& font, std::string_view text, int fitWidth,
                                                             int* width) {
  std::vector<TPlacement> placed;
  TFace& face = FaceFor(font);
  if (width) *width = 0;
  if (!face.Valid) return placed;
  int height = ClampHeight(font.Height);
  float scale = face.Scale(height);
  // The pen in unscaled font units, after each letter.
  std::vector<long> pens(text.size() + 1, 0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&face.Info, byte, &advance, &bearing);
    pens[i + 1] = pens[i] + advance;
    if (i + 1 < text.size())
      pens[i + 1] += stbtt_GetCodepointKernAdvance(&face.Info, byte, static_cast<unsigned char>(text[i + 1]));
  }
  double natural = static_cast<double>(pens.back()) * scale;
  double tracking = 0;
  if (fitWidth > 0 && natural > fitWidth && text.size() > 1)
    tracking = std::max(-kMaxSqueeze, (fitWidth - natural) / static_cast<double>(text.size() - 1));
  // Each glyph lands on the nearest phase, so its bitmap depends only on that phase (and can
  // be cached).
  placed.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    double at = static_cast<double>(pens[i]) * scale + tracking * static_cast<double>(i);
    long phases = std::lround(at * kPhases);
    auto whole = static_cast<long>(std::floor(static_cast<double>(phases) / kPhases));
    auto byte = static_cast<unsigned char>(text[i]);
    placed.push_back({&face.Glyph(height, byte, static_cast<int>(phases - whole * kPhases)), static_cast<int>(whole)});
  }
  double last = text.empty() ? 0.0 : tracking * static_cast<double>(text.size() - 1);
  if (width) *width = static_cast<int>(std::lround(natural + last));
  return placed;
}

}  // namespace tk
