// Skinned containers, images and labels: what they draw, when they click, and that an
// unchanged picture index or caption does no work.
#include <vector>

#include "ToolkitFixture.h"

namespace {

using namespace tktest;

// Each test starts from a painted form with nothing pending: a black container at (10, 10) shows
// the red picture 0, and Clicks counts its clicks. Pixel and the mouse calls use form coordinates,
// hence the 10 added to positions inside the container.
class ControlsTest : public THeadlessFormTest {
 protected:
  ControlsTest() {
    Pictures = Form->Make<tk::TDIBImageList>("Pictures");
    Pictures->Add(Solid(10, 10, Rgb(255, 0, 0), false));
    Pictures->Add(Solid(10, 10, 0x800000FF, true));  // blue, half mask
    Light = Form->Make<tk::TDIBImageContainer>("Light", Form.get());
    Light->SetBounds(10, 10, 17, 17);
    Light->SetColor(tk::clBlack);
    Light->SetImageList(Pictures);
    Light->SetIndexImage(0);
    Light->OnClick = [this](tk::TObject* sender) {
      EXPECT_EQ(sender, Light);
      ++Clicks;
    };
    // Painting here settles the changes made above, so tests that compare paint counts or
    // PaintPending see only their own.
    Form->Update();
  }

  tk::TDIBImageList* Pictures;
  tk::TDIBImageContainer* Light;
  int Clicks = 0;
};

TEST_F(ControlsTest, ContainerFillsWithItsColourAndCentresItsPicture) {
  // 17 - 10 leaves 7: the picture starts 3 pixels in.
  EXPECT_EQ(Pixel(10 + 2, 10 + 3), Rgb(0, 0, 0));
  EXPECT_EQ(Pixel(10 + 3, 10 + 3), Rgb(255, 0, 0));
  // The picture fills offsets 3 to 12, which leaves 3 pixels of colour before it and 4 after it.
  EXPECT_EQ(Pixel(10 + 12, 10 + 12), Rgb(255, 0, 0));
  EXPECT_EQ(Pixel(10 + 13, 10 + 13), Rgb(0, 0, 0));
  Light->SetIndexImage(1);
  Form->Update();
  EXPECT_EQ(Pixel(10 + 8, 10 + 8), Rgb(0, 0, 128)) << "the mask blends the picture onto the colour";
}

TEST_F(ControlsTest, PictureIndexOutOfRangeDrawsNothing) {
  // The list holds indices 0 and 1, so 2 is the first one past its end. The container must still
  // fill with its colour, or the red of picture 0 would remain at this pixel.
  for (int index : {-1, 2, 1000, -7}) {
    Light->SetIndexImage(index);
    Form->Update();
    EXPECT_EQ(Pixel(10 + 8, 10 + 8), Rgb(0, 0, 0)) << "index " << index;
  }
}

TEST_F(ControlsTest, UnchangedPictureIndexDoesNotRepaint) {
  int painted = Light->PaintCount();
  int presented = Backend->PresentCount();
  // Index 0 was set by the fixture, so this assignment must neither mark the form for painting nor
  // present anything.
  Light->SetIndexImage(0);
  EXPECT_FALSE(Form->PaintPending());
  Form->Update();
  EXPECT_EQ(Light->PaintCount(), painted);
  EXPECT_EQ(Backend->PresentCount(), presented);
  Light->SetIndexImage(1);
  EXPECT_TRUE(Form->PaintPending());
  Form->Update();
  EXPECT_EQ(Light->PaintCount(), painted + 1);
  EXPECT_EQ(Backend->Screen().Pixel(18, 18), Rgb(0, 0, 128)) << "the new picture reaches the window";
}

TEST_F(ControlsTest, ClickIsAPressAndAReleaseInside) {
  Backend->Click(15, 15);
  Pump();
  EXPECT_EQ(Clicks, 1);
  // The pause keeps the next press from pairing with the click before it. As the second press of a
  // double click it would not count anyway, and the release outside would prove nothing.
  Backend->Advance(1000);
  Backend->MouseDown(15, 15);
  Backend->MouseUp(40, 40);  // released outside
  Pump();
  EXPECT_EQ(Clicks, 1);
  Backend->Advance(1000);
  Backend->MouseDown(60, 60);  // pressed outside, released inside
  Backend->MouseUp(15, 15);
  Pump();
  EXPECT_EQ(Clicks, 1);
  Backend->Advance(1000);
  Backend->MouseDown(15, 15, tk::TMouseButton::Right);
  Backend->MouseUp(15, 15, tk::TMouseButton::Right);
  Pump();
  EXPECT_EQ(Clicks, 1) << "only the left button clicks";
}

TEST_F(ControlsTest, SecondPressOfADoubleClickDoesNotClick) {
  Backend->Click(15, 15);
  Backend->Advance(200);
  // 200 ms and one pixel away from the first press: the pair forms a double click, which uses up
  // both presses. The next press, again 200 ms later, therefore starts afresh and counts.
  Backend->Click(16, 15);
  Pump();
  EXPECT_EQ(Clicks, 1);
  Backend->Advance(200);
  Backend->Click(16, 15);  // a third press is a click of its own
  Pump();
  EXPECT_EQ(Clicks, 2);
  Backend->Advance(tk::TForm::kDoubleClickMs + 1);
  Backend->Click(16, 15);
  Pump();
  EXPECT_EQ(Clicks, 3) << "too late for a double click";
  Backend->Advance(100);
  // Only 100 ms have passed, so the distance alone, one pixel over the limit, makes this a
  // separate click.
  Backend->Click(16 + tk::TForm::kDoubleClickDistance + 1, 15);
  Pump();
  EXPECT_EQ(Clicks, 4) << "too far for a double click";
}

TEST_F(ControlsTest, ImageDrawsAtItsTopLeftAndClicks) {
  // The container's own picture would cover form pixels 13 to 22 and colour (21, 21) red, so it is
  // taken away and only the icon can draw red.
  Light->SetIndexImage(-1);
  auto* icon = Form->Make<tk::TDIBImage>("Icon", Light);
  // Bounds are relative to the parent: 10 + 1 puts the icon at 11, and its 10-pixel picture ends
  // at 20 because an image does not centre it.
  icon->SetBounds(1, 1, 16, 16);
  icon->SetImageList(Pictures);
  icon->SetIndexMain(0);
  int clicks = 0;
  icon->OnClick = [&](tk::TObject*) { ++clicks; };
  Form->Update();
  EXPECT_EQ(Pixel(11, 11), Rgb(255, 0, 0));
  EXPECT_EQ(Pixel(20, 20), Rgb(255, 0, 0));
  EXPECT_EQ(Pixel(21, 21), Rgb(0, 0, 0));
  Backend->Click(12, 12);
  Pump();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(Clicks, 0) << "the image on top takes the click";
  int painted = icon->PaintCount();
  icon->SetIndexMain(0);
  Form->Update();
  EXPECT_EQ(icon->PaintCount(), painted);
}

TEST_F(ControlsTest, UnchangedCaptionDoesNotRepaint) {
  auto* display = Form->Make<tk::TDIBFadeLabel>("Display", Form.get());
  auto* hidden = Form->Make<tk::TLabel>("Hidden", Form.get());
  display->SetBounds(40, 40, 100, 16);
  hidden->SetBounds(40, 80, 20, 16);
  hidden->SetVisible(false);
  display->SetCaption("Gate");
  hidden->SetCaption("1");
  Form->Update();
  int painted = display->PaintCount();
  display->SetCaption("Gate");
  hidden->SetCaption("1");
  EXPECT_FALSE(Form->PaintPending());
  // Both labels change, but only the visible one paints. The hidden one must still store its
  // caption, which is checked last.
  display->SetCaption("Gate 2");
  hidden->SetCaption("2");
  Form->Update();
  EXPECT_EQ(display->PaintCount(), painted + 1);
  EXPECT_EQ(hidden->PaintCount(), 0) << "a hidden label never paints";
  EXPECT_EQ(hidden->Caption(), "2");
}

TEST_F(ControlsTest, FadeLabelBlendsItsTextWithOpacity) {
  // The enlarged container is the black ground behind the label. Its red picture, centred at rows
  // 70 to 79, stays below the label's rows 20 to 59.
  Light->SetBounds(0, 0, 200, 150);
  auto* display = Form->Make<tk::TDIBFadeLabel>("Display", Light);
  display->SetBounds(20, 20, 100, 40);
  // Large enough for strokes that cover whole pixels.
  tk::TFont font{"Arial", 30, tk::clWhite, 0};
  display->SetFont(font);
  display->SetTransparent(true);
  display->SetOpacity(180);
  display->SetCaption("HI");
  Form->Update();
  std::uint32_t brightest = 0;
  // White text over black gives equal channels, so the lowest byte is enough. The maximum finds a
  // fully covered pixel, since partly covered edges are darker.
  for (int y = 20; y < 60; ++y)
    for (int x = 20; x < 120; ++x) brightest = std::max(brightest, Pixel(x, y) & 0xFF);
  EXPECT_EQ(brightest, 180u) << "full coverage of white over black at opacity 180";
  display->SetVisible(false);
  Form->Update();
  for (int y = 20; y < 60; ++y)
    for (int x = 20; x < 120; ++x) ASSERT_EQ(Pixel(x, y), Rgb(0, 0, 0)) << "hidden, at " << x << ", " << y;
}

TEST_F(ControlsTest, OpaqueFadeLabelFillsItsColourFirst) {
  auto* about = Form->Make<tk::TDIBFadeLabel>("About", Form.get());
  about->SetBounds(50, 100, 60, 13);
  about->SetColor(tk::clBlack);
  about->SetTransparent(false);
  // With no text to draw, the black pixels can only come from the fill. The label ends before x 50
  // + 60 = 110, where the form's face colour must remain.
  about->SetCaption("");
  Form->Update();
  EXPECT_EQ(Pixel(50, 100), Rgb(0, 0, 0));
  EXPECT_EQ(Pixel(109, 112), Rgb(0, 0, 0));
  EXPECT_EQ(Pixel(110, 112), tk::ColorToPixel(tk::clBtnFace));
}

TEST_F(ControlsTest, ALabelShowsAllOfALineAFewPixelsTooLong) {
  Light->SetBounds(0, 0, 200, 150);
  Light->SetIndexImage(-1);
  tk::TFont font{"Arial", 13, tk::clWhite, 0};
  auto* whole = Form->Make<tk::TDIBFadeLabel>("Whole", Light);
  auto* narrow = Form->Make<tk::TDIBFadeLabel>("Narrow", Light);
  whole->SetBounds(0, 0, 200, 16);
  // 100 pixels are 7 too few for the line; spread over its 16 gaps that is 0.44 each, within the
  // half pixel a gap may give.
  narrow->SetBounds(0, 40, 100, 16);
  for (tk::TDIBFadeLabel* label : {whole, narrow}) {
    label->SetFont(font);
    label->SetTransparent(true);
    label->SetCaption("Output Note Order");  // 107 pixels wide
  }
  Form->Update();
  // Sums the brightness of the 16 rows from `top`. Tightening only moves letters, so both labels
  // should hold nearly the same sum, while a lost letter lowers it.
  auto ink = [&](int top) {
    long sum = 0;
    for (int y = top; y < top + 16; ++y)
      for (int x = 0; x < 200; ++x) sum += Pixel(x, y) & 0xFF;
    return sum;
  };
  // Cut at 100 pixels, the line would lose its last letter and a half.
  EXPECT_GT(ink(40), ink(0) * 97 / 100);
  EXPECT_LT(ink(40), ink(0) * 103 / 100);
}

}  // namespace
