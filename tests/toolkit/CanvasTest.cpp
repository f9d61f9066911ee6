// The software canvas: blending, masked pictures with opacity, turned pictures and text
// that stays inside its clip.
#include "ToolkitFixture.h"

namespace {

using namespace tktest;

// Each channel becomes dst + (src - dst) * a / 255, rounded to the nearest value. In the fifth
// case blue goes from 200 to 0 at 64: 200 - 50.2 is 149.8, so 150, where cutting off the fraction
// would give 149. The last case differs in its top byte: even a full blend takes only the colour
// from the source and leaves the target's 0x12.
TEST(Canvas, BlendRoundsAndKeepsTheTargetsAlpha) {
  struct Case {
    std::uint32_t dst, src;
    unsigned a;
    std::uint32_t expected;
  } cases[] = {
      {Rgb(0, 0, 0), Rgb(255, 255, 255), 255, Rgb(255, 255, 255)},
      {Rgb(0, 0, 0), Rgb(255, 255, 255), 0, Rgb(0, 0, 0)},
      {Rgb(0, 0, 0), Rgb(255, 255, 255), 128, Rgb(128, 128, 128)},
      {Rgb(0, 0, 0), Rgb(255, 255, 255), 180, Rgb(180, 180, 180)},
      {Rgb(100, 0, 200), Rgb(200, 255, 0), 64, Rgb(125, 64, 150)},
      {0x12000000, 0xFFFFFFFF, 255, 0x12FFFFFF},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tk::BlendPixel(c.dst, c.src, c.a), c.expected) << std::hex << c.dst << " " << c.src << " a " << std::dec << c.a;
}

TEST(Canvas, MaskAndOpacityMultiply) {
  tk::TBitmap32 surface(4, 1);
  tk::TCanvas canvas(surface, nullptr);
  // The top byte of a masked picture's pixel is its mask value, here 128 of 255. At opacity 128 as
  // well, white over black comes to 255 * 128/255 * 128/255, about 64.
  tk::TDIBPicture half = Solid(1, 1, 0x80FFFFFF, true);
  canvas.Draw(0, 0, half);
  canvas.Draw(1, 0, half, 128);
  // The same pixel value with the mask switched off: its 0x80 must be ignored, so opacity alone
  // gives 128 and not 64.
  tk::TDIBPicture opaque = Solid(1, 1, 0x80FFFFFF, false);
  canvas.Draw(2, 0, opaque, 128);
  // This comes after the earlier draws because it changes the picture itself. The last draw passes
  // no opacity, so the picture's own one must leave the black surface as it was.
  half.Opacity = 0;
  canvas.Draw(3, 0, half);
  EXPECT_EQ(surface.Pixel(0, 0), Rgb(128, 128, 128)) << "mask alone";
  EXPECT_EQ(surface.Pixel(1, 0), Rgb(64, 64, 64)) << "mask and opacity";
  EXPECT_EQ(surface.Pixel(2, 0), Rgb(128, 128, 128)) << "unmasked: opacity only";
  EXPECT_EQ(surface.Pixel(3, 0), Rgb(0, 0, 0)) << "the picture's own opacity 0";
}

// Each pixel of the picture different, so a piece drawn from the wrong place shows.
TEST(Canvas, APictureDrawnThroughAClipLandsWhereItLiesWhole) {
  tk::TDIBPicture picture;
  picture.Pixels.Resize(12, 9);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 12; ++x) picture.Pixels.SetPixel(x, y, Rgb(x * 20, y * 25, 7));
  // The unclipped drawing on the first surface serves as the reference for the clipped one. Blue
  // is 7 in the whole picture, so none of its pixels equals the black background and a stray one
  // is noticed.
  tk::TBitmap32 whole(30, 20), clipped(30, 20);
  tk::TCanvas all(whole, nullptr), part(clipped, nullptr);
  all.Draw(5 - 2, 4 + 3, picture);
  part.Enter(5, 4, {-1, 5, 6, 30});  // origin 5, 4; the clip cuts the picture on three sides
  part.Draw(-2, 3, picture);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) {
      // The clip moved by the origin: -1 + 5 = 4 to 6 + 5 = 11 across, and from 5 + 4 = 9 down,
      // where the surface ends before the clip does. The picture covers x 3 to 14 and y 7 to 15,
      // so it loses its left, top and right edges.
      bool inClip = x >= 4 && x < 11 && y >= 9 && y < 20;
      ASSERT_EQ(clipped.Pixel(x, y), inClip ? whole.Pixel(x, y) : Rgb(0, 0, 0)) << x << ", " << y;
    }
}

TEST(Canvas, TurnedPictureLiesAcross) {
  tk::TBitmap32 surface(21, 21);
  tk::TCanvas canvas(surface, nullptr);
  tk::TDIBPicture bar = Solid(1, 5, Rgb(255, 255, 255), true);
  // The position is the picture's centre. Around 10.5 a bar 1 wide and 5 high fills column 10,
  // rows 8 to 12, exactly, so no edge pixel is blended.
  canvas.DrawRotated(10.5, 10.5, bar, 0);
  EXPECT_EQ(surface.Pixel(10, 8), Rgb(255, 255, 255));
  EXPECT_EQ(surface.Pixel(8, 10), Rgb(0, 0, 0));
  // Resizing, even to the same size, has to clear the surface: the upright bar lit (10, 8), which
  // must be black at the end.
  surface.Resize(21, 21);
  canvas.DrawRotated(10.5, 10.5, bar, 90);
  for (int x = 8; x <= 12; ++x) EXPECT_EQ(surface.Pixel(x, 10), Rgb(255, 255, 255)) << "x " << x;
  EXPECT_EQ(surface.Pixel(13, 10), Rgb(0, 0, 0));
  EXPECT_EQ(surface.Pixel(10, 8), Rgb(0, 0, 0));
}

