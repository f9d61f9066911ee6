// The knobs turn their positions into parameter values: the mirror, the effect (clamped,
// stored, mirrored back) and the host's automation see the same value, and the display
// lines describe the change.
#include <cmath>
#include <numbers>

#include "ControlsFixture.h"

namespace controls_test {
namespace {

using KnobHandlers = TOpenEditor;

// Expected values as decimal literals: the compiler rounds each to the nearest float, which
// is what dividing at full precision and rounding once must give.
TEST_F(KnobHandlers, ParameterKnobsSetValueReportAndDescribeIt) {
  struct Case {
    tk::TDIBDial* TPluginEditorWindow::*Knob;
    int Position;
    int Index;
    float Value;
    TLines Lines;
  };
  const Case cases[] = {
      {&TPluginEditorWindow::InputModeKnob, 0, 0, 0.0f, {"Input Mode", "Low Note", ""}},
      {&TPluginEditorWindow::InputModeKnob, 1, 0, 0.5f, {"Input Mode", "High Note", ""}},
      {&TPluginEditorWindow::InputModeKnob, 2, 0, 1.0f, {"Input Mode", "Last Note", ""}},
      {&TPluginEditorWindow::OutputModeKnob, 0, 1, 0.0f, {"Output Note Order", "Low Note First", ""}},
      {&TPluginEditorWindow::OutputModeKnob, 1, 1, 0.5f, {"Output Note Order", "High Note First", ""}},
      {&TPluginEditorWindow::OutputModeKnob, 2, 1, 1.0f, {"Output Note Order", "Order Played", ""}},
      {&TPluginEditorWindow::SyncKnob, 0, 2, 1.0f, {"Sync", "1", ""}},
      {&TPluginEditorWindow::SyncKnob, 1, 2, 0.5f, {"Sync", "1/2", ""}},
      {&TPluginEditorWindow::SyncKnob, 2, 2, 0.25f, {"Sync", "1/4", ""}},
      {&TPluginEditorWindow::SyncKnob, 3, 2, 0.125f, {"Sync", "1/8", ""}},
      {&TPluginEditorWindow::TempoValue, 30, 4, 0.12f, {"Manual Tempo:", "Value :30", ""}},
      {&TPluginEditorWindow::TempoValue, 250, 4, 1.0f, {"Manual Tempo:", "Value :250", ""}},
      {&TPluginEditorWindow::TempoValue, 123, 4, 0.492f, {"Manual Tempo:", "Value :123", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (Window->*c.Knob)->Name() << " at " << c.Position);
    Window->WriteDisplay("stale", "stale", "stale");
    (Window->*c.Knob)->SetPosition(c.Position);
    EXPECT_EQ(Mirror(c.Index), c.Value);
    EXPECT_EQ(Plugin.getParameter(c.Index), c.Value);
    EXPECT_EQ(TakeAutomation(), (std::vector<TAutomation>{{c.Index, c.Value}}));
    EXPECT_EQ(Lines(), c.Lines);
  }
}

TEST_F(KnobHandlers, StepKnobsUseTheirRowsScaleAndName) {
  struct Case {
    std::array<tk::TDIBDial*, kSteps> TPluginEditorWindow::*Row;
    int Step;  // 1..8
    int Position;
    int Index;
    float Value;
    TLines Lines;
  };
  const Case cases[] = {
      {&TPluginEditorWindow::Velocity, 3, 127, 68, 1.0f, {"Velocity", "Step :3", "Value :127"}},
      {&TPluginEditorWindow::Velocity, 3, 64, 68, 0.503937007874f, {"Velocity", "Step :3", "Value :64"}},
      {&TPluginEditorWindow::Velocity, 1, 1, 66, 0.00787401574803f, {"Velocity", "Step :1", "Value :1"}},
      {&TPluginEditorWindow::Gate, 1, 6, 58, 0.06f, {"Gate", "Step :1", "Value :6"}},
      {&TPluginEditorWindow::Gate, 8, 100, 65, 1.0f, {"Gate", "Step :8", "Value :100"}},
      {&TPluginEditorWindow::Swing, 4, 37, 77, 0.37f, {"Swing", "Step :4", "Value :37"}},
      {&TPluginEditorWindow::Swing, 8, 0, 81, 0.0f, {"Swing", "Step :8", "Value :0"}},
  };
  for (const Case& c : cases) {
    tk::TDIBDial* knob = (Window->*c.Row)[static_cast<std::size_t>(c.Step - 1)];
    SCOPED_TRACE(::testing::Message() << knob->Name() << " at " << c.Position);
    knob->SetPosition(c.Position);
    EXPECT_EQ(Mirror(c.Index), c.Value);
    EXPECT_EQ(Plugin.getParameter(c.Index), c.Value);
    EXPECT_EQ(Plugin.Programs[0]->Parameters[c.Index].load(), c.Value) << "written through to the program";
    EXPECT_EQ(TakeAutomation(), (std::vector<TAutomation>{{c.Index, c.Value}}));
    EXPECT_EQ(Lines(), c.Lines);
  }
}

TEST_F(KnobHandlers, KnobSetToItsOwnPositionReportsAgain) {
  Window->Gate[1]->SetPosition(40);
  TakeAutomation();
  Window->WriteDisplay("", "", "");
  Window->Gate[1]->SetPosition(Window->Gate[1]->Position());
  EXPECT_EQ(TakeAutomation(), (std::vector<TAutomation>{{59, 0.4f}}));
  EXPECT_EQ(Lines(), (TLines{"Gate", "Step :2", "Value :40"}));
}

// A global knob moves every n-th step knob of its row, whose handlers set and report the
// steps in order without a message of their own; only the global message shows.
TEST_F(KnobHandlers, GlobalKnobsPushTheirPositionAtTheirSpacing) {
  struct Case {
    tk::TDIBDial* TPluginEditorWindow::*Global;
    tk::TDIBDial* TPluginEditorWindow::*Spacing;
    std::array<tk::TDIBDial*, kSteps> TPluginEditorWindow::*Row;
    int SpacingPosition;
    int Position;
    std::vector<int> Steps;
    int FirstIndex;
    float Value;
    TLines Lines;
  };
  using W = TPluginEditorWindow;
  const Case cases[] = {
      {&W::GateValue, &W::GateBeat, &W::Gate, 0, 6, {1, 2, 3, 4, 5, 6, 7, 8}, 58, 0.06f,
       {"Global Gate", "Steps :1", "Value :6"}},
      {&W::GateValue, &W::GateBeat, &W::Gate, 2, 50, {3, 6}, 58, 0.5f, {"Global Gate", "Steps :3", "Value :50"}},
      {&W::SwingValue, &W::SwingBeat, &W::Swing, 3, 40, {4, 8}, 74, 0.4f, {"Global Swing:", "Steps :4", "Value :40"}},
      {&W::SwingValue, &W::SwingBeat, &W::Swing, 1, 25, {2, 4, 6, 8}, 74, 0.25f,
       {"Global Swing:", "Steps :2", "Value :25"}},
      // The global velocity knob stops at 100, which is 100/127 on a step.
      {&W::VelocityValue, &W::VelocityBeat, &W::Velocity, 1, 100, {2, 4, 6, 8}, 66, 0.787401574803f,
       {"Global Velocity:", "Steps :2", "Value :100"}},
      {&W::VelocityValue, &W::VelocityBeat, &W::Velocity, 3, 0, {4, 8}, 66, 0.0f,
       {"Global Velocity:", "Steps :4", "Value :0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (Window->*c.Global)->Name() << " at " << c.Position << ", spacing "
                                      << c.SpacingPosition);
    auto& row = Window->*c.Row;
    for (tk::TDIBDial* knob : row) knob->SetPosition(77);
    std::vector<float> before;
    for (int i = 0; i < kSteps; ++i) before.push_back(Plugin.getParameter(c.FirstIndex + i));
    (Window->*c.Spacing)->SetPosition(c.SpacingPosition);
    TakeAutomation();
    Window->WriteDisplay("", "", "");

    // Each step's handler runs while the global one pushes: the lines must not change then.
    std::vector<TLines> linesDuringSteps;
    std::vector<tk::TNotifyEvent> handlers;
    for (tk::TDIBDial* knob : row) {
      handlers.push_back(knob->OnChange);
      knob->OnChange = [this, handler = knob->OnChange, &linesDuringSteps](tk::TObject* sender) {
        handler(sender);
        linesDuringSteps.push_back(Lines());
      };
    }
    (Window->*c.Global)->SetPosition(c.Position);
    for (std::size_t i = 0; i < kSteps; ++i) row[i]->OnChange = handlers[i];

    std::vector<TAutomation> expected;
    for (int step : c.Steps) expected.push_back({c.FirstIndex + step - 1, c.Value});
    EXPECT_EQ(TakeAutomation(), expected);
    EXPECT_EQ(linesDuringSteps, std::vector<TLines>(c.Steps.size(), TLines{"", "", ""}));
    EXPECT_EQ(Lines(), c.Lines);
    EXPECT_FALSE(Window->SettingGlobal);
    for (int step = 1; step <= kSteps; ++step) {
      bool chosen = std::find(c.Steps.begin(), c.Steps.end(), step) != c.Steps.end();
      int index = c.FirstIndex + step - 1;
      EXPECT_EQ(row[static_cast<std::size_t>(step - 1)]->Position(), chosen ? c.Position : 77) << "step " << step;
      EXPECT_EQ(Plugin.getParameter(index), chosen ? c.Value : before[static_cast<std::size_t>(step - 1)])
          << "step " << step;
      EXPECT_EQ(Mirror(index), Plugin.getParameter(index)) << "step " << step;
    }
  }
}

TEST_F(KnobHandlers, SpacingKnobsChangeNothingButThemselves) {
  Window->WriteDisplay("", "", "");
  for (tk::TDIBDial* knob : {Window->GateBeat, Window->VelocityBeat, Window->SwingBeat})
    for (int position : {3, 1, 0}) {
      knob->SetPosition(position);
      EXPECT_EQ(knob->Position(), position);
    }
  EXPECT_TRUE(TakeAutomation().empty());
  EXPECT_EQ(Lines(), (TLines{"", "", ""}));
  for (int k = 0; k < kNumParams; ++k) EXPECT_EQ(Mirror(k), Plugin.getParameter(k)) << "parameter " << k;
}

// A press on the pointer and a drag follow the mouse; every position the knob passes is
// reported as the host would record it.
TEST_F(KnobHandlers, DraggingAKnobReachesTheHost) {
  tk::TDIBDial* knob = Window->Gate[2];
  ASSERT_EQ(knob->Position(), 0);
  tk::TRect r = knob->FormRect();
  Backend->MouseDown(r.Left + static_cast<int>(std::lround(knob->PointerX())),
                     r.Top + static_cast<int>(std::lround(knob->PointerY())));
  Pump();
  EXPECT_TRUE(TakeAutomation().empty()) << "a press on the pointer does not move it";
  // Straight up from the centre: 145.5 degrees round from where the pointer was grabbed
  // (the press fell 7 degrees short of the pointer's middle), so 54 of the sweep's 270.
  Backend->MouseMove(r.Left + r.Width() / 2, r.Top + 1);
  Pump();
  EXPECT_EQ(knob->Position(), 54);
  EXPECT_EQ(TakeAutomation(), (std::vector<TAutomation>{{60, 0.54f}}));
  // Below and to the right, past the pointer's end at 4:30: the knob's top.
  const int x = r.Left + r.Width() / 2 + 40, y = r.Top + r.Height() / 2 + 50;
  Backend->MouseMove(x, y);
  Backend->MouseUp(x, y);
  Pump();
  EXPECT_EQ(knob->Position(), 100);
  EXPECT_EQ(TakeAutomation(), (std::vector<TAutomation>{{60, 1.0f}}));
  EXPECT_EQ(Plugin.getParameter(60), 1.0f);
  EXPECT_EQ(Lines(), (TLines{"Gate", "Step :3", "Value :100"}));
}

// A press beside the pointer steps toward the pressed angle at once and every 50 ms
// while the button is held.
TEST_F(KnobHandlers, HoldingTheButtonStepsAKnobTowardThePress) {
  tk::TDIBDial* knob = Window->SyncKnob;
  ASSERT_EQ(knob->Position(), 1) << "the engine's default 0.5";
  tk::TRect r = knob->FormRect();
  // Toward 144 degrees, where position 3 points.
  const double angle = 144 * std::numbers::pi / 180;
  const int x = r.Left + r.Width() / 2 + static_cast<int>(std::lround(12 * std::sin(angle)));
  const int y = r.Top + r.Height() / 2 - static_cast<int>(std::lround(12 * std::cos(angle)));
  Backend->MouseDown(x, y);
  Pump();
  EXPECT_EQ(TakeAutomation(), (std::vector<TAutomation>{{2, 0.25f}}));
  Run(49);
  EXPECT_TRUE(TakeAutomation().empty());
  Run(1);
  EXPECT_EQ(TakeAutomation(), (std::vector<TAutomation>{{2, 0.125f}}));
  Run(200);
  EXPECT_TRUE(TakeAutomation().empty()) << "the knob has reached the press";
  Backend->MouseUp(x, y);
  Pump();
  EXPECT_EQ(knob->Position(), 3);
  EXPECT_EQ(Plugin.getParameter(2), 0.125f);
  EXPECT_EQ(Lines(), (TLines{"Sync", "1/8", ""}));
}

TEST_F(KnobHandlers, ReleasingTheButtonStopsTheStepping) {
  tk::TDIBDial* knob = Window->Velocity[0];
  ASSERT_EQ(knob->Position(), 127);
  tk::TRect r = knob->FormRect();
  // The top of the knob: position 64 of 127, far from where the pointer stands.
  Backend->MouseDown(r.Left + r.Width() / 2, r.Top + 1);
  Pump();
  Run(100);
  Backend->MouseUp(r.Left + r.Width() / 2, r.Top + 1);
  Pump();
  Run(500);
  EXPECT_EQ(TakeAutomation(), (std::vector<TAutomation>{{66, 0.992125984252f}, {66, 0.984251968504f}, {66, 0.976377952756f}}));
  EXPECT_EQ(knob->Position(), 124);
}

TEST(KnobHandlersWithoutEffect, ChangeOnlyTheMirrorAndTheDisplay) {
  TParameterMirror mirror{};
  TPluginEditorWindow window(reinterpret_cast<void*>(std::uintptr_t{1}), mirror, std::make_unique<tk::THeadlessBackend>());
  ASSERT_TRUE(window.LayoutLoaded()) << window.LayoutError();
  ASSERT_EQ(window.Effect, nullptr);
  window.Swing[4]->SetPosition(33);
  EXPECT_EQ(mirror[78].load(), 0.33f);
  EXPECT_EQ(window.Display1->Caption(), "Swing");
  window.VelocityValue->SetPosition(50);
  for (int k = 66; k <= 73; ++k) EXPECT_EQ(mirror[static_cast<std::size_t>(k)].load(), 0.393700787402f) << k;
  EXPECT_EQ(window.Display1->Caption(), "Global Velocity:");
  window.SyncKnob->SetPosition(2);
  EXPECT_EQ(mirror[2].load(), 0.25f);
}

}  // namespace
}  // namespace controls_test
