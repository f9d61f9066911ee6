// The knob: clamping, OnChange on every assignment, the pointer angle and the two mouse
// gestures.
#include <vector>

#include "ToolkitFixture.h"

namespace {

using namespace tktest;

// Exercises a knob made of two pictures, a grey 30 by 30 body and a white 5 by 5 pointer. The
// fixture records the position in Changes each time OnChange fires, so tests compare whole
// sequences of steps and not just the final value. Mouse input is queued on Backend and handled by
// Pump(), while Run() lets simulated time pass for the repeating steps. Tests that assign a
// position first clear Changes afterwards, because assignments are recorded too.
class DialTest : public THeadlessFormTest {
 protected:
  DialTest() {
    Pictures = Form->Make<tk::TDIBImageList>("Pictures");
    Pictures->Add(Solid(30, 30, Rgb(60, 60, 60), true));
    Pictures->Add(Solid(5, 5, Rgb(255, 255, 255), true));
    Knob = Form->Make<tk::TDIBDial>("Knob", Form.get());
    Knob->SetBounds(0, 0, 30, 30);
    Knob->SetImageList(Pictures);
    Knob->SetIndexMain(0);
    Knob->SetIndexPointer(1);
    // Angles run clockwise from 12 o'clock. The sweep starts at 225 and spans 270 degrees, so it
    // ends at 495 - 360 = 135, leaving a gap at the bottom. Tests that set no range of their own
    // rely on the dial's initial 0 to 100, where position 50 points straight up.
    Knob->SetPointerAngles(225, 270);
    Knob->SetPointerRadius(10);
    Knob->OnChange = [this](tk::TObject* sender) {
      EXPECT_EQ(sender, Knob);
      Changes.push_back(Knob->Position());
    };
  }

