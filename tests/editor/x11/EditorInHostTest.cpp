// The editor in a real X server (Xvfb, started by the test), as Linux hosts run it: the
// project's host opens the editor in a top-level window of its own and idles it; the test
// reads the X server's copy of the host's window back with XGetImage and compares it with
// the face the same window paints headlessly, watches the step lights run, clicks a switch
// through XTest, closes the editor and then the window. In-process, the bridge meets a
// parent window that does not exist and a display that does not answer.
// GoogleTest and the editor come before Xlib, whose macros (None, Bool, Expose) would clash
// with their names.
#include "../BridgeFixture.h"
#include "OnScreen.h"
#include "Xvfb.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace bridgetest;
using Clock = std::chrono::steady_clock;

// The project's host as a child process: its standard input a pipe from the test, its
// output and errors one pipe to the test.
class THostProcess {
 public:
  THostProcess(const std::vector<std::string>& arguments, const std::string& display) {
    int in[2], out[2];
    if (pipe(in) != 0) return;
    if (pipe(out) != 0) {
      close(in[0]);
      close(in[1]);
      return;
    }
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "DISPLAY=", 8) != 0) environment.push_back(*e);
    environment.push_back("DISPLAY=" + display);
    std::vector<char*> envp, argv;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = arguments;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    output_ = out[0];
    fcntl(output_, F_SETFL, fcntl(output_, F_GETFL) | O_NONBLOCK);
  }
  ~THostProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (input_ >= 0) close(input_);
    if (output_ >= 0) close(output_);
  }
  THostProcess(const THostProcess&) = delete;
  THostProcess& operator=(const THostProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  // Everything the host printed so far.
  const std::string& Output() const { return text_; }

  // Waits for a line after the last one found that contains `text`; answers that line.
  bool WaitForLine(const std::string& text, double seconds, std::string* line = nullptr) {
    const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (;;) {
      for (std::size_t end; (end = text_.find('\n', searched_)) != std::string::npos;) {
        std::string candidate = text_.substr(searched_, end - searched_);
        searched_ = end + 1;
        if (candidate.find(text) != std::string::npos) {
          if (line) *line = candidate;
          return true;
        }
      }
      if (Clock::now() >= until || ReadSome(until) == TRead::End) return false;
    }
  }
  void Send(const std::string& line) {
    std::string data = line + "\n";
    ASSERT_EQ(write(input_, data.data(), data.size()), static_cast<ssize_t>(data.size()));
  }
  // The exit status, or -1 when the host has not ended within the time.
  int WaitForExit(double seconds) {
    const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (pid_ > 0) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        while (ReadSome(Clock::now()) == TRead::Data) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (Clock::now() >= until) return -1;
      ReadSome(Clock::now() + std::chrono::milliseconds(20));
    }
    return -1;
  }

 private:
  enum class TRead { Data, Nothing, End };
  // Reads what has come, waiting until `until` for something.
  TRead ReadSome(Clock::time_point until) {
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    pollfd watched{output_, POLLIN, 0};
    if (poll(&watched, 1, static_cast<int>(std::max<long long>(wait, 0))) <= 0) return TRead::Nothing;
    char buffer[4096];
    ssize_t got = read(output_, buffer, sizeof buffer);
    if (got < 0 && errno == EAGAIN) return TRead::Nothing;
    if (got <= 0) return TRead::End;
    text_.append(buffer, static_cast<std::size_t>(got));
    return TRead::Data;
  }

  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string text_;
  std::size_t searched_ = 0;
};

// $DISPLAY, which the platform's backend opens, for as long as it lives.
class TDisplayVariable {
 public:
  TDisplayVariable() {
    const char* value = std::getenv("DISPLAY");
    had_ = value != nullptr;
    if (had_) saved_ = value;
  }
  ~TDisplayVariable() {
    if (had_)
      setenv("DISPLAY", saved_.c_str(), 1);
    else
      unsetenv("DISPLAY");
  }
  void Set(const std::string& display) { setenv("DISPLAY", display.c_str(), 1); }

 private:
  bool had_ = false;
  std::string saved_;
};

class EditorX11Test : public xtest::TXServerTest {
 protected:
  void SetUp() override {
    StartServer("800x600x24");
    // A host that ended early must not take the test with it when the test writes to it.
    signal(SIGPIPE, SIG_IGN);
  }

  std::vector<::Window> Children(::Window window) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::vector<::Window> found;
    if (XQueryTree(Host, window, &root, &parent, &children, &count)) found.assign(children, children + count);
    if (children) XFree(children);
    return found;
  }

  // The host's own window, once the host has opened the editor in it and says so.
  struct THostWindow {
    ::Window Id = 0;
    int Width = 0;
    int Height = 0;
  };
  THostWindow WaitForHostWindow(THostProcess& host) {
    THostWindow window;
    std::string line;
    unsigned long id = 0;
    EXPECT_TRUE(host.WaitForLine("editor: host window", 30, &line)) << host.Output();
    EXPECT_EQ(std::sscanf(line.c_str(), "editor: host window 0x%lx, %d x %d", &id, &window.Width, &window.Height), 3)
        << line;
    window.Id = static_cast<::Window>(id);
    return window;
  }
};

