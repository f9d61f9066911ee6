/*
 * Opens a top-level X11 window, passes its id to the plug-in, fits the window to the editor's
 * rectangle and then serves X events, typed commands and idle ticks from one loop. Meanwhile
 * PhrasePlayer drives the same Host from a second thread. Automation crosses between the threads
 * through the host's locked call record, which the loop empties at each tick. The player lives in
 * an inner block, so its thread is joined before the window and the display go. Without X11 there
 * is only a RunEditor that reports this and fails.
 */
#include "EditorSession.h"

#include <cstdio>

#if defined(MOLTREVANIC_HOST_X11)

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>
#include <thread>

#include "DemoPhrase.h"

namespace mhost {

namespace {

using Clock = std::chrono::steady_clock;

// Integer division gives 33333 microseconds, so slightly more than 30 ticks a second.
constexpr auto kIdlePeriod = std::chrono::microseconds(1000000 / 30);
constexpr VstInt32 kBlockSize = 512;

// Written by the signal handler and polled by the loop; volatile sig_atomic_t is a type that a
// handler may write.
volatile std::sig_atomic_t gSignalled = 0;

// Sets the flag and nothing more: closing the editor and joining the thread are not allowed in a
// handler, so the loop ends normally and does them.
void OnSignal(int) { gSignalled = 1; }

void CatchEndSignals() {
  struct sigaction action {};
  action.sa_handler = &OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// The host's audio thread: plays the demo phrase over and over in real time, in blocks cut
// at the phrase's note-ons and note-offs.
class PhrasePlayer {
 public:
  // Processing is switched on and the transport set before the thread starts, so the first block
  // already finds both.
  explicit PhrasePlayer(Host& host) : host_(host) {
    host_.Dispatch(effMainsChanged, 0, 1);
    host_.transport.Set(DemoPhrase::kTempo, DemoPhrase::kRate, true);
    thread_ = std::thread([this] { Run(); });
  }
  // The join comes before effMainsChanged 0, so no block is running when processing is switched
  // off. It waits for at most the current block and its sleep.
  ~PhrasePlayer() {
    stop_ = true;
    thread_.join();
    host_.Dispatch(effMainsChanged, 0, 0);
  }

 private:
  void Run() {
    // 176400 held and 22050 released samples: 198450 in one round.
    constexpr std::int64_t kLoop = DemoPhrase::kHeldSamples + DemoPhrase::kReleasedSamples;
    const Clock::time_point start = Clock::now();
    std::int64_t played = 0;
    while (!stop_) {
      const std::int64_t at = played % kLoop;
      if (at == 0) host_.SendEvents(DemoPhrase::ChordOn());
      if (at == DemoPhrase::kHeldSamples) host_.SendEvents(DemoPhrase::ChordOff());
      // Blocks stop at the next event, so `at` hits 0 and kHeldSamples exactly and the comparisons
      // above cannot miss. 344 blocks of 512 reach 176128; the next is cut to 272 frames and ends
      // at 176400.
      const std::int64_t nextEvent = at < DemoPhrase::kHeldSamples ? DemoPhrase::kHeldSamples : kLoop;
      const auto frames = static_cast<VstInt32>(std::min<std::int64_t>(kBlockSize, nextEvent - at));
      host_.ProcessReplacing(frames);
      played += frames;
      // The deadline is counted from the start, not from the last block, so late wake-ups do not
      // add up. After a stall the deadlines have passed and blocks run without sleeping until the
      // thread has caught up.
      std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                                static_cast<double>(played) / DemoPhrase::kRate)));
    }
  }

  Host& host_;
  // Atomic because one thread sets it while the other reads it.
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Lines from the standard input, read without blocking; quiet once it has ended.
class CommandReader {
 public:
  bool Open() const { return open_; }
  // Call when poll found the input readable.
  void Fill() {
    char buffer[256];
    ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    // Zero is the end of the input, a negative result an error; both stop the reading for good.
    if (got <= 0)
      open_ = false;
    else
      pending_.append(buffer, static_cast<std::size_t>(got));
  }
  // Takes one complete line without its newline. A partial one stays pending: "clo" followed by
  // "se\n" gives "close" on the later call.
  bool NextLine(std::string& line) {
    std::size_t end = pending_.find('\n');
    if (end == std::string::npos) return false;
    line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    return true;
  }

 private:
  bool open_ = true;
  std::string pending_;
};

// TakeCalls has released the host's lock before the loop body runs. The name query enters the
// plug-in, which may call back and be recorded, and that needs the same lock.
void PrintAutomation(Host& host) {
  for (const HostCall& call : host.TakeCalls())
    if (call.opcode == audioMasterAutomate)
      std::printf("automation  %2d  %-26s %g\n", call.index, host.Text(effGetParamName, call.index).c_str(),
                  static_cast<double>(call.opt));
}

}  // namespace

