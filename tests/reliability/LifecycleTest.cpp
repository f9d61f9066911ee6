// Effects come and go as hosts create them: hundreds in one process, the library loaded
// and unloaded between them, each one created, used and closed on threads of its own.
// Nothing may stay behind: no memory (LeakSanitizer in the sanitizer builds, the
// allocation count elsewhere), no open file.
#include <functional>
#include <string>
#include <thread>

#include "../host/AllocationCounter.h"
#include "../host/HostFixture.h"
#include "Invariants.h"
#include "ParameterTable.h"

#if defined(__linux__)
#include <dirent.h>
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

// What a host does with an effect between creating and closing it; the editor's open,
// idle and close are one more row once the bridge opens a window.
struct Use {
  const char* what;
  std::function<void(mhost::Host&, int cycle)> run;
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

const Use kUses[] = {
    {"play", Play},
    {"query and change", QueryAndChange},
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

TEST(Lifecycle, FiveHundredEffectsLeaveNoMemoryAndNoOpenFile) {
  mhost::Host host(PluginPath());
  ASSERT_TRUE(host.Loaded()) << host.LoadError();
  host.recording = false;  // the host's own records would grow from cycle to cycle
  ExpectNothingLeftBehind(500, [&](int number) {
    ASSERT_TRUE(host.Create());
    for (const Use& use : kUses) use.run(host, number);
    EXPECT_EQ(host.Close(), 1);
  });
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
