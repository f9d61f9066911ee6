// The sequencer's clock seen from inside: states a host would need hours to reach.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "uPlugin.h"

namespace {

// Puts the sequencer's clock into rare states, by writing its counters directly or by changing the
// time info a fake host hands out, and then watches the note-ons sent or CurrentStep. The globals
// link the tests to the host callback. SetUp resets them and holds note 60, so that a step that
// fires can be heard.
VstTimeInfo gTime;
bool gAnswerTime = true;
std::vector<int> gNoteOns;

VstIntPtr VSTCALLBACK FakeHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float) {
  switch (opcode) {
    case audioMasterVersion:
      return 2400;
    case audioMasterGetTime:
      return gAnswerTime ? reinterpret_cast<VstIntPtr>(&gTime) : 0;
    case audioMasterProcessEvents: {
      auto* event = reinterpret_cast<VstMidiEvent*>(static_cast<VstEvents*>(ptr)->events[0]);
      if ((event->midiData[0] & 0xF0) == 0x90) gNoteOns.push_back(event->midiData[1]);
      return 1;
    }
    default:
      return 0;
  }
}

class SequencerClock : public ::testing::Test {
 protected:
  void SetUp() override {
    gTime = VstTimeInfo{};
    gTime.tempo = 120;
    gTime.sampleRate = 44100;
    gAnswerTime = true;
    gNoteOns.clear();
    plugin.HeldNotes->AddNote(60, 100);
  }

  void Run(int frames) {
    std::vector<float> buffer(static_cast<std::size_t>(frames));
    float* channels[2] = {buffer.data(), buffer.data()};
    plugin.processReplacing(channels, channels, frames);
  }

  APlugin plugin{FakeHost};
};

TEST_F(SequencerClock, AnOverdueStepDoesNotAgeWhileThereIsNoStepLength) {
  gTime.tempo = 0;
  // Half the clock's range behind: compared on the wrapping clock it would look ahead.
  plugin.SampleCounter = static_cast<std::int32_t>(static_cast<std::uint32_t>(plugin.NextStepAt) + 0x7FFFFFFAu);
  // The counter starts 0x7FFFFFFA samples past the step. If it ran on, six more samples would turn
  // the signed distance negative, and 64 go well beyond that.
  Run(64);
  EXPECT_TRUE(gNoteOns.empty());
  gTime.tempo = 120;
  Run(1);
  EXPECT_EQ(gNoteOns, std::vector<int>{60});
}

TEST_F(SequencerClock, TheClockWrapsAroundWithoutMissingAStep) {
  plugin.SampleCounter = std::numeric_limits<std::int32_t>::max() - 100;
  plugin.NextStepAt = std::numeric_limits<std::int32_t>::min() + 100;  // 201 samples on
  // 200 samples carry the counter over the wrap to the minimum plus 99, one short of the step.
  Run(200);
  EXPECT_TRUE(gNoteOns.empty());
  Run(1);
  EXPECT_EQ(gNoteOns, std::vector<int>{60});
}

TEST_F(SequencerClock, CurrentStepStaysWithinTheEightSteps) {
  const double positions[] = {-1e300, -8.0 * 44100 * 0.5, -1, 0, 1e15, 1e300, std::numeric_limits<double>::quiet_NaN()};
  for (double samplePos : positions) {
    gTime.samplePos = samplePos;
    // At 120 beats a minute and 44100 Hz a quarter note lasts 22050 samples, so both positions
    // describe the same moment.
    gTime.ppqPos = samplePos / 22050;
    gTime.flags = kVstTransportPlaying;
    for (int block = 0; block < 40; ++block) {
      Run(1024);
      int step = plugin.CurrentStep.load();
      ASSERT_TRUE(step >= 0 && step < 8) << "step " << step << " at sample position " << samplePos;
    }
  }
}

}  // namespace
