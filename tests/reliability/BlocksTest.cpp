// Blocks as hosts pass them: every size from none to 8192 samples, both processing calls
// mixed, in place or not, with and without time information, tempo and sample rate
// changing between blocks, events falling due inside and beyond their block.
#include <cstdint>
#include <random>
#include <vector>

#include "../host/HostFixture.h"
#include "Invariants.h"
#include "ParameterTable.h"

namespace {

// 0-based; never 1, MIDI channel 2, where the sequencer plays.
constexpr int kInputChannels[] = {0, 2, 9, 15};

// A host whose every choice comes from one seed, so that a failure names the run that
// broke. Notes are pressed only while not held and not waiting in the queue, so the
// held notes stay distinct and each sequencer note-off has its note-on.
class RandomHost {
 public:
  RandomHost(mhost::Host& host, unsigned seed) : host_(host), random_(seed) {}

  VstInt32 BlockSize(int block) {
    if (block < 4) return block;  // 0, 1, 2, 3 first
    switch (Pick(4)) {
      case 0:
        return Pick(4);
      case 1:
        return 4 + Pick(60);
      default:
        return 1 + Pick(8192);
    }
  }

  void ChangeTiming() {
    if (Pick(8) != 0) return;
    static constexpr double kRates[] = {8000, 11025, 22050, 44100, 48000, 88200, 96000, 192000, 384000, 768000};
    const double rate = Pick(2) ? kRates[Pick(std::size(kRates))] : Uniform(8000, 768000);
    host_.transport.Set(Uniform(20, 300), rate, Pick(2) == 0, Uniform(-8, 64), Uniform(0, 1e7));
    host_.transport.answer = Pick(6) != 0;
    static constexpr float kSyncs[] = {1, 0.5f, 0.25f, 0.125f, 0.3f};
    host_.SetParameter(kSync, kSyncs[Pick(std::size(kSyncs))]);
    host_.SetParameter(kSyncOnOff, Pick(3) ? 1.f : 0.f);
    host_.SetParameter(kTempo, static_cast<float>(Uniform(30, 250) / 250));
  }

  void SendEvents(VstInt32 frames) {
    if (Pick(3) != 0) return;
    std::vector<VstMidiEvent> events;
    const std::int64_t now = host_.SamplesProcessed();
    for (int i = 1 + Pick(6); i > 0; --i) {
      // Offsets inside the block, beyond it, and now and then negative.
      VstInt32 offset = Pick(10) == 0 ? -1 - Pick(100) : Pick(static_cast<int>(frames) * 3 / 2 + 2);
      std::int64_t due = now + (offset > 1 ? offset - 1 : 0);
      const auto channel = static_cast<std::uint8_t>(kInputChannels[Pick(std::size(kInputChannels))]);
      const int note = 36 + Pick(48);
      if (busyUntil_[note] >= now) continue;
      switch (Pick(4)) {
        case 0:
        case 1:
          events.push_back(mhost::Host::Midi(held_[note] ? 0x80 | channel : 0x90 | channel, static_cast<std::uint8_t>(note),
                                             held_[note] ? 0 : static_cast<std::uint8_t>(1 + Pick(127)), offset));
          held_[note] = !held_[note];
          busyUntil_[note] = due;
          break;
        case 2:
          events.push_back(mhost::Host::Midi(0xB0 | channel, 7, static_cast<std::uint8_t>(Pick(128)), offset));
          break;
        default:
          events.push_back(mhost::Host::Midi(0xE0 | channel, 0, static_cast<std::uint8_t>(Pick(128)), offset));
          break;
      }
    }
    host_.SendEvents(events);
  }

  void FillInput(VstInt32 frames) {
    for (int c = 0; c < 2; ++c) {
      std::vector<float>& input = host_.Input(c);
      input.resize(std::max(input.size(), static_cast<std::size_t>(frames)));
      const int kind = Pick(3);  // silence, where the 1e-25 shows; quiet; full scale
      for (VstInt32 n = 0; n < frames; ++n)
        input[n] = kind == 0 ? 0.f : static_cast<float>(Uniform(-1, 1) * (kind == 1 ? 1e-6 : 1));
    }
  }

  int Pick(std::size_t count) { return static_cast<int>(random_() % count); }
  double Uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random_); }

 private:
  mhost::Host& host_;
  std::mt19937 random_;
  bool held_[128] = {};
  std::int64_t busyUntil_[128] = {};
};

class BlocksTest : public HostTest {
 protected:
  void Reset() {
    host.reset();
    HostTest::SetUp();
  }
};

TEST_F(BlocksTest, RandomBlocksKeepTheAudioTheStepAndEveryMessageSound) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    Reset();
    ASSERT_FALSE(HasFatalFailure());
    RandomHost random(*host, seed);
    host->SetParameter(kSync, 0.125f);  // short steps: many messages
    for (int block = 0; block < 250; ++block) {
      const VstInt32 frames = random.BlockSize(block);
      random.ChangeTiming();
      random.SendEvents(frames);
      random.FillInput(frames);
      host->inPlace = random.Pick(2) == 0;
      if (random.Pick(40) == 0) host->Dispatch(effMainsChanged, 0, random.Pick(2));
      ASSERT_EQ(reliability::ProcessChecked(*host, frames, random.Pick(3) != 0), "") << "seed " << seed << ", block " << block;
    }
    host->inPlace = false;
    ASSERT_TRUE(reliability::ReleaseEverythingAndPlayOut(*host, 0)) << "seed " << seed;
    const std::vector<mhost::ReceivedMidi> midi = host->MidiReceived();
    EXPECT_EQ(reliability::CheckMessages(midi), "") << "seed " << seed;
    EXPECT_EQ(reliability::CheckNoNoteLeftOn(midi, true), "") << "seed " << seed;
    EXPECT_GT(host->NoteOnsCounted(), 0) << "seed " << seed << ": the sequencer played nothing";
  }
}

// Hosts that run tiny blocks, or none, for long stretches: the per-sample work must come
// out the same whatever the block boundaries.
TEST_F(BlocksTest, BlocksOfNoneToThreeSamplesOnly) {
  host->SetParameter(kSync, 0.125f);
  host->transport.Set(140, 48000, true, 0.7);
  host->SendEvents({mhost::Host::Midi(0x90, 60, 100, 3), mhost::Host::Midi(0x90, 67, 90, 700)});
  for (int block = 0; block < 40000; ++block) {
    const VstInt32 frames = block % 4;
    host->inPlace = block % 3 == 0;
    ASSERT_EQ(reliability::ProcessChecked(*host, frames, block % 5 != 0), "") << "block " << block;
  }
  host->inPlace = false;
  ASSERT_TRUE(reliability::ReleaseEverythingAndPlayOut(*host, 0));
  const std::vector<mhost::ReceivedMidi> midi = host->MidiReceived();
  EXPECT_EQ(reliability::CheckMessages(midi), "");
  EXPECT_EQ(reliability::CheckNoNoteLeftOn(midi, true), "");
  EXPECT_GT(host->NoteOnsCounted(), 0);
}

}  // namespace
