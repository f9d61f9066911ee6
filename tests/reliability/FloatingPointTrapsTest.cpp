// Hosts that unmask floating-point exceptions on their audio thread: no degenerate timing,
// no time information a host may hand over and no parameter value may raise one. A trap
// ends the test program with SIGFPE (or Windows' floating-point exception) on the spot.
#include <cmath>
#include <limits>
#include <vector>

#include "../host/HostFixture.h"
#include "FloatingPointModes.h"
#include "Invariants.h"
#include "ParameterTable.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Timing {
  const char* what;
  double tempo, rate, ppq, samplePos;
  bool playing;
  float sync, syncOnOff, ownTempo;
};

// Each field at the values that divide by zero, overflow or are undefined, with the others
// ordinary; Sync and the own tempo at their extremes too.
constexpr Timing kTimings[] = {
    {"tempo 0", 0, 44100, 1.5, 1e5, true, 0.5f, 1, 0.5f},
    {"sample rate 0", 120, 0, 1.5, 1e5, true, 0.5f, 1, 0.5f},
    {"tempo and sample rate 0", 0, 0, 0, 0, true, 0.5f, 1, 0.5f},
    {"Sync 0", 120, 44100, 1.5, 1e5, true, 0, 1, 0.5f},
    {"own tempo 0", 120, 44100, 1.5, 1e5, true, 0.5f, 0, 0},
    {"smallest Sync", 120, 44100, 1.5, 1e5, true, std::numeric_limits<float>::denorm_min(), 1, 0.5f},
    {"smallest own tempo", 120, 44100, 1.5, 1e5, false, 1, 0, std::numeric_limits<float>::denorm_min()},
    {"huge step: tiny tempo", 1e-300, 768000, 1.5, 1e5, true, 1, 1, 0.5f},
    {"huge step: huge sample rate", 120, 1e300, 1.5, 1e5, true, 1, 1, 0.5f},
    {"step just past the clock's range", 60.0 * 1073741825.0 / 1e6, 1e6, 0, 0, false, 1, 1, 0.5f},
    {"tiny step: huge tempo", 1e300, 8000, 1.5, 1e5, true, 0.125f, 1, 0.5f},
    {"tiny step: tiny sample rate", 120, 1e-300, 1.5, 1e5, true, 0.125f, 1, 0.5f},
    {"tempo beyond float", 1e39, 44100, 1.5, 1e5, true, 0.5f, 1, 0.5f},
    {"tempo NaN", kNaN, 44100, 1.5, 1e5, true, 0.5f, 1, 0.5f},
    {"tempo infinite", kInf, 44100, 1.5, 1e5, true, 0.5f, 1, 0.5f},
    {"tempo negative", -120, 44100, 1.5, 1e5, true, 0.5f, 1, 0.5f},
    {"tempo negative infinite", -kInf, 44100, 1.5, 1e5, true, 0.5f, 1, 0.5f},
    {"sample rate NaN", 120, kNaN, 1.5, 1e5, true, 0.5f, 1, 0.5f},
    {"sample rate infinite", 120, kInf, 1.5, 1e5, true, 0.5f, 1, 0.5f},
    {"sample rate negative", 120, -44100, 1.5, 1e5, true, 0.5f, 1, 0.5f},
    {"position NaN", 120, 44100, kNaN, kNaN, true, 0.5f, 1, 0.5f},
    {"position infinite", 120, 44100, kInf, kInf, true, 0.5f, 1, 0.5f},
    {"position negative infinite", 120, 44100, -kInf, -kInf, true, 0.5f, 1, 0.5f},
    {"position huge", 120, 44100, 1e308, 1e308, true, 0.125f, 1, 0.5f},
    {"position huge negative", 120, 44100, -1e308, -1e308, true, 0.125f, 1, 0.5f},
    {"position beyond float", 120, 44100, 1e39, 1e39, true, 0.125f, 1, 0.5f},
    {"position subnormal", 120, 44100, 5e-324, 5e-324, true, 0.125f, 1, 0.5f},
    {"everything NaN", kNaN, kNaN, kNaN, kNaN, true, 0.5f, 1, 0.5f},
    {"everything 0, stopped", 0, 0, 0, 0, false, 0, 0, 0},
};