TEST(Canvas, TextStaysInsideItsRectangle) {
  tk::TBitmap32 surface(60, 40);
  tk::TTextRenderer text;
  tk::TCanvas canvas(surface, &text);
  canvas.Font = tk::TFont{"Arial Black", 30, tk::clWhite, 0};
  // The brush has the background's colour, so a pixel that is not black can only come from the
  // letters. They start at y 8, two pixels above the rectangle, so the clip has something to cut.
  canvas.Brush.Color = tk::clBlack;
  tk::TRect rect{10, 10, 30, 30};
  canvas.TextRect(rect, 12, 8, "WW");
  int inside = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) {
      bool lit = surface.Pixel(x, y) != Rgb(0, 0, 0);
      if (rect.Contains(x, y)) inside += lit;
      else ASSERT_FALSE(lit) << "text outside its rectangle at " << x << ", " << y;
    }
  // Without this the test would also pass if no text were drawn.
  EXPECT_GT(inside, 50);
}

TEST(Canvas, FocusRectangleDrawnTwiceIsGone) {
  tk::TBitmap32 surface(10, 10, Rgb(18, 18, 18));
  tk::TCanvas canvas(surface, nullptr);
  canvas.DrawFocusRect({1, 1, 9, 9});
  // Inverting the colour bits turns 18 into 237, and inverting again restores it. Only every other
  // pixel of the outline changes, so the second call must hit the same pixels as the first.
  EXPECT_EQ(surface.Pixel(1, 1), Rgb(18, 18, 18) ^ 0x00FFFFFF);
  EXPECT_EQ(surface.Pixel(2, 1), Rgb(18, 18, 18));
  EXPECT_EQ(surface.Pixel(4, 4), Rgb(18, 18, 18));
  canvas.DrawFocusRect({1, 1, 9, 9});
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(surface.Pixel(x, y), Rgb(18, 18, 18)) << x << ", " << y;
}

TEST(Canvas, EmbeddedFontsMeasureLikeTheirMetrics) {
  tk::TTextRenderer text;
  tk::TFont regular{"MS Sans Serif", 11, tk::clBlack, 0};
  tk::TFont heavy{"Arial Black", 11, tk::clBlack, 0};
  EXPECT_EQ(text.Ascent(regular), 10);
  EXPECT_GT(text.TextWidth(regular, "Gate On/Off"), 40);
  EXPECT_LT(text.TextWidth(regular, "Gate On/Off"), 70);
  EXPECT_GT(text.TextWidth(heavy, "mmmm"), text.TextWidth(regular, "mmmm")) << "the bold face is wider";
  EXPECT_EQ(text.TextWidth(regular, ""), 0);
}

// Whole-pixel placement would space eleven-pixel letters 2 or 3 pixels apart where the
// font says 2.44.
TEST(Canvas, RepeatedLettersStandEvenlySpaced) {
  tk::TTextRenderer text;
  tk::TFont font{"MS Sans Serif", 11, tk::clBlack, 0};
  std::vector<double> middles;
  text.Layout(font, "llllllllll", 0, 0, [&](const tk::TGlyph& glyph, int left, int) {
    double sum = 0, moment = 0;
    for (int y = 0; y < glyph.Height; ++y)
      for (int x = 0; x < glyph.Width; ++x) {
        // The coverage-weighted mean of the pixel middles gives a letter's position in fractions
        // of a pixel, though `left` is a whole number.
        double coverage = glyph.Coverage[static_cast<std::size_t>(y * glyph.Width + x)];
        sum += coverage;
        moment += coverage * (left + x + 0.5);
      }
    middles.push_back(moment / sum);
  });
  ASSERT_EQ(middles.size(), 10u);
  double spacing = (middles.back() - middles.front()) / 9;
  EXPECT_NEAR(spacing, 2.44, 0.05);
  // With whole-pixel steps a gap would be 2 or 3, at least 0.44 away from 2.44, so the tolerance
  // of 0.2 tells the two apart.
  for (std::size_t i = 1; i < middles.size(); ++i)
    EXPECT_NEAR(middles[i] - middles[i - 1], spacing, 0.2) << "between letters " << i << " and " << i + 1;
}

TEST(Canvas, ALineTooWideForItsPlaceIsSetAtMostHalfAPixelTighterPerLetter) {
  tk::TTextRenderer text;
  tk::TFont font{"Arial", 13, tk::clBlack, 0};
  const char* line = "Output Note Order";  // 17 letters, 16 gaps
  ASSERT_EQ(text.TextWidth(font, line), 107);
  // Sixteen gaps give way by at most 8 pixels, so 107 can shrink to 99 and no further; fitting 98
  // or 50 still gives 99. A fit of 0 sets no limit, and a wider place does not stretch the line.
  struct Case {
    int fit, width;
  } cases[] = {{0, 107}, {120, 107}, {107, 107}, {104, 104}, {100, 100}, {99, 99}, {98, 99}, {50, 99}};
  for (const Case& c : cases) EXPECT_EQ(text.TextWidth(font, line, c.fit), c.width) << "to fit " << c.fit;
}

}  // namespace
