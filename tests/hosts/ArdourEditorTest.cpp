// The plug-in's editor in Ardour 7's own window, under an X server of the test's own (Xvfb).
// ardour/editor_session.lua makes a session with the plug-in on a MIDI track; the test marks
// the plug-in's window as open in the session's window state, as Ardour saves it, so that
// Ardour opens the editor while it loads the session, and gives Ardour a configuration that
// starts its Dummy backend at once and skips the first-run dialogs. Then it reads the
// editor's pixels back from the X server and compares them with the face that the window
// paints headlessly, starts the transport, watches the lights, clicks a switch and saves,
// and quits Ardour, which closes the editor first.
//
// Ardour (7.3, Debian) hosts the editor from a thread of its own, not its user-interface
// thread: effEditOpen with its own X11 window in the pointer argument (and its Display in
// the value), then effEditGetRect, whose size it gives its window, then effEditIdle about 25
// times a second; effEditClose from the same thread when the editor goes.
// The face helpers come first: they include Xlib after the editor's headers.
#include "../editor/x11/OnScreen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ArdourFixture.h"
#include "Xvfb.h"

namespace {

using namespace ardourtest;
using bridgetest::TExpectedFace;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

const char* const kArdour = "/usr/bin/ardour";  // the package's wrapper of the GUI
constexpr int kRate = 48000;

// Ardour's configuration for a user who has run it before (the marker file .a7) and chose
// the Dummy backend, started at once; the Dummy backend is hidden unless asked for.
const char* const kConfig = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="try-autostart-engine" value="1"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Silence" input-device="" output-device="" sample-rate="48000" buffer-size="1024" n-periods="0" input-latency="0" output-latency="0" lm-input="" lm-output="" active="1" use-buffered-io="0" midi-option="1 in, 1 out, Silence" lru="1">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
)xml";

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Errors of the test's own connection, such as a window that went between two looks.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

class ArdourEditorTest : public ArdourTest {
 protected:
  void SetUp() override {
    ArdourTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (access(kArdour, X_OK) != 0) return Missing(std::string("Ardour's window program is not installed (") + kArdour + ")");
    std::string xvfb = xtest::FindProgram("Xvfb");
    if (xvfb.empty()) return Missing("Xvfb is not installed (tools/deps.sh installs it)");
    Server = std::make_unique<xtest::TXvfb>(xvfb, "1600x1000x24");
    ASSERT_FALSE(Server->Name().empty()) << "Xvfb did not start";
    X = XOpenDisplay(Server->Name().c_str());
    ASSERT_NE(X, nullptr) << Server->Name();
    previousHandler_ = XSetErrorHandler(&IgnoreError);
    TRunResult scan = Scan();
    ASSERT_EQ(scan.ExitCode, 0) << scan.Output;
  }
  void TearDown() override {
    Ardour.reset();
    if (X) {
      XSetErrorHandler(previousHandler_);
      XCloseDisplay(X);
    }
    Server.reset();
    ArdourTest::TearDown();
  }

  fs::path SessionFile() const { return fs::path(Root) / "session/editor.ardour"; }

  // The session, with the plug-in's window marked open and its custom editor chosen, the way
  // Ardour keeps its window state in the session (window "P-ROUTE-PROCESSOR").
  void MakeSession() {
    TRunResult made = RunSession("editor_session.lua",
                                 {"session=" + Root + "/session", "rate=" + std::to_string(kRate), "block=1024",
                                  "press=" + std::to_string(kRate / 2)},
                                 120);
    ASSERT_EQ(made.ExitCode, 0) << made.Output;
    std::smatch ids;
    ASSERT_TRUE(std::regex_search(made.Output, ids, std::regex(R"(ids\s+(\d+)\s+(\d+))"))) << made.Output;
    std::string session = ReadFile(SessionFile());
    ASSERT_EQ(session.find("<Extra>"), std::string::npos) << "the session already has window state";
    std::size_t end = session.rfind("</Session>");
    ASSERT_NE(end, std::string::npos) << session;
    session.insert(end, "  <Extra>\n    <UI>\n      <Window name=\"P-" + ids.str(1) + "-" + ids.str(2) +
                            "\" visible=\"1\" x-off=\"0\" y-off=\"0\" x-size=\"-1\" y-size=\"-1\" custom-ui=\"1\"/>\n"
                            "    </UI>\n  </Extra>\n");
    std::ofstream(SessionFile()) << session;
    fs::path config = fs::path(Root) / "config/ardour7";
    std::ofstream(config / ".a7");
    std::ofstream(config / "config") << kConfig;
  }

  void StartArdour() {
    std::vector<std::string> environment = Environment();
    environment.push_back("DISPLAY=" + Server->Name());
    // -n: no splash screen; -a: no announcements fetched from the network.
    Ardour = std::make_unique<TChildProcess>(std::vector<std::string>{kArdour, "-n", "-a", SessionFile().string()},
                                             environment);
    ASSERT_TRUE(Ardour->Started());
  }

