// The three display lines and their self-clearing timer, on the fake clock.
#include <array>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "uEditorTables.h"

namespace {

using namespace edtest;

using TLines = std::array<const char*, 3>;
constexpr TLines kBlank{"", "", ""};

// At a time (ms after creation): write a message, or expect what the lines show and the
// display timer's interval.
struct TStep {
  // The times of one case must not decrease, as the clock runs forward only; two steps may share a
  // time and then run in the order of the table.
  std::uint64_t At;
  enum { Write, Expect } Kind;
  TLines Lines;
  int Interval = -1;  // -1: not checked
};

struct TDisplayCase {
  const char* Name;
  std::vector<TStep> Steps;
  int Clears;  // DisplayTimer ticks in the first 20 s
};

// The timer starts at 3000 ms with the window. The first message after creation or after a clear
// sets it to 5000 ms from that moment, later ones leave it running, and a clear stops it with
// interval 0. In the third case the start-up tick comes at 3000, the message at 4000 sets the next
// for 9000, and the one at 8000 does not move it: two clears.
const TDisplayCase kDisplayCases[] = {
    {"no message: blanked once at 3 s, then stopped",
     {{2999, TStep::Expect, kBlank, 3000}, {3000, TStep::Expect, kBlank, 0}},
     1},
    {"a message at 1 s stays until 6 s",
     {{1000, TStep::Write, {"Tempo", "120", ""}},
      {5999, TStep::Expect, {"Tempo", "120", ""}, 5000},
      {6000, TStep::Expect, kBlank, 0}},
     1},
    {"a second message 4 s later shows for 1 s only",
     {{4000, TStep::Write, {"Gate Step 1", "50", ""}},
      {8000, TStep::Write, {"Gate Step 2", "75", ""}},
      {8999, TStep::Expect, {"Gate Step 2", "75", ""}, 5000},
      {9000, TStep::Expect, kBlank, 0}},
     2},
    {"a message 2 s after a clear clears 5 s later, whatever follows",
     {{3000, TStep::Expect, kBlank, 0},
      {5000, TStep::Write, {"Sync On/Off", "On", ""}},
      {6000, TStep::Write, {"Sync On/Off", "Off", ""}},
      {9999, TStep::Write, {"Sync On/Off", "On", ""}},
      {9999, TStep::Expect, {"Sync On/Off", "On", ""}, 5000},
      {10000, TStep::Expect, kBlank, 0},
      {14000, TStep::Write, {"Legato On/Off", "On", ""}},
      {18999, TStep::Expect, {"Legato On/Off", "On", ""}, 5000},
      {19000, TStep::Expect, kBlank, 0}},
     3},
    {"an empty third line blanks Display3 and writes the other two",
     {{1000, TStep::Write, {"Step :3", "Note :6", "On"}},
      {2000, TStep::Write, {"Velocity Step 3", "100", ""}},
      {2000, TStep::Expect, {"Velocity Step 3", "100", ""}, 5000},
      {6000, TStep::Expect, kBlank, 0}},
     1},
};

class DisplayLinesTest : public EditorWindowTest, public ::testing::WithParamInterface<TDisplayCase> {};

TEST_P(DisplayLinesTest, ClearFiveSecondsAfterTheFirstMessage) {
  int clears = 0;
  // The window's own handler is copied into the wrapper, which counts the tick and then lets it
  // clear the lines as usual.
  tk::TNotifyEvent clear = Window->DisplayTimer->OnTimer;
  Window->DisplayTimer->OnTimer = [&clears, clear](tk::TObject* sender) {
    ++clears;
    clear(sender);
  };
  for (const TStep& step : GetParam().Steps) {
    // The window is pumped at each millisecond up to and including this one, so a tick due at
    // exactly this time has already run when the step is carried out: a check at 3000 sees the
    // stopped timer, one at 2999 does not.
    RunUntil(step.At);
    SCOPED_TRACE("at " + std::to_string(step.At) + " ms");
    if (step.Kind == TStep::Write) {
      Window->WriteDisplay(step.Lines[0], step.Lines[1], step.Lines[2]);
      continue;
    }
    EXPECT_EQ(Window->Display1->Caption(), step.Lines[0]);
    EXPECT_EQ(Window->Display2->Caption(), step.Lines[1]);
    EXPECT_EQ(Window->Display3->Caption(), step.Lines[2]);
    if (step.Interval >= 0) {
      EXPECT_EQ(Window->DisplayTimer->Interval(), step.Interval);
    }
  }
  // The last clear of the table comes at 19000 ms, so running on to 20000 would show a timer that
  // went on ticking by mistake.
  RunUntil(20000);
  EXPECT_EQ(clears, GetParam().Clears);
  EXPECT_FALSE(Window->DisplayTimer->Running()) << "stopped after the last clear";
}

INSTANTIATE_TEST_SUITE_P(Timing, DisplayLinesTest, ::testing::ValuesIn(kDisplayCases),
                         [](const ::testing::TestParamInfo<TDisplayCase>& info) {
                           std::string name;
                           // GoogleTest accepts just letters, digits and underscores in these
                           // names, so every other character becomes an underscore. The names must
                           // still differ from each other afterwards. The cast keeps a negative
                           // char away from isalnum, which is not defined for it.
                           for (const char* c = info.param.Name; *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

TEST_F(EditorWindowTest, MessageShowsOnTheFace) {
  Window->ProcessMessages();
  // A copy of the painted face without a message; the first pump is needed to have something to
  // compare with.
  tk::TBitmap32 before = Backend->Screen();
  Window->WriteDisplay("Tempo", "120", "");
  Window->ProcessMessages();
  // The lines lie on MainDisplay, which sits at 0, 0 of the form, so their own coordinates are
  // also those of the screen.
  auto changed = [&](const tk::TControl& line) {
    for (int y = line.Top(); y < line.Top() + line.Height(); ++y)
      for (int x = line.Left(); x < line.Left() + line.Width(); ++x)
        if (Backend->Screen().Pixel(x, y) != before.Pixel(x, y)) return true;
    return false;
  };
  EXPECT_TRUE(changed(*Window->Display1));
  EXPECT_TRUE(changed(*Window->Display2));
  EXPECT_FALSE(changed(*Window->Display3));
  RunUntil(5000);
  EXPECT_FALSE(changed(*Window->Display1)) << "the cleared line shows the face again";
}

// Every message a control can write, at every position and in every state, shows whole on
// its line: nothing is cut off at the line's right end.
TEST_F(EditorWindowTest, EveryMessageFitsItsDisplayLine) {
  // One set for each line, so texts that many positions share are measured once.
  std::set<std::string> shown[3];
  auto collect = [&] {
    const tk::TDIBFadeLabel* lines[] = {Window->Display1, Window->Display2, Window->Display3};
    for (int i = 0; i < 3; ++i) shown[i].insert(lines[i]->Caption());
  };
  for (const TKnobFamily& family : KnobFamilies()) {
    tk::TDIBDial* knob = family.Knobs.In(*Window, 0);
    for (int position = knob->Min(); position <= knob->Max(); ++position) {
      // Setting the position runs the knob's change handler, also when the position stays the
      // same, and the handler writes the message collected next.
      knob->SetPosition(position);
      collect();
    }
  }
  // The text can depend on the spacing as well as on the knob, so all four spacings are combined
  // with the 101 positions.
  for (const TGlobalKnob& global : GlobalKnobs())
    for (int spacing = 0; spacing <= 3; ++spacing) {
      (Window.get()->*global.Spacing)->SetPosition(spacing);
      for (int position = 0; position <= 100; ++position) {
        (Window.get()->*global.Knob)->SetPosition(position);
        collect();
      }
    }
  for (const TToggle& toggle : Toggles())
    for (int click = 0; click < 2; ++click) {
      tk::TDIBImageContainer* control = toggle.Slot.In(*Window, toggle.Step);
      control->OnClick(control);
      collect();
    }
  // Two clicks on a cell take it through both states and back, so both messages are collected. The
  // handler is called directly, because SetCurrent merely selects the cell.
  for (int col = 0; col < kMatrixColumns; ++col)
    for (int row = 0; row < kMatrixRows; ++row)
      for (int click = 0; click < 2; ++click) {
        Window->MatrixGrid->SetCurrent(col, row);
        Window->MatrixGridClick(Window->MatrixGrid);
        collect();
      }
  // Guards the loop below, which would pass without measuring anything if no message had been
  // collected.
  ASSERT_TRUE(shown[0].count("Output Note Order")) << "the longest title was written";
  const tk::TDIBFadeLabel* lines[] = {Window->Display1, Window->Display2, Window->Display3};
  for (int i = 0; i < 3; ++i)
    for (const std::string& text : shown[i])
      EXPECT_LE(Window->Text().TextWidth(lines[i]->Font(), text, lines[i]->Width()), lines[i]->Width())
          << "line " << i + 1 << ": " << text;
}

}  // namespace