  tk::TDIBImageList* Pictures;
  tk::TDIBDial* Knob;
  std::vector<int> Changes;
};

TEST_F(DialTest, EveryAssignmentIsClampedAndFiresOnChangeAlsoWhenUnchanged) {
  struct Case {
    int min, max, set, expected;
  } cases[] = {
      {0, 127, 300, 127}, {30, 250, 10, 30}, {0, 100, 6, 6}, {0, 3, -1, 0}, {0, 2, 2, 2}, {5, 5, 9, 5},
  };
  for (const Case& c : cases) {
    Knob->SetMin(c.min);
    Knob->SetMax(c.max);
    // Cleared after the range is set, so that only the two assignments below are counted.
    Changes.clear();
    Knob->SetPosition(c.set);
    // Assigns the value the knob already has; it must fire a second time, hence two equal entries
    // in Changes.
    Knob->SetPosition(Knob->Position());
    EXPECT_EQ(Knob->Position(), c.expected) << c.min << ".." << c.max << " set to " << c.set;
    EXPECT_EQ(Changes, (std::vector<int>{c.expected, c.expected})) << c.min << ".." << c.max << " set to " << c.set;
  }
}

TEST_F(DialTest, AnUnchangedPositionStillRepaints) {
  Knob->SetPosition(40);
  Form->Update();
  int painted = Knob->PaintCount();
  Knob->SetPosition(40);
  EXPECT_TRUE(Form->PaintPending());
  Form->Update();
  EXPECT_EQ(Knob->PaintCount(), painted + 1);
}

TEST_F(DialTest, PointerAngleFollowsTheIntegerFormula) {
  // The rows fit two truncating divisions: the position is scaled to 360 first, then to the range.
  // For 1 in 0..127, 360 / 127 gives 2, and 2 * 270 / 360 gives 1, hence 226. Multiplying by the
  // range directly would give 270 / 127 = 2 and so 227. Results wrap at 360, as with 50 in 0..100:
  // 225 + 135 becomes 0.
  struct Case {
    int min, max, start, range, position, angle;
  } cases[] = {
      {0, 2, 45, 90, 0, 45},      {0, 2, 45, 90, 1, 90},       {0, 2, 45, 90, 2, 135},
      {0, 3, 36, 108, 0, 36},     {0, 3, 36, 108, 1, 72},      {0, 3, 36, 108, 2, 108},
      {0, 3, 36, 108, 3, 144},    {0, 100, 225, 270, 0, 225},  {0, 100, 225, 270, 1, 227},
      {0, 100, 225, 270, 50, 0},  {0, 100, 225, 270, 99, 132}, {0, 100, 225, 270, 100, 135},
      {0, 127, 225, 270, 0, 225}, {0, 127, 225, 270, 1, 226},  {0, 127, 225, 270, 64, 0},
      {0, 127, 225, 270, 127, 135}, {30, 250, 225, 270, 30, 225}, {30, 250, 225, 270, 31, 225},
      {30, 250, 225, 270, 100, 310}, {30, 250, 225, 270, 140, 0}, {30, 250, 225, 270, 250, 135},
  };
  for (const Case& c : cases) {
    Knob->SetMin(c.min);
    Knob->SetMax(c.max);
    Knob->SetPointerAngles(c.start, c.range);
    Knob->SetPosition(c.position);
    EXPECT_EQ(Knob->PointerAngle(), c.angle)
        << c.min << ".." << c.max << " start " << c.start << " range " << c.range << " position " << c.position;
  }
}

TEST_F(DialTest, PointerIsDrawnTurnedAtItsRadius) {
  Knob->SetPosition(50);  // 12 o'clock: the pointer's centre is 10 pixels above the knob's
  Knob->SetPointerRotate(true);
  Form->Update();
  EXPECT_EQ(Pixel(15, 5), Rgb(255, 255, 255));
  EXPECT_EQ(Pixel(15, 15), Rgb(60, 60, 60));
  Knob->SetPosition(Knob->PositionAtAngle(90));  // 83: 88 degrees, near 3 o'clock
  Form->Update();
  EXPECT_EQ(Knob->PointerAngle(), 88);
  EXPECT_EQ(Pixel(24, 14), Rgb(255, 255, 255));
  // The pointer's old place shows the body again, so a repaint must draw the body before the
  // pointer.
  EXPECT_EQ(Pixel(15, 5), Rgb(60, 60, 60));
}

// Mouse coordinates name pixels: the knob measures from their middles, so pixels 14 and 4
// (14.5, 4.5) and 25 and 14 (25.5, 14.5) lie 90 degrees apart around the centre (15, 15).
TEST_F(DialTest, DraggingThePointerTurnsTheKnobAsFarAsTheMouseTurns) {
  Knob->SetPosition(50);  // the pointer at 12 o'clock
  Changes.clear();
  Backend->MouseDown(14, 4);
  Pump();
  EXPECT_TRUE(Changes.empty()) << "a press on the pointer moves nothing";
  struct Move {
    int x, y, position;
    const char* why;
  } moves[] = {
      {25, 14, 83, "a quarter turn: 225 of the sweep's 270 degrees"},
      {15, 25, 100, "a quarter turn more goes 45 degrees past the end"},
      {4, 15, 100, "on through the gap to the start's side: the knob waits at its end"},
      {15, 25, 100, "back again, still past the end"},
      {25, 14, 83, "the way it came"},
      {14, 4, 50, "where it began"},
  };
  for (const Move& m : moves) {
    Backend->MouseMove(m.x, m.y);
    Pump();
    EXPECT_EQ(Knob->Position(), m.position) << m.why;
  }
  Backend->MouseUp(14, 4);
  Backend->MouseMove(25, 14);
  Pump();
  EXPECT_EQ(Changes, (std::vector<int>{83, 100, 100, 100, 83, 50})) << "every move assigns, none after the release";
  Run(200);
  EXPECT_EQ(Changes.size(), 6u) << "dragging never repeats";
}

TEST_F(DialTest, GrabbingThePointerOffItsMiddleDoesNotJump) {
  Knob->SetPosition(50);
  Changes.clear();
  // 3.8 pixels right of and below the pointer's middle (15, 5): 22 degrees round, where
  // position 58 would point.
  Backend->MouseDown(18, 6);
  Backend->MouseMove(18, 7);  // 2.6 degrees further
  Pump();
  EXPECT_EQ(Changes, (std::vector<int>{51}));
}

TEST_F(DialTest, MovesNearOrAcrossTheCentreTurnNothing) {
  Knob->SetPosition(50);
  Changes.clear();
  Backend->MouseDown(14, 4);
  Backend->MouseMove(15, 15);  // on the centre: the angle there means nothing
  Backend->MouseMove(14, 25);  // straight through it to 6 o'clock: either way round
  Pump();
  EXPECT_EQ(Changes, (std::vector<int>{50, 50})) << "assigned where it stood";
  // From 6 o'clock on to 3 o'clock: a quarter turn back, counted from where the last move
  // ended.
  Backend->MouseMove(25, 14);
  Pump();
  EXPECT_EQ(Changes, (std::vector<int>{50, 50, 15}));
}

// Every move of the mouse is an assignment, so the knob's handler runs again also where
// the position stays: each move of a drag, and a press where the pointer already points.
TEST_F(DialTest, MovesThatKeepThePositionStillAssignIt) {
  Knob->SetPosition(50);
  Changes.clear();
  Backend->MouseDown(14, 4);  // on the pointer at 12 o'clock
  Backend->MouseMove(14, 3);
  Backend->MouseMove(14, 2);  // both straight out from the centre: no turn
  Backend->MouseMove(25, 14);  // 3 o'clock
  Backend->MouseUp(25, 14);
  Pump();
  EXPECT_EQ(Changes, (std::vector<int>{50, 50, 83}));
  Knob->SetPosition(67);  // the pointer at 45 degrees
  Changes.clear();
  Backend->MouseDown(17, 12);  // off the pointer, in the direction it points
  Pump();
  Run(200);
  Backend->MouseUp(17, 12);
  Pump();
  EXPECT_EQ(Changes, (std::vector<int>{67})) << "one assignment, no steps";
}

TEST_F(DialTest, PressingBesideThePointerStepsTowardItEvery50Milliseconds) {
  Knob->SetPosition(50);
  Changes.clear();
  Backend->MouseDown(25, 15);  // 3 o'clock: position 83
  Pump();
  EXPECT_EQ(Changes, (std::vector<int>{51})) << "one step at once";
  // Together with the Run(1) below this brackets the interval: nothing at 49 ms, the next step at
  // exactly 50.
  Run(49);
  EXPECT_EQ(Knob->Position(), 51);
  Run(1);
  EXPECT_EQ(Knob->Position(), 52);
  Run(100);
  EXPECT_EQ(Knob->Position(), 54);
  Backend->MouseUp(25, 15);
  Pump();
  // Position 83 is still far off, so steps would go on here if the release had not ended them.
  Run(500);
  EXPECT_EQ(Knob->Position(), 54) << "the release stops the steps";
  EXPECT_EQ(Changes, (std::vector<int>{51, 52, 53, 54}));
}

TEST_F(DialTest, StepsStopWhereThePointerReachesThePressedAngle) {
  Knob->SetPosition(0);
  Changes.clear();
  Backend->MouseDown(4, 14);  // 272.7 degrees: position 18
  Pump();
  Run(2000);
  EXPECT_EQ(Knob->Position(), 18);
  EXPECT_EQ(Changes, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
  Changes.clear();
  Backend->MouseUp(4, 14);
  Knob->SetPosition(30);  // above the pressed angle: the steps go down
  Changes.clear();
  Backend->MouseDown(4, 14);
  Pump();
  Run(60);
  EXPECT_EQ(Changes, (std::vector<int>{29, 28}));
}

TEST_F(DialTest, OnceTheStepsArriveMovingTheMouseDragsFromThere) {
  Knob->SetPosition(2);
  Changes.clear();
  Backend->MouseDown(4, 14);  // 272.7 degrees: position 18
  Pump();
  Backend->MouseMove(6, 14);  // while stepping, moves turn nothing
  Run(1000);
  EXPECT_EQ(Changes, (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
  Backend->MouseMove(4, 4);  // 315 degrees: 90 into the sweep
  Pump();
  EXPECT_EQ(Knob->Position(), 33);
  Backend->MouseUp(4, 4);
  Backend->MouseMove(14, 4);
  Pump();
  EXPECT_EQ(Knob->Position(), 33);
}

TEST_F(DialTest, AssignmentsWhileTheLayoutLoadsFireNothing) {
  Form->BeginLoading();
  Knob->SetPosition(400);  // applied with the range once loading ends
  Form->EndLoading();
  EXPECT_TRUE(Changes.empty());
  EXPECT_EQ(Knob->Position(), 100);
}

TEST_F(DialTest, AMissingPictureDrawsNothing) {
  Knob->SetIndexMain(7);
  Knob->SetIndexPointer(-1);
  Form->Update();
  // Index 7 is past the end and -1 is below the start, so the form's own colour shows through
  // where the body was.
  EXPECT_EQ(Pixel(15, 15), tk::ColorToPixel(tk::clBtnFace));
}

}  // namespace
