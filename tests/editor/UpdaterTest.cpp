// The Updater brings the controls to the engine's values at every open and once a second,
// and its moves report nothing back.
#include "ControlsFixture.h"
#include "uEditorTables.h"

namespace controls_test {
namespace {

using Updater = TOpenEditor;
using W = TPluginEditorWindow;

// GeneralPictures of the lights.
constexpr int kLit = 1;
constexpr int kDark = 2;

// The cell that shows note n at step s: the top row is note 6.
const std::string& CellOf(const TPluginEditorWindow& window, int note, int step) {
  return window.MatrixGrid->Cell(step - 1, 6 - note);
}

TEST_F(Updater, OpenShowsTheEnginesValues) {
  const std::pair<int, float> set[] = {
      {0, 1.0f},  {1, 0.5f},  {2, 0.25f}, {4, 0.5f},  {3, 0.0f},   {5, 1.0f},
      {86, 1.0f}, {60, 0.35f}, {65, 1.0f}, {69, 0.0f}, {79, 0.99f}, {57, 1.0f}, {10, 0.0f},
  };
  for (auto [index, value] : set) Plugin.setParameter(index, value);
  Reopen();
  ASSERT_TRUE(Opened());

  EXPECT_EQ(Window->InputModeKnob->Position(), 2);
  EXPECT_EQ(Window->OutputModeKnob->Position(), 1);
  EXPECT_EQ(Window->SyncKnob->Position(), 2);
  EXPECT_EQ(Window->TempoValue->Position(), 30) << "whatever the engine's tempo";
  for (tk::TDIBDial* global : {Window->GateValue, Window->VelocityValue, Window->SwingValue})
    EXPECT_EQ(global->Position(), 6) << global->Name();
  for (tk::TDIBDial* spacing : {Window->GateBeat, Window->VelocityBeat, Window->SwingBeat})
    EXPECT_EQ(spacing->Position(), 0) << spacing->Name();
  const int gates[] = {0, 0, 35, 0, 0, 0, 0, 100}, velocities[] = {127, 127, 127, 0, 127, 127, 127, 127},
            swings[] = {0, 0, 0, 0, 0, 99, 0, 0};
  for (std::size_t i = 0; i < kSteps; ++i) {
    EXPECT_EQ(Window->Gate[i]->Position(), gates[i]) << "step " << i + 1;
    EXPECT_EQ(Window->Velocity[i]->Position(), velocities[i]) << "step " << i + 1;
    EXPECT_EQ(Window->Swing[i]->Position(), swings[i]) << "step " << i + 1;
    EXPECT_EQ(Window->Legato[i]->IndexImage(), i == 4 ? 19 : 20) << "step " << i + 1;
  }
  EXPECT_EQ(Window->SyncOnOff->IndexImage(), 5);
  EXPECT_EQ(Window->SwingOnOff->IndexImage(), 4);
  EXPECT_EQ(Window->VelocityOnOff->IndexImage(), 4);
  EXPECT_EQ(Window->GateOnOff->IndexImage(), 4);
  EXPECT_EQ(Window->LegatoOnOff->IndexImage(), 5);
  for (int note = 1; note <= 6; ++note)
    for (int step = 1; step <= 8; ++step)
      EXPECT_EQ(CellOf(*Window, note, step), Plugin.getParameter(MatrixIndex(note, step)) == 1 ? "X" : "")
          << "note " << note << ", step " << step;
  EXPECT_EQ(Window->MidiInLED->IndexImage(), kDark) << "lit by the layout, dark after the open";
  EXPECT_EQ(Window->MidiOutLED->IndexImage(), kDark);
  EXPECT_TRUE(TakeAutomation().empty());
  EXPECT_EQ(Lines(), (TLines{"", "", ""}));
}

// Host automation and program changes show at the next tick, and the moves the Updater
// makes change no parameter, report nothing and write no message.
TEST_F(Updater, HostChangesReachTheControlsWithinOneTick) {
  Plugin.setParameter(60, 0.25f);
  Plugin.setParameter(6, 0.0f);
  Plugin.setParameter(85, 1.0f);
  Plugin.setParameter(MatrixIndex(3, 2), 1.0f);
  Plugin.setParameter(2, 0.125f);
  Run(1);
  EXPECT_EQ(Window->Gate[2]->Position(), 0) << "not before the tick";
  RunToNextTick();
  EXPECT_EQ(Window->Gate[2]->Position(), 25);
  EXPECT_EQ(Window->VelocityOnOff->IndexImage(), 5);
  EXPECT_EQ(Window->Legato[3]->IndexImage(), 19);
  EXPECT_EQ(CellOf(*Window, 3, 2), "X");
  EXPECT_EQ(Window->SyncKnob->Position(), 3);
  EXPECT_EQ(Plugin.getParameter(60), 0.25f);
  EXPECT_EQ(Plugin.getParameter(2), 0.125f);
  EXPECT_TRUE(TakeAutomation().empty());
  EXPECT_EQ(Lines(), (TLines{"", "", ""}));
  EXPECT_FALSE(Window->Updating);
}

TEST_F(Updater, ProgramChangeReachesTheControlsButNotTheTempoKnob) {
  Plugin.setProgram(3);
  Plugin.setParameter(59, 0.75f);
  Plugin.setParameter(4, 0.8f);
  Plugin.setParameter(MatrixIndex(6, 8), 1.0f);
  Plugin.setProgram(0);
  Window->TempoValue->SetPosition(100);
  RunToNextTick();
  TakeAutomation();
  Window->WriteDisplay("", "", "");

  Plugin.setProgram(3);
  RunToNextTick();
  EXPECT_EQ(Window->Gate[1]->Position(), 75);
  EXPECT_EQ(CellOf(*Window, 6, 8), "X");
  EXPECT_EQ(Window->TempoValue->Position(), 100) << "the tempo knob keeps what the user set";
  EXPECT_TRUE(TakeAutomation().empty());
  EXPECT_EQ(Lines(), (TLines{"", "", ""}));
}

// Value to position: rounded to the nearest, halves to even; the sync knob through the
// fast logarithm, clamped to its four positions.
TEST_F(Updater, ValuesMapToKnobPositions) {
  struct Case {
    tk::TDIBDial* W::*Knob;
    std::array<tk::TDIBDial*, kSteps> W::*Row;
    int Step;  // 1..8 in a row
    int Index;
    float Value;
    int Position;
  };
  const Case cases[] = {
      {&W::InputModeKnob, nullptr, 0, 0, 0.75f, 2},  {&W::InputModeKnob, nullptr, 0, 0, 0.25f, 0},
      {&W::InputModeKnob, nullptr, 0, 0, 0.5f, 1},   {&W::OutputModeKnob, nullptr, 0, 1, 1.0f, 2},
      {&W::OutputModeKnob, nullptr, 0, 1, 0.25f, 0}, {&W::OutputModeKnob, nullptr, 0, 1, 0.75f, 2},
      {nullptr, &W::Velocity, 1, 66, 0.5f, 64},      {nullptr, &W::Velocity, 8, 73, 0.25f, 32},
      {nullptr, &W::Gate, 1, 58, 0.125f, 12},        {nullptr, &W::Gate, 1, 58, 0.375f, 38},
      {nullptr, &W::Swing, 8, 81, 0.125f, 12},       {nullptr, &W::Swing, 8, 81, 0.375f, 38},
      {&W::SyncKnob, nullptr, 0, 2, 1.0f, 0},        {&W::SyncKnob, nullptr, 0, 2, 0.5f, 1},
      {&W::SyncKnob, nullptr, 0, 2, 0.25f, 2},       {&W::SyncKnob, nullptr, 0, 2, 0.125f, 3},
      {&W::SyncKnob, nullptr, 0, 2, 0.75f, 0},       {&W::SyncKnob, nullptr, 0, 2, 0.0625f, 3},
      {&W::SyncKnob, nullptr, 0, 2, 0.375f, 2},      {&W::SyncKnob, nullptr, 0, 2, 0.0f, 3},
      {&W::SyncKnob, nullptr, 0, 2, 0.1875f, 2},
  };
  for (const Case& c : cases) {
    tk::TDIBDial* knob = c.Knob ? Window->*c.Knob : (Window->*c.Row)[static_cast<std::size_t>(c.Step - 1)];
    SCOPED_TRACE(::testing::Message() << knob->Name() << " for " << c.Value);
    Plugin.setParameter(c.Index, c.Value);
    RunToNextTick();
    EXPECT_EQ(knob->Position(), c.Position);
    EXPECT_EQ(Plugin.getParameter(c.Index), c.Value) << "the move reports nothing back";
  }
  EXPECT_TRUE(TakeAutomation().empty());
}

// Only exactly 0 and exactly 1 move a two-state control.
TEST_F(Updater, TwoStateControlsFollowOnlyZeroAndOne) {
  Plugin.setParameter(5, 0.5f);
  Plugin.setParameter(83, 0.5f);
  Plugin.setParameter(MatrixIndex(2, 3), 0.5f);
  Plugin.setParameter(MatrixIndex(1, 1), 0.5f);
  Reopen();
  ASSERT_TRUE(Opened());
  // What the layout shows at creation: the on pictures, empty cells.
  EXPECT_EQ(Window->SwingOnOff->IndexImage(), 4);
  EXPECT_EQ(Window->Legato[1]->IndexImage(), 19);
  EXPECT_EQ(CellOf(*Window, 2, 3), "");
  EXPECT_EQ(CellOf(*Window, 1, 1), "");

  struct Step {
    float Swing, Legato2, Cell;
    int SwingPicture, LegatoPicture;
    const char* Text;
  };
  const Step steps[] = {
      {0.0f, 0.0f, 1.0f, 5, 20, "X"},
      {0.5f, 0.5f, 0.5f, 5, 20, "X"},
      {1.0f, 1.0f, 0.0f, 4, 19, ""},
      {0.999f, 0.001f, 0.999f, 4, 19, ""},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(::testing::Message() << "values " << s.Swing << ", " << s.Legato2 << ", " << s.Cell);
    Plugin.setParameter(5, s.Swing);
    Plugin.setParameter(83, s.Legato2);
    Plugin.setParameter(MatrixIndex(2, 3), s.Cell);
    RunToNextTick();
    EXPECT_EQ(Window->SwingOnOff->IndexImage(), s.SwingPicture);
    EXPECT_EQ(Window->Legato[1]->IndexImage(), s.LegatoPicture);
    EXPECT_EQ(CellOf(*Window, 2, 3), s.Text);
  }
}

TEST_F(Updater, MatrixParametersReachTheirCells) {
  Plugin.setParameter(57, 1.0f);
  Plugin.setParameter(10, 0.0f);
  RunToNextTick();
  EXPECT_EQ(Window->MatrixGrid->Cell(7, 0), "X") << "note 6, step 8: top right";
  EXPECT_EQ(Window->MatrixGrid->Cell(0, 5), "") << "note 1, step 1: bottom left";
  Plugin.setParameter(10, 1.0f);
  RunToNextTick();
  EXPECT_EQ(Window->MatrixGrid->Cell(0, 5), "X");

  // Every cell at once, in a pattern that no two neighbours share.
  for (int index = 10; index <= 57; ++index) Plugin.setParameter(index, index % 3 == 0 ? 1.0f : 0.0f);
  RunToNextTick();
  for (int index = 10; index <= 57; ++index) {
    const int note = (index - 10) / 8 + 1, step = (index - 10) % 8 + 1;
    EXPECT_EQ(CellOf(*Window, note, step), index % 3 == 0 ? "X" : "") << "parameter " << index;
  }
  EXPECT_TRUE(TakeAutomation().empty());
}

TEST_F(Updater, MidiLightsGoDarkAtTheNextTick) {
  Window->MidiInLED->SetIndexImage(kLit);
  Window->MidiOutLED->SetIndexImage(kLit);
  Run(1);
  EXPECT_EQ(Window->MidiInLED->IndexImage(), kLit);
  RunToNextTick();
  EXPECT_EQ(Window->MidiInLED->IndexImage(), kDark);
  EXPECT_EQ(Window->MidiOutLED->IndexImage(), kDark);
}

// Knob values are compared as the 32-bit floats the handlers store, so a knob that shows
// its value is not set again: a tick that finds nothing changed paints nothing.
TEST_F(Updater, TickWithNothingChangedPaintsNothing) {
  // Values on every knob's grid, most of them not exact in binary.
  Plugin.setParameter(2, 0.125f);
  for (int step = 0; step < kSteps; ++step) {
    Plugin.setParameter(kGateStep + step, (7.0f + 13 * step) / 100);
    Plugin.setParameter(kVelocityStep + step, (3.0f + 17 * step) / 127);
    Plugin.setParameter(kSwingStep + step, (11.0f + 9 * step) / 100);
  }
  Plugin.setParameter(84, 1.0f);
  Plugin.setParameter(MatrixIndex(4, 7), 1.0f);
  RunToNextTick();
  Window->Update();
  ASSERT_FALSE(Window->PaintPending());

  Window->UpdaterTimer(Window->Updater);
  EXPECT_FALSE(Window->PaintPending()) << "no control was set again";

  auto paints = [this] {
    int total = 0;
    for (const TKnobFamily& family : KnobFamilies())
      for (int step = 0; step < family.Count; ++step) total += family.Knobs.In(*Window, step)->PaintCount();
    return total;
  };
  const int knobPaints = paints();
  const int presents = Backend->PresentCount();
  RunToNextTick();
  EXPECT_EQ(paints(), knobPaints);
  EXPECT_EQ(Backend->PresentCount(), presents);
}

// A value off a knob's grid is shown at the nearest position; the knob is set again at
// each tick, since its value differs from the mirror, but stays where it is.
TEST_F(Updater, ValueBetweenPositionsKeepsTheKnobThere) {
  Plugin.setParameter(58, 0.123f);
  RunToNextTick();
  EXPECT_EQ(Window->Gate[0]->Position(), 12);
  RunToNextTick();
  EXPECT_EQ(Window->Gate[0]->Position(), 12);
  EXPECT_EQ(Plugin.getParameter(58), 0.123f);
  EXPECT_TRUE(TakeAutomation().empty());
}

}  // namespace
}  // namespace controls_test