int RunEditor(Host& host, const EditorOptions& options) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "moltrevanic-host: cannot open the X display (set DISPLAY, or run under xvfb-run)\n");
    return 1;
  }
  // Whoever reads our output (a test, a pipe) sees each line when it happens.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // From here on Ctrl-C no longer kills the process but ends the loop below.
  CatchEndSignals();

  ::Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 400, 300, 0,
                                        BlackPixel(display, DefaultScreen(display)),
                                        BlackPixel(display, DefaultScreen(display)));
  XStoreName(display, window, "Moltrevanic");
  // With this protocol the window manager sends a message when the user closes the window, instead
  // of cutting the connection, so there is time to close the editor.
  Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, window, &deleteWindow, 1);
  XSelectInput(display, window, StructureNotifyMask);
  // The plug-in reaches the window through a connection of its own: it must exist first.
  XSync(display, False);

  // As Linux hosts do: the window id in the pointer, the display in the value (unused).
  host.Dispatch(effEditOpen, 0, reinterpret_cast<VstIntPtr>(display),
                reinterpret_cast<void*>(static_cast<std::uintptr_t>(window)));
  bool editorOpen = true;
  ERect* rect = nullptr;
  int width = 400, height = 300;
  // An absent, empty or inverted rectangle leaves the 400 x 300 the window was created with.
  if (host.Dispatch(effEditGetRect, 0, 0, &rect) && rect && rect->right > rect->left && rect->bottom > rect->top) {
    width = rect->right - rect->left;
    height = rect->bottom - rect->top;
  }
  XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSizeHints hints{};
  // Equal minimum and maximum sizes ask the window manager to keep the window from being resized.
  hints.flags = PMinSize | PMaxSize;
  hints.min_width = hints.max_width = width;
  hints.min_height = hints.max_height = height;
  XSetWMNormalHints(display, window, &hints);
  XMapWindow(display, window);
  XSync(display, False);
  std::printf("editor: host window 0x%lx, %d x %d\n", static_cast<unsigned long>(window), width, height);

  bool windowGone = false;
  {
    PhrasePlayer player(host);
    std::printf("playing %s, over and over\n", DemoPhrase::kDescription);
    CommandReader commands;
    // Zero seconds becomes the latest time point, so the loop has one test for both cases.
    const Clock::time_point end =
        options.Seconds > 0 ? Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>(options.Seconds))
                            : Clock::time_point::max();
    Clock::time_point nextIdle = Clock::now();
    bool running = true;
    while (running && !gSignalled && Clock::now() < end) {
      pollfd watched[2] = {{ConnectionNumber(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
      auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextIdle - Clock::now()).count();
      // A negative timeout would make poll wait forever, hence the clamp to 0. An ended input is
      // no longer watched, since it would stay readable and turn the loop into a spin.
      int ready = poll(watched, commands.Open() ? 2 : 1, static_cast<int>(std::max<long long>(wait, 0)));
      // Drained whatever poll said: Xlib may already hold events in its own queue while the socket
      // is quiet.
      while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) running = false;
        if (event.type == DestroyNotify && event.xdestroywindow.window == window) {
          windowGone = true;
          running = false;
        }
      }
      // A closed pipe may report only POLLHUP; Fill then reads the end and stops the watching.
      if (ready > 0 && commands.Open() && (watched[1].revents & (POLLIN | POLLHUP))) commands.Fill();
      for (std::string line; commands.NextLine(line);) {
        if (line == "quit") running = false;
        if (line == "close" && editorOpen) {
          host.Dispatch(effEditClose);
          editorOpen = false;
          std::printf("editor closed\n");
        }
      }
      // Automation is collected even after "close", which also keeps the call record from growing.
      if (Clock::now() >= nextIdle) {
        if (editorOpen) host.Dispatch(effEditIdle);
        PrintAutomation(host);
        nextIdle += kIdlePeriod;
        // After a stall, idle again at once and then keep the rhythm from now.
        if (nextIdle < Clock::now()) nextIdle = Clock::now();
      }
    }
  }
  // Skipped when "close" has already done it, so effEditClose is sent once.
  if (editorOpen) {
    host.Dispatch(effEditClose);
    std::printf("editor closed\n");
  }
  // Destroying a window that is already gone is an X error, and Xlib's default handler ends the
  // process on it.
  if (!windowGone) XDestroyWindow(display, window);
  XCloseDisplay(display);
  return 0;
}

}  // namespace mhost

#else

namespace mhost {

int RunEditor(Host&, const EditorOptions&) {
  std::fprintf(stderr, "moltrevanic-host: --editor needs X11, which this build of the host has not\n");
  return 1;
}

}  // namespace mhost

#endif
