// The editor bridge between the host's editor opcodes, the engine and the window: the
// rectangle, nested opens and closes, the mirror and EditorClosed, idle's lights, the
// effect's destruction with the window open, and update racing the window's life.
#include <thread>

#include "BridgeFixture.h"

namespace {

using namespace bridgetest;

constexpr int kLit = 1;  // GeneralPictures of the lights
constexpr int kDark = 2;

// Top and left have to be 0, so bottom and right are the height and width of the window; the text
// in when tells several calls in one test apart.
void ExpectRect(const ERect& rect, int bottom, int right, const char* when) {
  EXPECT_EQ(rect.top, 0) << when;
  EXPECT_EQ(rect.left, 0) << when;
  EXPECT_EQ(rect.bottom, bottom) << when;
  EXPECT_EQ(rect.right, right) << when;
}

TEST_F(BridgeTest, RectangleIsEmptyUntilAWindowWasReadAndKeptAfterClose) {
  ExpectRect(Rect(), 0, 0, "before the first open");
  // Neither an idle nor a close has a window to read here, so both have to leave the rectangle at
  // zero.
  Idle();
  Close();
  ExpectRect(Rect(), 0, 0, "after a close without open");
  EXPECT_EQ(Open(), 1);
  // The size is the form's client area, 502 high and 513 wide, not the 553 of MainDisplay, which
  // reaches below the form's lower edge.
  ExpectRect(Rect(), 502, 513, "open");
  Close();
  ExpectRect(Rect(), 502, 513, "after the close");
}

TEST_F(BridgeTest, OpenMakesTheWindowInTheParentAndShowsTheEngineAtOnce) {
  // Both values are set before a window exists, when update leaves the mirror alone, so they can
  // reach the controls just through the copy that the open makes. The gate knob runs from 0 to
  // 100, so 0.37 has to show as position 37.
  plugin.setParameter(kGateStep + 2, 0.37f);
  plugin.setParameter(kLegatoStep, 1);
  ASSERT_EQ(Open(), 1);
  ASSERT_NE(bridge->Window, nullptr);
  RecordingBackend& backend = *HeadlessWindows::Last;
  TPluginEditorWindow& window = Window();
  ASSERT_TRUE(window.LayoutLoaded()) << window.LayoutError();
  EXPECT_EQ(backend.Parent(), kParent);
  ASSERT_EQ(backend.Moves.size(), 1u);
  EXPECT_EQ(backend.Moves[0].X, 0);
  EXPECT_EQ(backend.Moves[0].Y, 0);
  EXPECT_EQ(bridge->UseCount, 1);
  EXPECT_EQ(bridge->ParentWindow, kParent);
  EXPECT_EQ(plugin.EditorClosed.load(), 0);
  EXPECT_EQ(window.Effect, &plugin);
  EXPECT_EQ(&window.Parameters, &bridge->Mirror);
  for (int k = 0; k < kNumParams; ++k) EXPECT_EQ(window.Parameters[k].load(), plugin.Parameters[k].load()) << k;
  EXPECT_GT(backend.PresentCount(), 0) << "painted before any idle";
  EXPECT_TRUE(window.Updater->Enabled());
  // The Updater ran once: the controls show the engine, the MIDI lights (lit in the
  // layout) are dark.
  EXPECT_EQ(window.Gate[2]->Position(), 37);
  EXPECT_EQ(window.MidiInLED->IndexImage(), kDark);
  EXPECT_EQ(window.MidiOutLED->IndexImage(), kDark);
}

TEST_F(BridgeTest, NestedOpenKeepsWindowAndMirrorButRunsTheUpdater) {
  ASSERT_EQ(Open(kParent), 1);
  TPluginEditorWindow* first = bridge->Window.get();
  // A mirror value that the engine does not hold: a fresh copy would replace it.
  bridge->Mirror[kGateStep].store(0.9f);
  // Lit by hand, so that finding it dark after the second open proves that the Updater's handler
  // ran; an open that merely counted would leave it lit.
  first->MidiInLED->SetIndexImage(kLit);
  ASSERT_EQ(Open(kOtherParent), 1);
  EXPECT_EQ(bridge->Window.get(), first);
  EXPECT_EQ(bridge->UseCount, 2);
  EXPECT_EQ(bridge->ParentWindow, kOtherParent) << "the new handle is recorded";
  EXPECT_EQ(HeadlessWindows::Last->Parent(), kParent) << "the window stays in its first parent";
  EXPECT_EQ(HeadlessWindows::Last->Moves.size(), 1u);
  // Exact comparison of floats is right here: the same 0.9f was stored and loaded, with no
  // arithmetic in between.
  EXPECT_EQ(bridge->Mirror[kGateStep].load(), 0.9f) << "not copied again";
  EXPECT_EQ(first->Gate[0]->Position(), 90) << "the Updater ran over the mirror";
  EXPECT_EQ(first->MidiInLED->IndexImage(), kDark);

  // One row for each close after the two opens above: the count goes 2, 1, 0 and then stays at 0
  // instead of turning negative. The window goes and EditorClosed rises at the close that reaches
  // 0, not at the first one.
  struct {
    int UseCount;
    bool WindowKept;
    std::uint8_t EditorClosed;
  } const closes[] = {{1, true, 0}, {0, false, 1}, {0, false, 1}};  // the last one too many
  for (const auto& expected : closes) {
    Close();
    EXPECT_EQ(bridge->UseCount, expected.UseCount);
    EXPECT_EQ(bridge->Window != nullptr, expected.WindowKept) << "use count " << expected.UseCount;
    EXPECT_EQ(plugin.EditorClosed.load(), expected.EditorClosed);
  }
  EXPECT_EQ(bridge->ParentWindow, nullptr);
}

TEST_F(BridgeTest, CloseWithoutOpenSkipsSetProgramsLastUpdateUntilTheNextOpen) {
  Close();
  EXPECT_EQ(bridge->UseCount, 0);
  EXPECT_EQ(plugin.EditorClosed.load(), 1);
  EXPECT_EQ(bridge->Window, nullptr);
  // The bridge counts a call before it does its own work, so calls are counted without a window
  // too. With EditorClosed at 1 a program change makes 90 calls; after the open below has reset it
  // to 0, the same kind of change makes 91.
  EXPECT_EQ(UpdatesOf([&] { plugin.setProgram(2); }), 90);
  Open();
  EXPECT_EQ(plugin.EditorClosed.load(), 0);
  EXPECT_EQ(UpdatesOf([&] { plugin.setProgram(3); }), 91);
}

TEST_F(BridgeTest, UpdateFillsOnlyTheMirrorAndOnlyWhileOpen) {
  Open();
  Idle();  // paints what the open's Updater run changed
  TPluginEditorWindow& window = Window();
  ASSERT_FALSE(window.PaintPending());
  const int presents = HeadlessWindows::Last->PresentCount();
  plugin.setParameter(kGateStep, 0.25f);
  EXPECT_EQ(window.Parameters[kGateStep].load(), 0.25f) << "copied at once";
  EXPECT_EQ(window.Gate[0]->Position(), 0) << "no control moves before the Updater's tick";
  EXPECT_FALSE(window.PaintPending());
  EXPECT_EQ(HeadlessWindows::Last->PresentCount(), presents);
  // The Updater's interval is 1000 ms. Advancing the clock makes its tick due, but the handler
  // runs just when the idle pumps the window, so both lines are needed.
  HeadlessWindows::Last->Advance(1000);
  Idle();
  EXPECT_EQ(window.Gate[0]->Position(), 25) << "the tick brings the control to the mirror";

  Close();
  // The mirror belongs to the bridge and outlives the window, so it can still be read after the
  // close. The value kept here is compared after a parameter change and a program change.
  const float shown = bridge->Mirror[kGateStep + 1].load();
  plugin.setParameter(kGateStep + 1, 0.61f);
  plugin.setProgram(7);
  EXPECT_EQ(bridge->Mirror[kGateStep + 1].load(), shown) << "nothing reaches a closed editor";
  // Set a second time because the program change in between can replace the parameter's value; the
  // new window has to show 61 for it.
  plugin.setParameter(kGateStep + 1, 0.61f);
  Open();
  for (int k = 0; k < kNumParams; ++k) EXPECT_EQ(Window().Parameters[k].load(), plugin.Parameters[k].load()) << k;
  EXPECT_EQ(Window().Gate[1]->Position(), 61) << "the new window shows the change at once";
}

TEST_F(BridgeTest, IdleShowsTheCurrentStep) {
  Open();
  TPluginEditorWindow& window = Window();
  // The sequence takes a middle step, both ends of the row and a repeat: at the second 7 the light
  // has to stay lit although the step did not change.
  for (int step : {5, 0, 7, 7}) {
    plugin.CurrentStep = step;
    Idle();
    EXPECT_EQ(window.StepCounter->Caption(), std::to_string(step));
    for (int light = 0; light < kSteps; ++light)
      EXPECT_EQ(window.LED[light]->IndexImage(), light == step ? kLit : kDark) << "step " << step << ", LED" << light + 1;
  }
}

TEST_F(BridgeTest, IdleTakesEachActivityFlagOnceAndNotWhileClosed) {
  Open();
  TPluginEditorWindow& window = Window();
  // The flag is raised by hand in place of a MIDI event. The idle has to reset it to 0, or the
  // next idle would light the lamp again without new input.
  plugin.MidiInActivity = 1;
  Idle();
  EXPECT_EQ(plugin.MidiInActivity.load(), 0);
  EXPECT_EQ(window.MidiInLED->IndexImage(), kLit);
  EXPECT_EQ(window.MidiInControl->Caption(), "") << "the handler took the bridge's \"1\"";
  EXPECT_EQ(window.MidiOutLED->IndexImage(), kDark);
  HeadlessWindows::Last->Advance(1000);
  Idle();
  EXPECT_EQ(window.MidiInLED->IndexImage(), kDark) << "the Updater's tick, and no new activity";
  plugin.MidiOutActivity = 1;
  Idle();
  EXPECT_EQ(plugin.MidiOutActivity.load(), 0);
  EXPECT_EQ(window.MidiOutLED->IndexImage(), kLit);
  EXPECT_EQ(window.MidiInLED->IndexImage(), kDark);

  Close();
  // Flags raised while the editor is closed stay pending. The next open leaves the lights dark, as
  // its Updater run does not look at the flags, and the first idle after it takes both.
  plugin.MidiInActivity = 1;
  plugin.MidiOutActivity = 1;
  Idle();
  EXPECT_EQ(plugin.MidiInActivity.load(), 1) << "idle does nothing while closed";
  EXPECT_EQ(plugin.MidiOutActivity.load(), 1);
  Open();
  EXPECT_EQ(Window().MidiInLED->IndexImage(), kDark);
  Idle();
  EXPECT_EQ(plugin.MidiInActivity.load(), 0);
  EXPECT_EQ(plugin.MidiOutActivity.load(), 0);
  EXPECT_EQ(Window().MidiInLED->IndexImage(), kLit);
  EXPECT_EQ(Window().MidiOutLED->IndexImage(), kLit);
}

// Controllers only, passed on to the host, arriving between every two idles of a host that
// idles every 50 ms: the MIDI-in light goes dark at each Updater tick and every idle lights
// it again, also the idle in which the tick falls due; no note leaves, so the MIDI-out light
// stays dark.
TEST_F(BridgeTest, SteadyControllerInputFlashesOnlyTheMidiInLight) {
  plugin.setParameter(kOutputOrder, 0.5f);  // channel messages are passed on
  Open();
  TPluginEditorWindow& window = Window();
  int ticks = 0;
  // The original handler is kept and called first from the wrapper, so the check sees the light as
  // the tick left it, before the same idle lights it again from the activity flag.
  tk::TNotifyEvent tick = window.Updater->OnTimer;
  window.Updater->OnTimer = [&](tk::TObject* sender) {
    tick(sender);
    ++ticks;
    EXPECT_EQ(window.MidiInLED->IndexImage(), kDark) << "right after tick " << ticks;
  };
  AEffect* effect = plugin.getAeffect();
  // One event serves the whole loop: list points at it, and each round changes just its last data
  // byte. The status byte 0xB0 is a control change on the first MIDI channel.
  VstMidiEvent controller{};
  controller.type = kVstMidiType;
  controller.byteSize = sizeof controller;
  controller.midiData[0] = static_cast<char>(0xB0);
  controller.midiData[1] = 7;
  VstEvents list{};
  list.numEvents = 1;
  list.events[0] = reinterpret_cast<VstEvent*>(&controller);
  float left[64] = {}, right[64] = {};
  float* channels[] = {left, right};
  for (int idle = 1; idle <= 60; ++idle) {
    controller.midiData[2] = static_cast<char>(idle);
    effect->dispatcher(effect, effProcessEvents, 0, 0, &list, 0);
    effect->processReplacing(effect, channels, channels, 64);
    // The event has been processed before the clock moves and the idle comes, so each idle finds
    // the activity flag raised, also the one whose pump runs the Updater.
    HeadlessWindows::Last->Advance(50);
    Idle();
    EXPECT_EQ(window.MidiInLED->IndexImage(), kLit) << "idle " << idle;
    EXPECT_EQ(window.MidiOutLED->IndexImage(), kDark) << "idle " << idle;
  }
  // 60 idles of 50 ms make 3000 ms, and the Updater ticks every 1000 ms: at idles 20, 40 and 60.
  EXPECT_EQ(ticks, 3);
}

TEST(BridgeLifetime, EffCloseWithTheEditorOpenFreesTheWindowFirst) {
  HeadlessWindows windows;
  // On the heap and without a delete in the test, because effClose destroys the effect. After that
  // call neither plugin nor effect may be used; freed is a local, so it can still be read.
  auto* plugin = new APlugin(SilentHost);
  AEffect* effect = plugin->getAeffect();
  ASSERT_EQ(effect->dispatcher(effect, effEditOpen, 0, 0, kParent, 0), 1);
  bool freed = false;
  // The hook runs from the backend's destructor, inside effClose. Its checks fail if the effect
  // frees its notes, programs or event pools before the window.
  HeadlessWindows::Last->OnFreed = [&] {
    freed = true;
    EXPECT_EQ(plugin->EditorClosed.load(), 1);
    // The rest of the effect is still there.
    EXPECT_NE(plugin->HeldNotes, nullptr);
    EXPECT_NE(plugin->Programs[kNumPrograms - 1], nullptr);
    EXPECT_NE(plugin->EventPool[kEventPoolSize - 1], nullptr);
    EXPECT_NE(plugin->OutEvents, nullptr);
  };
  EXPECT_EQ(effect->dispatcher(effect, effClose, 0, 0, nullptr, 0), 1);
  EXPECT_TRUE(freed);
}

// Under the thread sanitizer this shows any race between update, on the threads that set
// parameters (one of them the audio thread), and the window's life on the user-interface
// thread.
TEST(BridgeThreads, ParametersFromTwoThreadsWhileAThirdOpensIdlesAndCloses) {
  // The factory and Last are plain statics without a lock. That holds here because just this
  // thread opens, idles and closes; the other two threads set parameters, send events and change
  // programs.
  HeadlessWindows windows;
  APlugin plugin(SilentHost);
  AEffect* effect = plugin.getAeffect();
  std::atomic<bool> done{false};
  std::thread audio([&] {
    float left[64] = {}, right[64] = {};
    float* inputs[] = {left, right};
    float* outputs[] = {left, right};
    VstMidiEvent note{};
    note.type = kVstMidiType;
    note.byteSize = sizeof note;
    VstEvents list{};
    list.numEvents = 1;
    list.events[0] = reinterpret_cast<VstEvent*>(&note);
    for (int round = 0; !done.load(); ++round) {
      note.midiData[0] = static_cast<char>(round % 2 ? 0x80 : 0x90);
      note.midiData[1] = static_cast<char>(60 + round % 12);
      note.midiData[2] = 100;
      effect->dispatcher(effect, effProcessEvents, 0, 0, &list, 0);
      effect->processReplacing(effect, inputs, outputs, 64);
      // The gate steps written here are also among the parameters that the other thread goes
      // through, so both threads call update for the same mirror entries.
      effect->setParameter(effect, kGateStep + round % kSteps, (round % 100) / 100.f);
    }
  });
  std::thread automation([&] {
    for (int round = 0; !done.load(); ++round) {
      effect->setParameter(effect, round % kNumParams, (round % 7) / 6.f);
      if (round % 50 == 0) effect->dispatcher(effect, effSetProgram, 0, round % 3, nullptr, 0);
    }
  });
  // Each round makes a new window and advances its clock by 3 x 400 = 1200 ms, so the Updater's
  // tick at 1000 ms falls into the third idle and its handler reads the mirror while the other
  // threads write it.
  for (int round = 0; round < 200; ++round) {
    ASSERT_EQ(effect->dispatcher(effect, effEditOpen, 0, 0, kParent, 0), 1);
    for (int i = 0; i < 3; ++i) {
      HeadlessWindows::Last->Advance(400);
      effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0);
    }
    effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0);
  }
  done = true;
  audio.join();
  automation.join();
  EXPECT_EQ(plugin.EditorClosed.load(), 1);
}

}  // namespace
