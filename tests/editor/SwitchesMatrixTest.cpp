// The switches, legato buttons and the note matrix flip their parameters between exactly 0
// and 1: a switch by its mirrored value, a matrix cell by its text.
#include "ControlsFixture.h"
#include "uEditorTables.h"

namespace controls_test {
namespace {

using Switches = TOpenEditor;
using NoteMatrix = TOpenEditor;

// The matrix's own near black, the fill of an off cell.
constexpr tk::TColor kGridColor = 0x121212;

TEST_F(Switches, EachToggleFlipsItsParameterPictureAndMessage) {
  struct Case {
    const char* Control;
    int Index;
    int On, Off;
    const char* Title;
  };
  const Case cases[] = {
      {"SyncOnOff", 3, 4, 5, "Sync On/Off"},         {"SwingOnOff", 5, 4, 5, "Swing On/Off"},
      {"VelocityOnOff", 6, 4, 5, "Velocity On/Off"}, {"GateOnOff", 7, 4, 5, "Gate On/Off"},
      {"LegatoOnOff", 8, 4, 5, "Legato On/Off"},     {"Legato1", 82, 19, 20, "Legato Step 1"},
      {"Legato2", 83, 19, 20, "Legato Step 2"},      {"Legato3", 84, 19, 20, "Legato Step 3"},
      {"Legato4", 85, 19, 20, "Legato Step 4"},      {"Legato5", 86, 19, 20, "Legato Step 5"},
      {"Legato6", 87, 19, 20, "Legato Step 6"},      {"Legato7", 88, 19, 20, "Legato Step 7"},
      {"Legato8", 89, 19, 20, "Legato Step 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Control);
    auto* control = dynamic_cast<tk::TDIBImageContainer*>(Window->FindComponent(c.Control));
    ASSERT_NE(control, nullptr);
    for (int click = 0; click < 2; ++click) {
      const bool on = Plugin.getParameter(c.Index) == 0;
      const float value = on ? 1.0f : 0.0f;
      Run(kDoubleClickGap);
      ClickOn(*control);
      EXPECT_EQ(control->IndexImage(), on ? c.On : c.Off);
      EXPECT_EQ(Mirror(c.Index), value);
      EXPECT_EQ(Plugin.getParameter(c.Index), value);
      EXPECT_EQ(TakeAutomation(), (std::vector<TAutomation>{{c.Index, value}}));
      EXPECT_EQ(Lines(), (TLines{c.Title, on ? "On" : "Off", ""}));
    }
  }
}

// A host value other than 0 counts as on: the click turns it off, whatever the picture.
TEST_F(Switches, HostValueBetweenZeroAndOneIsTurnedOff) {
  Plugin.setParameter(3, 0.5f);
  RunToNextTick();
  EXPECT_EQ(Window->SyncOnOff->IndexImage(), 4) << "0.5 leaves the picture alone";
  ClickOn(*Window->SyncOnOff);
  EXPECT_EQ(Window->SyncOnOff->IndexImage(), 5);
  EXPECT_EQ(Plugin.getParameter(3), 0.0f);
  EXPECT_EQ(TakeAutomation(), (std::vector<TAutomation>{{3, 0.0f}}));
  EXPECT_EQ(Lines(), (TLines{"Sync On/Off", "Off", ""}));
}

TEST_F(Switches, LegatoButtonThreeTurnedOff) {
  Plugin.setParameter(84, 1.0f);
  RunToNextTick();
  ASSERT_EQ(Window->Legato[2]->IndexImage(), 19);
  ClickOn(*Window->Legato[2]);
  EXPECT_EQ(Window->Legato[2]->IndexImage(), 20);
  EXPECT_EQ(Mirror(84), 0.0f);
  EXPECT_EQ(Plugin.getParameter(84), 0.0f);
  EXPECT_EQ(TakeAutomation(), (std::vector<TAutomation>{{84, 0.0f}}));
  EXPECT_EQ(Lines(), (TLines{"Legato Step 3", "Off", ""}));
}

// The mirror decides: a value the host has just set counts before the picture shows it.
TEST_F(Switches, PictureNotYetUpdatedDoesNotDecide) {
  ASSERT_EQ(Window->GateOnOff->IndexImage(), 4);
  Plugin.setParameter(7, 0.0f);
  ClickOn(*Window->GateOnOff);
  EXPECT_EQ(Window->GateOnOff->IndexImage(), 4);
  EXPECT_EQ(TakeAutomation(), (std::vector<TAutomation>{{7, 1.0f}}));
  EXPECT_EQ(Lines(), (TLines{"Gate On/Off", "On", ""}));
}

TEST_F(Switches, DoubleClickTogglesOnce) {
  ClickOn(*Window->SwingOnOff);
  ClickOn(*Window->SwingOnOff);
  EXPECT_EQ(TakeAutomation(), (std::vector<TAutomation>{{5, 1.0f}}));
  EXPECT_EQ(Plugin.getParameter(5), 1.0f);
}

TEST_F(Switches, ReleaseOutsideTheControlIsNoClick) {
  tk::TRect r = Window->Legato[0]->FormRect();
  Backend->MouseDown(r.Left + 2, r.Top + 2);
  Backend->MouseUp(r.Right + 30, r.Top + 2);
  Pump();
  EXPECT_TRUE(TakeAutomation().empty());
  EXPECT_EQ(Plugin.getParameter(82), 0.0f);
}

TEST_F(NoteMatrix, TopRightCellTurnedOn) {
  ASSERT_EQ(Window->MatrixGrid->Cell(7, 0), "");
  ClickCell(7, 0);
  EXPECT_EQ(Window->MatrixGrid->Cell(7, 0), "X");
  EXPECT_EQ(Mirror(57), 1.0f);
  EXPECT_EQ(Plugin.getParameter(57), 1.0f);
  EXPECT_EQ(TakeAutomation(), (std::vector<TAutomation>{{57, 1.0f}}));
  EXPECT_EQ(Lines(), (TLines{"Step :8", "Note :6", "On"}));
  Run(kDoubleClickGap);
  ClickCell(7, 0);
  EXPECT_EQ(Window->MatrixGrid->Cell(7, 0), "");
  EXPECT_EQ(TakeAutomation(), (std::vector<TAutomation>{{57, 0.0f}}));
  EXPECT_EQ(Lines(), (TLines{"Step :8", "Note :6", "Off"}));
}

TEST_F(NoteMatrix, CellsMapToTheirNotesAndSteps) {
  struct Case {
    int Col, Row, Index;
    TLines Lines;
  };
  // Step 1 note 1 is on by default; the others start off.
  const Case cases[] = {
      {0, 5, 10, {"Step :1", "Note :1", "Off"}},
      {7, 5, 17, {"Step :8", "Note :1", "Off"}},
      {0, 0, 50, {"Step :1", "Note :6", "On"}},
      {2, 4, 20, {"Step :3", "Note :2", "On"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "cell " << c.Col << ", " << c.Row);
    Run(kDoubleClickGap);
    ClickCell(c.Col, c.Row);
    const float value = c.Lines[2] == "On" ? 1.0f : 0.0f;
    EXPECT_EQ(TakeAutomation(), (std::vector<TAutomation>{{c.Index, value}}));
    EXPECT_EQ(Lines(), c.Lines);
  }
}

// A cell toggles by what it shows, not by the mirrored value.
TEST_F(NoteMatrix, CellTogglesByItsText) {
  // Set by the host and not yet shown: the click turns it on and reports 1 again.
  Plugin.setParameter(20, 1.0f);
  ClickCell(2, 4);
  EXPECT_EQ(Window->MatrixGrid->Cell(2, 4), "X");
  EXPECT_EQ(TakeAutomation(), (std::vector<TAutomation>{{20, 1.0f}}));
  EXPECT_EQ(Lines(), (TLines{"Step :3", "Note :2", "On"}));

  // A value that is neither 0 nor 1 leaves the text as it is at the tick; the text decides.
  Plugin.setParameter(21, 0.3f);
  Plugin.setParameter(10, 0.3f);
  RunToNextTick();
  EXPECT_EQ(Window->MatrixGrid->Cell(3, 4), "");
  EXPECT_EQ(Window->MatrixGrid->Cell(0, 5), "X");
  ClickCell(3, 4);
  Run(kDoubleClickGap);
  ClickCell(0, 5);
  EXPECT_EQ(TakeAutomation(), (std::vector<TAutomation>{{21, 1.0f}, {10, 0.0f}}));
  EXPECT_EQ(Window->MatrixGrid->Cell(3, 4), "X");
  EXPECT_EQ(Window->MatrixGrid->Cell(0, 5), "");
}

TEST_F(NoteMatrix, PressOnOneCellAndReleaseOnAnotherTogglesOnlyTheSecond) {
  const tk::TPoint from = CellCentre(1, 1), over = CellCentre(2, 1), to = CellCentre(3, 2);
  Backend->MouseDown(from.X, from.Y);
  Backend->MouseMove(over.X, over.Y);
  Backend->MouseMove(to.X, to.Y);
  Backend->MouseUp(to.X, to.Y);
  Pump();
  EXPECT_EQ(TakeAutomation(), (std::vector<TAutomation>{{MatrixIndex(4, 4), 1.0f}}));
  EXPECT_EQ(Window->MatrixGrid->Cell(1, 1), "");
  EXPECT_EQ(Window->MatrixGrid->Cell(2, 1), "");
  EXPECT_EQ(Window->MatrixGrid->Cell(3, 2), "X");
}

TEST_F(NoteMatrix, DoubleClickTogglesOnce) {
  ClickCell(4, 3);
  ClickCell(4, 3);
  EXPECT_EQ(TakeAutomation(), (std::vector<TAutomation>{{MatrixIndex(3, 5), 1.0f}}));
  EXPECT_EQ(Window->MatrixGrid->Cell(4, 3), "X");
}

// Once pressed, the grid has the keyboard: each key that moves the current cell clicks it.
TEST_F(NoteMatrix, KeysMovingTheCurrentCellToggleIt) {
  ClickCell(0, 0);
  ASSERT_EQ(TakeAutomation(), (std::vector<TAutomation>{{50, 1.0f}}));
  struct Case {
    int Key;
    int Col, Row;  // the current cell afterwards
  };
  const Case cases[] = {
      {tk::VK_RIGHT, 1, 0}, {tk::VK_DOWN, 1, 1}, {tk::VK_END, 7, 1}, {tk::VK_LEFT, 6, 1},
      {tk::VK_HOME, 0, 1},  {tk::VK_NEXT, 0, 5}, {tk::VK_PRIOR, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "key " << c.Key);
    const std::string before = Window->MatrixGrid->Cell(c.Col, c.Row);
    Backend->KeyDown(c.Key);
    Pump();
    EXPECT_EQ(Window->MatrixGrid->Col(), c.Col);
    EXPECT_EQ(Window->MatrixGrid->Row(), c.Row);
    EXPECT_EQ(TakeAutomation(),
              (std::vector<TAutomation>{{MatrixCellParameter(c.Col, c.Row), before.empty() ? 1.0f : 0.0f}}));
  }
  // At the edge a key that moves nothing clicks nothing.
  Backend->KeyDown(tk::VK_UP);
  Backend->KeyDown(tk::VK_HOME);
  Pump();
  EXPECT_TRUE(TakeAutomation().empty());
}

// Each cell is one solid block in its state's colour: the text is written in the fill
// colour over the grid's default drawing, also for the current cell.
TEST_F(NoteMatrix, CellsPaintInTheirStatesColour) {
  const tk::TStringGrid& grid = *Window->MatrixGrid;
  auto expectSolid = [&](int col, int row, tk::TColor color) {
    tk::TRect cell = grid.CellRect(col, row).Offset(grid.FormRect().Left, grid.FormRect().Top);
    int wrong = 0;
    for (int y = cell.Top; y < cell.Bottom; ++y)
      for (int x = cell.Left; x < cell.Right; ++x) wrong += ColorAt(*Window, x, y) != color;
    EXPECT_EQ(wrong, 0) << "cell " << col << ", " << row << " should be 0x" << std::hex << color;
  };
  Window->Update();
  expectSolid(0, 5, kCellOnColor);    // step 1, note 1: on by default
  expectSolid(7, 5, kCellOnColor);    // step 8, note 1
  expectSolid(0, 0, kGridColor);   // the current cell, not focused
  expectSolid(7, 0, kGridColor);
  // The lines between the cells are the grid's light grey.
  const tk::TRect first = grid.CellRect(0, 0).Offset(grid.FormRect().Left, grid.FormRect().Top);
  EXPECT_EQ(ColorAt(*Window, first.Right, first.Top + 5), tk::TColor{0xC0C0C0});

  Plugin.setParameter(MatrixIndex(6, 8), 1.0f);
  Plugin.setParameter(MatrixIndex(1, 8), 0.0f);
  RunToNextTick();
  expectSolid(7, 0, kCellOnColor);
  expectSolid(7, 5, kGridColor);
  // The ARGB pixel of an on cell: red 0, green 31, blue 94.
  const tk::TRect topRight = grid.CellRect(7, 0).Offset(grid.FormRect().Left, grid.FormRect().Top);
  EXPECT_EQ(Window->Surface().Pixel(topRight.Left + 10, topRight.Top + 10), 0xFF001F5Eu);
  EXPECT_EQ(Backend->Screen().Pixel(topRight.Left + 10, topRight.Top + 10), 0xFF001F5Eu) << "presented";
}

// While the Updater moves the controls, no handler of a parameter control does anything.
TEST_F(Switches, NoParameterControlActsWhileUpdating) {
  Window->WriteDisplay("", "", "");
  std::vector<float> before;
  for (int k = 0; k < kNumParams; ++k) before.push_back(Plugin.getParameter(k));
  Window->Updating = true;
  for (const TKnobFamily& family : KnobFamilies())
    for (int step = 0; step < family.Count; ++step) family.Knobs.In(*Window, step)->SetPosition(1);
  for (tk::TDIBDial* global : {Window->GateValue, Window->VelocityValue, Window->SwingValue}) global->SetPosition(90);
  // No time passes, so no Updater tick clears the flag in between.
  for (const TToggle& toggle : Toggles()) ClickOn(*toggle.Slot.In(*Window, toggle.Step));
  ASSERT_EQ(Window->MatrixGrid->Cell(3, 0), "");
  ClickCell(3, 0);
  Window->Updating = false;

  EXPECT_TRUE(TakeAutomation().empty());
  EXPECT_EQ(Lines(), (TLines{"", "", ""}));
  EXPECT_FALSE(Window->SettingGlobal);
  EXPECT_EQ(Window->MatrixGrid->Cell(3, 0), "");
  for (int k = 0; k < kNumParams; ++k) {
    EXPECT_EQ(Plugin.getParameter(k), before[static_cast<std::size_t>(k)]) << "parameter " << k;
    EXPECT_EQ(Mirror(k), before[static_cast<std::size_t>(k)]) << "mirror " << k;
  }
  EXPECT_EQ(Window->SwingOnOff->IndexImage(), 5) << "the picture is the handler's to set";
}

TEST(SwitchesWithoutEffect, ChangeTheControlMirrorAndDisplayOnly) {
  TParameterMirror mirror{};
  TPluginEditorWindow window(reinterpret_cast<void*>(std::uintptr_t{1}), mirror, std::make_unique<tk::THeadlessBackend>());
  ASSERT_TRUE(window.LayoutLoaded()) << window.LayoutError();
  window.ToggleClick(window.Legato[6]);
  EXPECT_EQ(mirror[88].load(), 1.0f);
  EXPECT_EQ(window.Legato[6]->IndexImage(), 19);
  EXPECT_EQ(window.Display1->Caption(), "Legato Step 7");
  window.MatrixGrid->SetCurrent(5, 2);
  window.MatrixGridClick(window.MatrixGrid);
  EXPECT_EQ(mirror[static_cast<std::size_t>(MatrixIndex(4, 6))].load(), 1.0f);
  EXPECT_EQ(window.MatrixGrid->Cell(5, 2), "X");
  EXPECT_EQ(window.Display3->Caption(), "On");
}

}  // namespace
}  // namespace controls_test
