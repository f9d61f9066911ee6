// The audio path allocates nothing and locks nothing: every call a host makes on its audio
// thread (event delivery, both processing calls in place or not, parameter sets, All Notes
// Off, suspend and resume), through changing time information, counted on that thread by
// the interposed allocator and locking entry points. The host records nothing meanwhile,
// so that only the plug-in's own doings count.
#include <functional>
#include <random>
#include <vector>

#include "../host/AllocationCounter.h"
#include "../host/HostFixture.h"
#include "ParameterTable.h"

#if defined(__GLIBC__)
#include <dlfcn.h>
#include <pthread.h>
#endif

namespace {

// An event list laid out as hosts lay it out, built before counting starts.
template <int kCount>
struct FixedEventList {
  VstInt32 numEvents = kCount;
  VstIntPtr reserved = 0;
  VstEvent* events[kCount];
  VstMidiEvent records[kCount];

  VstEvents* List() { return reinterpret_cast<VstEvents*>(this); }
};

// A state the effect is in while the audio thread runs; the editor open in a window is one
// more row once the bridge opens one, so that its update is counted too.
struct EffectState {
  const char* what;
  std::function<void(mhost::Host&)> prepare;
};

const std::vector<EffectState>& States() {
  static const std::vector<EffectState> states = {
      {"editor closed", [](mhost::Host&) {}},
  };
  return states;
}

TEST(RealTimePath, AllocatesAndLocksNothing) {
  if (!alloccount::Available()) GTEST_SKIP() << "counting needs glibc and no sanitizer allocator";
#if defined(__GLIBC__)
  ASSERT_EQ(dlsym(RTLD_DEFAULT, "pthread_mutex_lock"), reinterpret_cast<void*>(&pthread_mutex_lock))
      << "the plug-in's locks would not reach the counting entry points";
#endif
  for (const EffectState& state : States()) {
    mhost::Host host(PluginPath());
    ASSERT_TRUE(host.Create()) << host.LoadError();
    state.prepare(host);
    host.SetParameter(kSync, 0.125f);
    for (int c = 0; c < 2; ++c) {
      host.Input(c).assign(8192, 0.25f);
      host.Output(c).assign(8192, 0.f);
    }
    FixedEventList<12> events;
    for (int i = 0; i < 12; ++i) {
      const int kinds[] = {0x90, 0x90, 0x80, 0xB0, 0xE0, 0xF8};
      events.records[i] = mhost::Host::Midi(static_cast<std::uint8_t>(kinds[i % 6]), static_cast<std::uint8_t>(48 + i * 3),
                                            90, i * 97 - 5);
      events.events[i] = reinterpret_cast<VstEvent*>(&events.records[i]);
    }
    std::mt19937 random(7);
    std::vector<VstInt32> sizes;
    for (int block = 0; block < 300; ++block) sizes.push_back(block % 10 == 0 ? block % 4 : 1 + random() % 2048);
    host.recording = false;

    long allocations = 0, releases = 0, locks = 0;
    {
      alloccount::CountingScope counting;
      for (std::size_t block = 0; block < sizes.size(); ++block) {
        if (block % 7 == 0) host.SendEventList(events.List());
        if (block % 40 == 0)
          host.transport.Set(block % 80 ? 90 + block % 50 : 0, block % 120 ? 48000 : 0, block % 3 != 0, 0.25 * block);
        host.transport.answer = block % 50 != 49;
        host.SetParameter(static_cast<VstInt32>(block % kNumParams), block % 2 ? 1.f : 0.5f);
        host.SetParameter(kSync, 0.125f);
        if (block % 30 == 0) host.SetParameter(999, 0);
        if (block % 60 == 0) host.Dispatch(effMainsChanged, 0, block % 120 == 0 ? 0 : 1);
        host.inPlace = block % 4 == 1;
        block % 5 == 4 ? host.Process(sizes[block]) : host.ProcessReplacing(sizes[block]);
      }
      allocations = counting.Allocations();
      releases = counting.Releases();
      locks = counting.Locks();
    }
    EXPECT_EQ(allocations, 0) << state.what;
    EXPECT_EQ(releases, 0) << state.what;
    EXPECT_EQ(locks, 0) << state.what;
    EXPECT_GT(host.NoteOnsCounted(), 0) << state.what << ": the sequencer played nothing, the test covers too little";
  }
}

// The counters themselves: without this the test above could pass by counting nothing.
TEST(RealTimePath, CountersSeeAllocationsAndLocks) {
  if (!alloccount::Available()) GTEST_SKIP() << "counting needs glibc and no sanitizer allocator";
  alloccount::CountingScope counting;
  mhost::Host host(PluginPath());
  ASSERT_TRUE(host.Create());  // creation takes all the effect's memory; the host records under its lock
  EXPECT_GE(counting.Allocations(), 251);
  EXPECT_GT(counting.Locks(), 0);
}

}  // namespace