TEST_F(HostTest, DegenerateTimingRaisesNoFloatingPointException) {
  if (!reliability::TrapScope::Available()) GTEST_SKIP() << "no way to unmask floating-point exceptions here";
  // Gates, swing and velocity at their ends, so that every derived length is formed.
  for (int step = 0; step < 8; ++step) {
    host->SetParameter(kGateStep + step, step % 2 ? 1.f : 0.f);
    host->SetParameter(kSwingStep + step, 1);
    host->SetParameter(kLegatoStep + step, 1);
  }
  host->SetParameter(kSwingOnOff, 1);
  host->SendEvents({mhost::Host::Midi(0x90, 60, 100), mhost::Host::Midi(0x90, 64, 100, 9)});
  for (const Timing& timing : kTimings) {
    for (bool withTimeInfo : {true, false}) {
      host->transport.Set(timing.tempo, timing.rate, timing.playing, timing.ppq, timing.samplePos);
      host->transport.answer = withTimeInfo;
      host->transport.advance = false;  // the host's own arithmetic on these values would trap
      {
        reliability::TrapScope traps;
        host->SetParameter(kSync, timing.sync);
        host->SetParameter(kSyncOnOff, timing.syncOnOff);
        host->SetParameter(kTempo, timing.ownTempo);
        for (int block = 0; block < 8; ++block) {
          host->SendEvents({mhost::Host::Midi(0x90, 67, 100, block), mhost::Host::Midi(0x80, 67, 0, 100 + block)});
          block % 3 == 2 ? host->Process(block * 100) : host->ProcessReplacing(block * 100);
        }
        host->ProcessReplacing(0);
      }
      ASSERT_GE(reliability::CurrentStep(*host), 0) << timing.what;
      ASSERT_LE(reliability::CurrentStep(*host), 7) << timing.what;
    }
  }
  EXPECT_EQ(reliability::CheckMessages(host->MidiReceived()), "");
}

// setParameter may run on the audio thread, so its clamp may meet a trapping thread too.
TEST_F(HostTest, ParameterValuesRaiseNoFloatingPointException) {
  if (!reliability::TrapScope::Available()) GTEST_SKIP() << "no way to unmask floating-point exceptions here";
  using limits = std::numeric_limits<float>;
  const float values[] = {limits::quiet_NaN(), -limits::quiet_NaN(), limits::infinity(), -limits::infinity(),
                          limits::max(),       -limits::max(),       limits::denorm_min(), -limits::denorm_min(),
                          -0.f,                2.f};
  for (float value : values) {
    reliability::TrapScope traps;
    for (VstInt32 index : {0, 2, 4, 66, 89, 90, -1, 999}) host->SetParameter(index, value);
    host->ProcessReplacing(64);
  }
  EXPECT_EQ(reliability::CheckStoredValues(*host), "");
}

// The scopes themselves: without this the tests above could pass with nothing unmasked.
TEST(FloatingPointModes, TrapScopeUnmasksTheThreeExceptionsAndRestores) {
  if (!reliability::TrapScope::Available()) GTEST_SKIP() << "no way to unmask floating-point exceptions here";
#if defined(_WIN32)
  const unsigned kThree = _EM_INVALID | _EM_ZERODIVIDE | _EM_OVERFLOW;
  auto unmasked = [] { return ~_controlfp(0, 0) & (_EM_INVALID | _EM_ZERODIVIDE | _EM_OVERFLOW); };
#else
  const unsigned kThree = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
  auto unmasked = [] { return static_cast<unsigned>(fegetexcept()) & (FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW); };
#endif
  const unsigned before = unmasked();
  {
    reliability::TrapScope traps;
    EXPECT_EQ(unmasked(), kThree);
  }
  EXPECT_EQ(unmasked(), before);
}

#if defined(__SSE2_MATH__)
TEST(FloatingPointModes, FlushToZeroScopeReadsSubnormalsAsZero) {
  volatile float tiny = std::numeric_limits<float>::denorm_min();
  {
    reliability::FlushToZeroScope flush(true);
    EXPECT_TRUE(tiny == 0.f);
  }
  EXPECT_FALSE(tiny == 0.f);
}
#endif

}  // namespace