  // The window's children, and its parent in `parent` when asked.
  std::vector<::Window> Children(::Window window, ::Window* parent = nullptr) {
    ::Window root = 0, above = 0, *children = nullptr;
    unsigned count = 0;
    std::vector<::Window> found;
    if (XQueryTree(X, window, &root, &above, &children, &count)) found.assign(children, children + count);
    if (children) XFree(children);
    if (parent) *parent = above;
    return found;
  }
  struct TGeometry {
    int Left = -1, Top = -1;
    unsigned Width = 0, Height = 0;
  };
  TGeometry Geometry(::Window window) {
    TGeometry g;
    ::Window root = 0;
    unsigned border = 0, depth = 0;
    if (!XGetGeometry(X, window, &root, &g.Left, &g.Top, &g.Width, &g.Height, &border, &depth)) return {};
    return g;
  }
  std::string Name(::Window window) {
    char* name = nullptr;
    std::string text;
    if (XFetchName(X, window, &name) && name) text = name;
    if (name) XFree(name);
    return text;
  }
  std::string ClassName(::Window window) {
    XClassHint hint{};
    std::string text;
    if (XGetClassHint(X, window, &hint)) {
      if (hint.res_name) text = hint.res_name;
      XFree(hint.res_name);
      XFree(hint.res_class);
    }
    return text;
  }
  // The first window below `window` (itself included) of the given size.
  ::Window FindBySize(::Window window, unsigned width, unsigned height) {
    TGeometry g = Geometry(window);
    if (g.Width == width && g.Height == height) return window;
    for (::Window child : Children(window))
      if (::Window found = FindBySize(child, width, height)) return found;
    return 0;
  }

  // Ardour's main window, and the editor's window inside Ardour's window for the plug-in.
  struct TWindows {
    ::Window Main = 0;
    ::Window Editor = 0;
  };
  TWindows WaitForEditor(double seconds, int width, int height) {
    TWindows found;
    for (auto until = Clock::now() + std::chrono::duration<double>(seconds); Clock::now() < until && Ardour->Running();
         std::this_thread::sleep_for(std::chrono::milliseconds(100))) {
      found = {};
      for (::Window top : Children(DefaultRootWindow(X))) {
        if (ClassName(top) == "ardour_ardour") found.Main = top;
        if (Name(top).find("Moltrevanic") != std::string::npos)
          found.Editor = FindBySize(top, static_cast<unsigned>(width), static_cast<unsigned>(height));
      }
      XWindowAttributes attributes{};
      if (found.Main && found.Editor && XGetWindowAttributes(X, found.Editor, &attributes) &&
          attributes.map_state == IsViewable)
        return found;
    }
    return {};
  }

  // Keys pressed together (and let go in the reverse order) with the focus on `window`.
  void PressKeys(::Window window, std::initializer_list<KeySym> keys) {
    XSetInputFocus(X, window, RevertToParent, CurrentTime);
    for (KeySym key : keys) XTestFakeKeyEvent(X, XKeysymToKeycode(X, key), True, 0);
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
      XTestFakeKeyEvent(X, XKeysymToKeycode(X, *key), False, 0);
    XSync(X, False);
  }

  // Whether the X server has told that `window` was destroyed.
  bool Destroyed(::Window window) {
    while (XPending(X) > 0) {
      XEvent event;
      XNextEvent(X, &event);
      if (event.type == DestroyNotify && event.xdestroywindow.window == window) destroyed_ = true;
    }
    return destroyed_;
  }

  std::unique_ptr<xtest::TXvfb> Server;
  Display* X = nullptr;
  std::unique_ptr<TChildProcess> Ardour;

 private:
  XErrorHandler previousHandler_ = nullptr;
  bool destroyed_ = false;
};

