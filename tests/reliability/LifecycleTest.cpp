// Effects come and go as hosts create them: hundreds in one process, the library loaded
// and unloaded between them, each one created, used and closed on threads of its own, and
// with their editors opened, idled and closed. Nothing may stay behind: no memory
// (LeakSanitizer in the sanitizer builds, the allocation count elsewhere), no open file,
// no X connection, no window.
#include <functional>
#include <string>
#include <thread>

#include "../host/AllocationCounter.h"
#include "../host/HostFixture.h"
#include "EditorHost.h"
#include "Invariants.h"
#include "ParameterTable.h"

#if defined(__linux__)
#include <dirent.h>
#include <unistd.h>
#endif

namespace {

// Open file descriptors of the process; -1 where it cannot tell.
int OpenFiles() {
#if defined(__linux__)
  DIR* folder = opendir("/proc/self/fd");
  if (!folder) return -1;
  int count = 0;
  while (readdir(folder)) ++count;
  closedir(folder);
  return count;
#else
  return -1;
#endif
}

// Open sockets of the process: its X connections, as the tests open no other socket but
// the host's own connection to the X server; -1 where it cannot tell.
int OpenSockets() {
#if defined(__linux__)
  DIR* folder = opendir("/proc/self/fd");
  if (!folder) return -1;
  int count = 0;
  while (const dirent* entry = readdir(folder)) {
    char target[64] = {};
    const std::string path = std::string("/proc/self/fd/") + entry->d_name;
    if (readlink(path.c_str(), target, sizeof target - 1) > 0 && std::string(target).rfind("socket:", 0) == 0) ++count;
  }
  closedir(folder);
  return count;
#else
  return -1;
#endif
}

// What a host does with an effect between creating and closing it, in the first `cycles`
// cycles of a test (0: in every one).
struct Use {
  const char* what;
  std::function<void(mhost::Host&, int cycle)> run;
  int cycles = 0;
};

void Play(mhost::Host& host, int cycle) {
  host.Dispatch(effMainsChanged, 0, 1);
  host.transport.Set(120, 44100, cycle % 2 == 0);
  host.SetParameter(kSync, 0.125f);
  host.SendEvents({mhost::Host::Midi(0x90, 60, 100, 3), mhost::Host::Midi(0x90, 64, 90, 40)});
  for (int block = 0; block < 12; ++block) block % 3 ? host.ProcessReplacing(512) : host.Process(512);
  host.SetParameter(999, 0);
  host.Dispatch(effMainsChanged, 0, 0);
}

void QueryAndChange(mhost::Host& host, int cycle) {
  host.Dispatch(effSetProgram, 0, cycle % 16);
  char name[] = "Cycle";
  host.Dispatch(effSetProgramName, 0, 0, name);
  for (VstInt32 index = 0; index < kNumParams; index += 7) {
    host.SetParameter(index, 0.5f);
    host.Text(effGetParamDisplay, index);
    host.Text(effGetParamName, index);
  }
}

// The editor in the host's window, in a window handle that names none and without a
// display, by turns; idled and asked its rectangle, then closed, or every fourth time left
// open for effClose to free. In the host's window it is one window and one X connection
// more while it is open, and neither once it is closed or its effect is.
void OpenIdleAndClose(mhost::Host& host, int cycle) {
  using reliability::EditorParent;
  constexpr EditorParent kParents[] = {EditorParent::HostWindow, EditorParent::MissingWindow, EditorParent::NoDisplay};
  const EditorParent parent = kParents[cycle % 3];
  const int window = parent == EditorParent::HostWindow && reliability::HostWindowReady() ? 1 : 0;
  const int windows = reliability::WindowsInHostWindow(), sockets = OpenSockets();
  EXPECT_LE(windows, 0) << "cycle " << cycle << ": the last effect's editor window is still there";
  ASSERT_EQ(reliability::OpenEditor(host, parent), 1) << "cycle " << cycle;
  // Where either count cannot be told (-1) it stays -1.
  EXPECT_EQ(reliability::WindowsInHostWindow(), windows < 0 ? -1 : window) << "cycle " << cycle << ", open";
  EXPECT_EQ(OpenSockets(), sockets < 0 ? -1 : sockets + window) << "cycle " << cycle << ", open";
  for (int idle = 0; idle < 3; ++idle) host.Dispatch(effEditIdle);
  ERect* rect = nullptr;
  EXPECT_EQ(host.Dispatch(effEditGetRect, 0, 0, &rect), 1);
  EXPECT_TRUE(rect && rect->right == 513 && rect->bottom == 502) << "cycle " << cycle;
  if (cycle % 4 == 3) return;
  host.Dispatch(effEditClose);
  EXPECT_EQ(reliability::WindowsInHostWindow(), windows) << "cycle " << cycle << ", closed";
  EXPECT_EQ(OpenSockets(), sockets) << "cycle " << cycle << ", closed";
}

// The editor's cycles are the first-use ones and kEditorCycles counted ones (see below).
const Use kUses[] = {
    {"play", Play},
    {"query and change", QueryAndChange},
    {"editor open, idle and close", OpenIdleAndClose, reliability::kEditorCycles + 2},
};

// Runs cycles 0 and 1 for the first-use allocations of the host and the loader (the
// loader keeps some bookkeeping from the first reload of a library that pulls in others,
// such as Xlib, once), then cycles 2 to `cycles` + 1: afterwards as many files are open as
// before, and where the allocator can be counted every allocation of these cycles has been
// released.
void ExpectNothingLeftBehind(int cycles, const std::function<void(int)>& cycle) {
  cycle(0);
  cycle(1);
  const int files = OpenFiles();
  long allocations = 0, releases = 0;
  {
    alloccount::CountingScope counting;
    for (int number = 2; number <= cycles + 1 && !::testing::Test::HasFatalFailure(); ++number) cycle(number);
    allocations = counting.Allocations();
    releases = counting.Releases();
  }
  EXPECT_EQ(OpenFiles(), files) << "files left open by " << cycles << " cycles";
  if (!alloccount::Available()) return;
  EXPECT_EQ(allocations, releases) << "what " << cycles << " cycles took and did not give back";
  EXPECT_GE(allocations, cycles * 251) << "the count saw too little";
}

TEST(Lifecycle, FiveHundredEffectsLeaveNoMemoryNoOpenFileAndNoWindow) {
  mhost::Host host(PluginPath());
  ASSERT_TRUE(host.Loaded()) << host.LoadError();
  host.recording = false;  // the host's own records would grow from cycle to cycle
  reliability::HostWindowReady();  // the X server and the host's connection stay open throughout
  ExpectNothingLeftBehind(500, [&](int number) {
    ASSERT_TRUE(host.Create());
    for (const Use& use : kUses)
      if (use.cycles == 0 || number < use.cycles) use.run(host, number);
    EXPECT_EQ(host.Close(), 1);
  });
  EXPECT_LE(reliability::WindowsInHostWindow(), 0) << "an editor window left in the host's window";
}

// A library that carries its own C++ runtime must give back what that runtime took.
TEST(Lifecycle, LoadingAndUnloadingTheLibraryLeavesNoMemoryAndNoOpenFile) {
  ExpectNothingLeftBehind(40, [](int number) {
    mhost::Host host(PluginPath());
    ASSERT_TRUE(host.Create()) << host.LoadError();
    Play(host, number);
    host.Close();
  });
}

// Hosts create an effect on one thread, play it on their audio thread while their
// user-interface thread queries it, and close it on yet another.
TEST(Lifecycle, EffectsCreatedUsedAndClosedOnDifferentThreads) {
  for (int number = 0; number < 40; ++number) {
    mhost::Host host(PluginPath());
    bool created = false;
    std::thread([&] { created = host.Create(); }).join();
    ASSERT_TRUE(created) << host.LoadError();
    std::thread audio([&] { Play(host, number); });
    std::thread userInterface([&] { QueryAndChange(host, number); });
    audio.join();
    userInterface.join();
    EXPECT_EQ(reliability::CheckMessages(host.MidiReceived()), "") << "cycle " << number;
    VstIntPtr closed = 0;
    std::thread([&] { closed = host.Close(); }).join();
    EXPECT_EQ(closed, 1) << "cycle " << number;
  }
}

}  // namespace