TEST_F(EditorX11Test, HostShowsTheEditorRunsItsLightsAndClosesIt) {
  const TExpectedFace expected;
  ASSERT_EQ(expected.Width, 513);
  ASSERT_EQ(expected.Height, 502);
  // The face shows LED1 lit and the others dark.
  for (int step = 1; step < kSteps; ++step)
    ASSERT_NE(expected.LitLight[step], expected.Cut(expected.Face, expected.Lights[step])) << "LED" << step + 1;
  THostProcess host({MOLTREVANIC_HOST, "--editor", "--seconds", "120", MOLTREVANIC_PLUGIN}, Server->Name());
  ASSERT_TRUE(host.Started());
  const auto [parent, width, height] = WaitForHostWindow(host);
  ASSERT_FALSE(HasFailure());
  std::string line;
  EXPECT_EQ(width, 513) << "the host sized its window from effEditGetRect";
  EXPECT_EQ(height, 502);

  std::vector<::Window> children = Children(parent);
  ASSERT_EQ(children.size(), 1u) << "the editor's window inside the host's";
  ::Window root = 0;
  int x = -1, y = -1;
  unsigned childWidth = 0, childHeight = 0, border = 0, depth = 0;
  XGetGeometry(Host, children[0], &root, &x, &y, &childWidth, &childHeight, &border, &depth);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(childWidth, 513u);
  EXPECT_EQ(childHeight, 502u);

  // The face reaches the host's window once the host has mapped it and idled.
  int differences = -1;
  std::string first;
  for (auto until = Clock::now() + std::chrono::seconds(20); Clock::now() < until && differences != 0;) {
    differences = expected.Differences(GrabWindow(Host, parent, width, height), first);
    if (differences) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(differences, 0) << "pixels of the face in the host's window differ from the painted face, first at "
                            << first;

  // At 120 bpm and half-beat steps the lights move on every 250 ms.
  std::set<int> litSteps;
  for (auto until = Clock::now() + std::chrono::seconds(6); Clock::now() < until && litSteps.size() < 4;) {
    std::vector<std::uint32_t> pixels = GrabWindow(Host, parent, width, height);
    for (int step = 0; step < kSteps; ++step)
      if (expected.Cut(pixels, expected.Lights[step]) == expected.LitLight[step]) litSteps.insert(step);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  EXPECT_GE(litSteps.size(), 4u) << "step lights seen lit: " << litSteps.size();

  // A click on the sync switch reaches the window through the X server and the host's idle.
  const tk::TRect& sync = expected.SyncOnOff;
  ClickAt(Host, parent, (sync.Left + sync.Right) / 2, (sync.Top + sync.Bottom) / 2);
  EXPECT_TRUE(host.WaitForLine("Sync On/Off", 10, &line)) << host.Output();
  EXPECT_NE(line.find("automation"), std::string::npos) << line;

  host.Send("close");
  ASSERT_TRUE(host.WaitForLine("editor closed", 10)) << host.Output();
  EXPECT_TRUE(Children(parent).empty()) << "effEditClose removed the editor's window";

  // The window manager's close button: WM_DELETE_WINDOW.
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = parent;
  message.xclient.message_type = XInternAtom(Host, "WM_PROTOCOLS", False);
  message.xclient.format = 32;
  message.xclient.data.l[0] = static_cast<long>(XInternAtom(Host, "WM_DELETE_WINDOW", False));
  XSendEvent(Host, parent, False, NoEventMask, &message);
  XSync(Host, False);
  EXPECT_EQ(host.WaitForExit(20), 0) << host.Output();
  EXPECT_EQ(hostErrors, 0);
}

// A click through the X server on a matrix cell: the host hears the cell's parameter set
// to 1, and the cell turns dark blue in the host's window.
TEST_F(EditorX11Test, ClickOnAMatrixCellReachesTheHostAndPaintsTheCell) {
  // Where the top-right cell (note 6, step 8) lies in the window, from the layout itself.
  tk::TRect cell;
  {
    TParameterMirror mirror{};
    TPluginEditorWindow window(kParent, mirror, std::make_unique<tk::THeadlessBackend>());
    ASSERT_TRUE(window.LayoutLoaded()) << window.LayoutError();
    tk::TRect grid = window.MatrixGrid->FormRect();
    cell = window.MatrixGrid->CellRect(7, 0).Offset(grid.Left, grid.Top);
  }
  THostProcess host({MOLTREVANIC_HOST, "--editor", "--seconds", "120", MOLTREVANIC_PLUGIN}, Server->Name());
  ASSERT_TRUE(host.Started());
  const auto [parent, width, height] = WaitForHostWindow(host);
  ASSERT_FALSE(HasFailure());
  std::string line;

  // The cell's inside, without the outline where the grid draws its focus rectangle.
  const tk::TRect inside{cell.Left + 1, cell.Top + 1, cell.Right - 1, cell.Bottom - 1};
  auto cellIs = [&](std::uint32_t rgb) {
    std::vector<std::uint32_t> pixels = GrabWindow(Host, parent, width, height);
    if (pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) return false;
    for (int y = inside.Top; y < inside.Bottom; ++y)
      for (int x = inside.Left; x < inside.Right; ++x)
        if (pixels[static_cast<std::size_t>(y * width + x)] != rgb) return false;
    return true;
  };
  auto waitFor = [&](std::uint32_t rgb) {
    for (auto until = Clock::now() + std::chrono::seconds(20); Clock::now() < until;) {
      if (cellIs(rgb)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };
  constexpr std::uint32_t kOff = 0x121212, kDarkBlue = 0x001F5E;  // 0xRRGGBB
  ASSERT_TRUE(waitFor(kOff)) << "the empty cell, near black";

  ClickAt(Host, parent, (cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);

  ASSERT_TRUE(host.WaitForLine("automation", 10, &line)) << host.Output();
  int index = -1;
  ASSERT_EQ(std::sscanf(line.c_str(), "automation %d", &index), 1) << line;
  EXPECT_EQ(index, 57) << line;
  EXPECT_EQ(line.substr(line.find_last_of(' ') + 1), "1") << line;
  EXPECT_NE(line.find("Note Matrix Step 8 Note 6"), std::string::npos) << line;
  EXPECT_TRUE(waitFor(kDarkBlue)) << "the cell in the X server's copy of the host's window";

  host.Send("quit");
  EXPECT_EQ(host.WaitForExit(20), 0) << host.Output();
  EXPECT_FALSE(host.WaitForLine("automation", 0)) << "one click, one report: " << host.Output();
  EXPECT_EQ(hostErrors, 0);
}

// The bridge on the platform's own backend, in the host's process, with a parent that is
// not there and with no display at all: the editor opens without a window of its own, and
// neither the host's error handler nor anything else hears of it.
TEST_F(EditorX11Test, NoParentOrNoDisplayLeavesTheEditorWithoutAWindow) {
  const auto missing = reinterpret_cast<void*>(std::uintptr_t{0x3FFFFFF});
  TDisplayVariable variable;
  for (const std::string& display : {Server->Name(), std::string(":987654")}) {
    variable.Set(display);
    APlugin plugin(SilentHost);
    AEffect* effect = plugin.getAeffect();
    EXPECT_EQ(effect->dispatcher(effect, effEditOpen, 0, 0, missing, 0), 1) << display;
    auto* bridge = static_cast<APluginEditor*>(plugin.getEditor());
    ASSERT_NE(bridge->Window, nullptr) << display;
    EXPECT_FALSE(bridge->Window->HandleAllocated()) << display;
    ERect* rect = nullptr;
    EXPECT_EQ(effect->dispatcher(effect, effEditGetRect, 0, 0, &rect, 0), 1);
    EXPECT_EQ(rect->right, 513) << display;
    for (int i = 0; i < 3; ++i) effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0);
    effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0);
    EXPECT_EQ(bridge->Window, nullptr);
  }
  XSync(Host, False);
  EXPECT_EQ(hostErrors, 0);
  EXPECT_EQ(XSetErrorHandler(&CountError), &CountError) << "the host's handler is back";
}

// Some hosts destroy their window, and with it the editor's, before effEditClose.
TEST_F(EditorX11Test, ParentDestroyedBeforeCloseIsNoError) {
  TDisplayVariable variable;
  variable.Set(Server->Name());
  ::Window parent = XCreateSimpleWindow(Host, DefaultRootWindow(Host), 0, 0, 513, 502, 0, 0, 0);
  XMapWindow(Host, parent);
  XSync(Host, False);
  {
    APlugin plugin(SilentHost);
    AEffect* effect = plugin.getAeffect();
    ASSERT_EQ(effect->dispatcher(effect, effEditOpen, 0, 0, reinterpret_cast<void*>(std::uintptr_t{parent}), 0), 1);
    EXPECT_TRUE(static_cast<APluginEditor*>(plugin.getEditor())->Window->HandleAllocated());
    EXPECT_EQ(Children(parent).size(), 1u);
    effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0);
    XDestroyWindow(Host, parent);
    XSync(Host, False);
    effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0);
    effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0);
    // And once more without an idle between: the destruction has not been seen yet.
    parent = XCreateSimpleWindow(Host, DefaultRootWindow(Host), 0, 0, 513, 502, 0, 0, 0);
    XSync(Host, False);
    ASSERT_EQ(effect->dispatcher(effect, effEditOpen, 0, 0, reinterpret_cast<void*>(std::uintptr_t{parent}), 0), 1);
    XDestroyWindow(Host, parent);
    XSync(Host, False);
    effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0);
  }
  XSync(Host, False);
  EXPECT_EQ(hostErrors, 0);
}

}  // namespace