TEST_F(ArdourEditorTest, ShowsTheFaceRunsTheLightsReportsASwitchAndClosesOnQuit) {
  const TExpectedFace expected;
  ASSERT_NO_FATAL_FAILURE(MakeSession());
  ASSERT_NO_FATAL_FAILURE(StartArdour());
  const TWindows windows = WaitForEditor(60, expected.Width, expected.Height);
  ASSERT_NE(windows.Editor, 0u) << "no editor window of " << expected.Width << " x " << expected.Height
                                << " in Ardour's window for the plug-in\n"
                                << Ardour->Output();
  XSelectInput(X, windows.Editor, StructureNotifyMask);
  // At the top-left of the window that Ardour handed to effEditOpen, which Ardour sized from
  // effEditGetRect (7.3 makes it 6 rows taller than asked).
  ::Window parent = 0;
  Children(windows.Editor, &parent);
  const TGeometry editor = Geometry(windows.Editor), host = Geometry(parent);
  EXPECT_EQ(editor.Left, 0);
  EXPECT_EQ(editor.Top, 0);
  EXPECT_EQ(host.Width, static_cast<unsigned>(expected.Width));
  EXPECT_GE(host.Height, static_cast<unsigned>(expected.Height));
  auto grab = [&] { return bridgetest::GrabWindow(X, windows.Editor, expected.Width, expected.Height); };

  // The face, as the X server shows it in Ardour's window.
  int differences = -1;
  std::string first;
  for (auto until = Clock::now() + std::chrono::seconds(20); Clock::now() < until && differences != 0;) {
    std::vector<std::uint32_t> pixels = grab();
    differences = pixels.size() == expected.Face.size() ? expected.Differences(pixels, first) : -1;
    if (differences) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(differences, 0) << "pixels of the face in Ardour's window differ from the painted face, first at "
                            << first;
  ASSERT_TRUE(Ardour->Running()) << "Ardour ended with the editor open\n" << Ardour->Output();

  // The transport rolls (space in Ardour's main window): the test source presses its chord,
  // the arpeggio leaves, and Ardour's idle calls carry the step and the MIDI activity to the
  // lights. At 120 bpm and the default half-beat steps the step lights move on every 250 ms.
  PressKeys(windows.Main, {XK_space});
  std::set<int> litSteps;
  bool midiOutLit = false;
  for (auto until = Clock::now() + std::chrono::seconds(10); Clock::now() < until && (litSteps.size() < 4 || !midiOutLit);
       std::this_thread::sleep_for(std::chrono::milliseconds(30))) {
    std::vector<std::uint32_t> pixels = grab();
    if (pixels.size() != expected.Face.size()) continue;
    for (int step = 0; step < kSteps; ++step)
      if (expected.Cut(pixels, expected.Lights[step]) == expected.LitLight[step]) litSteps.insert(step);
    midiOutLit |= expected.Cut(pixels, expected.MidiLights[1]) == expected.LitMidiLight[1];
  }
  EXPECT_GE(litSteps.size(), 4u) << "step lights seen lit: " << litSteps.size();
  EXPECT_TRUE(midiOutLit) << "the MIDI out light never lit";

  // A click on the swing switch reaches the editor through the X server and Ardour's idle;
  // the editor reports it to Ardour, whose saved session then holds the new value.
  const tk::TRect& swing = expected.SwingOnOff;
  const std::vector<std::uint32_t> swingOff = expected.Cut(expected.Face, swing);
  bridgetest::ClickAt(X, windows.Editor, (swing.Left + swing.Right) / 2, (swing.Top + swing.Bottom) / 2);
  bool switched = false;
  for (auto until = Clock::now() + std::chrono::seconds(10); Clock::now() < until && !switched;
       std::this_thread::sleep_for(std::chrono::milliseconds(30))) {
    std::vector<std::uint32_t> pixels = grab();
    switched = pixels.size() == expected.Face.size() && expected.Cut(pixels, swing) != swingOff;
  }
  EXPECT_TRUE(switched) << "the swing switch did not change in Ardour's window";
  const std::regex swingOn(R"(<Controllable name="Swing On/Off"[^>]* value="1")");
  bool saved = false;
  for (auto until = Clock::now() + std::chrono::seconds(20); Clock::now() < until && !saved;) {
    PressKeys(windows.Main, {XK_Control_L, XK_s});
    for (auto look = Clock::now() + std::chrono::seconds(2); Clock::now() < look && !saved;
         std::this_thread::sleep_for(std::chrono::milliseconds(100)))
      saved = std::regex_search(ReadFile(SessionFile()), swingOn);
  }
  EXPECT_TRUE(saved) << "Ardour's saved session does not hold Swing On/Off at 1";

  // Quitting closes the editor before Ardour ends: the editor's window is destroyed while
  // Ardour still runs, and Ardour ends normally.
  PressKeys(windows.Main, {XK_Control_L, XK_q});
  bool gone = false, ardourRan = false;
  for (auto until = Clock::now() + std::chrono::seconds(30); Clock::now() < until && !gone;
       std::this_thread::sleep_for(std::chrono::milliseconds(5))) {
    gone = Destroyed(windows.Editor);
    ardourRan = gone && Ardour->Running();
  }
  EXPECT_TRUE(gone) << "the editor's window is still there\n" << Ardour->Output();
  if (gone) {
    EXPECT_TRUE(ardourRan) << "the editor's window went only with Ardour";
  }
  EXPECT_TRUE(Ardour->Wait(30)) << "Ardour did not end\n" << Ardour->Output();
  EXPECT_EQ(Ardour->ExitCode(), 0) << Ardour->Output();
  const std::string output = Ardour->Output();
  for (const char* fault : {"X Window System error", "pure virtual"})
    EXPECT_EQ(output.find(fault), std::string::npos) << output;
}

}  // namespace
