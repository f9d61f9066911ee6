// Hosts set parameters, switch programs and send All Notes Off from other threads while the
// audio thread plays. Under the thread sanitizer this shows every race; everywhere it
// checks that the messages stay whole.
#include <atomic>
#include <thread>

#include "SequencerFixture.h"

namespace {

TEST_F(SequencerTest, ParametersProgramsAndAllNotesOffFromAnotherThreadWhilePlaying) {
  host->SetParameter(2, 0.125f);  // short steps: many messages while the other thread runs
  Hold({60, 64, 67, 72});
  std::atomic<bool> done{false};
  std::thread other([&] {
    for (int round = 0; !done.load(); ++round) {
      host->SetParameter(round % 90, (round % 7) / 6.f);
      host->SetParameter(999, 0);
      if (round % 10 == 0) host->Dispatch(effSetProgram, 0, round % 3);
      host->Text(effGetParamDisplay, round % 90);
      host->GetParameter(round % 90);
    }
  });
  for (int block = 0; block < 400; ++block) host->ProcessReplacing(256);
  done = true;
  other.join();

  for (const mhost::ReceivedMidi& midi : host->MidiReceived()) {
    auto byte = [&](int i) { return static_cast<unsigned char>(midi.event.midiData[i]); };
    int kind = byte(0) & 0xF0;
    if (kind == 0xB0) {
      EXPECT_EQ(byte(1), 123) << "All Notes Off is Control Change 123";
      EXPECT_EQ(byte(2), 0);
    } else {
      EXPECT_TRUE(kind == 0x90 || kind == 0x80) << "status " << int(byte(0));
      EXPECT_EQ(byte(0) & 0x0F, 1) << "the sequencer plays on channel 2";
    }
    EXPECT_EQ(midi.event.deltaFrames, 0);
    EXPECT_EQ(midi.listSize, 1);
  }
}

}  // namespace
