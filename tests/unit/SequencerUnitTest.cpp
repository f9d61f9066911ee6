// The sequencer's clock seen from inside: states a host would need hours to reach.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "TestHost.h"
#include "uPlugin.h"

namespace {

class SequencerClock : public ::testing::Test {
 protected:
  SequencerClock() {
    host.Attach(plugin.getAeffect());
    host.answerTime = true;
    host.time.tempo = 120;
    host.time.sampleRate = 44100;
    plugin.HeldNotes->AddNote(60, 100);
  }

  std::vector<int> NotesOn() const {
    std::vector<int> notes;
    for (const testhost::Sent& sent : host.NoteOns()) notes.push_back(sent.data1);
    return notes;
  }

  testhost::TestHost host;
  APlugin plugin{testhost::TestHost::Callback};
};

TEST_F(SequencerClock, AnOverdueStepDoesNotAgeWhileThereIsNoStepLength) {
  host.time.tempo = 0;
  // Half the clock's range behind: compared on the wrapping clock it would look ahead.
  plugin.SampleCounter = static_cast<std::int32_t>(static_cast<std::uint32_t>(plugin.NextStepAt) + 0x7FFFFFFAu);
  host.Run(64);
  EXPECT_TRUE(host.NoteOns().empty());
  host.time.tempo = 120;
  host.Run(1);
  EXPECT_EQ(NotesOn(), std::vector<int>{60});
}

TEST_F(SequencerClock, TheClockWrapsAroundWithoutMissingAStep) {
  plugin.SampleCounter = std::numeric_limits<std::int32_t>::max() - 100;
  plugin.NextStepAt = std::numeric_limits<std::int32_t>::min() + 100;  // 201 samples on
  host.Run(200);
  EXPECT_TRUE(host.NoteOns().empty());
  host.Run(1);
  EXPECT_EQ(NotesOn(), std::vector<int>{60});
}

TEST_F(SequencerClock, CurrentStepStaysWithinTheEightSteps) {
  const double positions[] = {-1e300, -8.0 * 44100 * 0.5, -1, 0, 1e15, 1e300, std::numeric_limits<double>::quiet_NaN()};
  for (double samplePos : positions) {
    host.time.samplePos = samplePos;
    host.time.ppqPos = samplePos / 22050;
    host.time.flags = kVstTransportPlaying;
    for (int block = 0; block < 40; ++block) {
      host.Run(1024);
      int step = plugin.CurrentStep.load();
      ASSERT_TRUE(step >= 0 && step < 8) << "step " << step << " at sample position " << samplePos;
    }
  }
}

// Every note the sequencer sends lights the MIDI-out light (the editor clears it between).
TEST_F(SequencerClock, StepNotesSetMidiOutActivity) {
  constexpr std::int64_t kFirstStep = 21049;  // the 21050th sample
  host.RunSamples(kFirstStep, true, 4096);
  ASSERT_TRUE(host.NoteOns().empty());
  plugin.MidiOutActivity = 0;
  host.Run(1);
  ASSERT_EQ(NotesOn(), std::vector<int>{60});
  EXPECT_EQ(plugin.MidiOutActivity.load(), 1) << "note-on";
  plugin.MidiOutActivity = 0;
  host.Run(99);  // the gate of 1/110 step lasts 100 samples
  EXPECT_EQ(plugin.MidiOutActivity.load(), 0);
  host.Run(1);
  ASSERT_EQ(host.Midi().size(), 2u);
  EXPECT_TRUE(host.Midi().back().NoteOff());
  EXPECT_EQ(plugin.MidiOutActivity.load(), 1) << "note-off";
}

}  // namespace
