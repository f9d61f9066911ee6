// Hosts set parameters, switch programs and send All Notes Off from other threads while the
// audio thread plays. Under the thread sanitizer this shows every race; everywhere it
// checks that the messages stay whole.
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "../../engine/ParameterTable.h"
#include "SequencerFixture.h"
#include "TestHost.h"

namespace {

TEST_F(SequencerTest, ParametersProgramsAndAllNotesOffFromAnotherThreadWhilePlaying) {
  host->SetParameter(kSync, 0.125f);  // short steps: many messages while the other thread runs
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

// Two threads switch programs at once (a host's user-interface thread and its automation,
// say): every program keeps its own values, whatever the interleaving, and under the
// thread sanitizer nothing races on the program number.
TEST_F(HostTest, ProgramsKeepTheirOwnValuesWhileTwoThreadsSwitch) {
  constexpr int kSwitches = 3000;  // per thread
  auto value = [](int program, int index) { return static_cast<float>((program * 37 + index * 11) % 101) / 100.f; };
  for (int program = 0; program < 16; ++program) {
    host->Dispatch(effSetProgram, 0, program);
    for (int index = 0; index < 90; ++index) host->SetParameter(index, value(program, index));
  }
  std::atomic<bool> go{false};
  // Names stay on one thread, as hosts keep them on their user-interface thread.
  std::thread names([&] {
    while (!go.load()) std::this_thread::yield();
    for (int round = 0; round < kSwitches; ++round) {
      host->Dispatch(effSetProgram, 0, (round * 7) % 16);
      const std::string name = host->Text(effGetProgramName);
      std::vector<char> text(name.begin(), name.end());
      text.push_back(0);
      host->Dispatch(effSetProgramName, 0, 0, text.data());
    }
  });
  std::thread numbers([&] {
    while (!go.load()) std::this_thread::yield();
    for (int round = 0; round < kSwitches; ++round) {
      host->Dispatch(effSetProgram, 0, (round * 5 + 3) % 16);
      EXPECT_LT(host->Dispatch(effGetProgram), 16);
    }
  });
  go = true;
  names.join();
  numbers.join();
  for (int program = 0; program < 16; ++program) {
    host->Dispatch(effSetProgram, 0, program);
    int wrong = 0;
    for (int index = 0; index < 90; ++index) wrong += host->GetParameter(index) != value(program, index);
    EXPECT_EQ(wrong, 0) << "program " << program << " holds other programs' values";
  }
}

// A second All Notes Off that arrives while one is being sent has nothing left to add: it
// returns at once, without a message and without waiting for the first.
TEST(AllNotesOff, ASecondCallerMeanwhileReturnsAtOnce) {
  mhost::Library library(PluginPath());
  ASSERT_TRUE(library.Loaded()) << library.Error();
  testhost::TestHost host;
  AEffect* effect = host.Create(library.Entry());
  ASSERT_NE(effect, nullptr);
  std::atomic<bool> asked{false};
  std::promise<void> secondReturned;
  std::future<void> returned = secondReturned.get_future();
  std::thread second;
  bool returnedAtOnce = false;
  host.onMidi = [&](const testhost::Sent&) {
    if (asked.exchange(true)) return;
    // Still inside the first caller's first message.
    second = std::thread([&] {
      effect->setParameter(effect, 999, 0);
      secondReturned.set_value();
    });
    returnedAtOnce = returned.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  };
  effect->setParameter(effect, 999, 0);
  ASSERT_TRUE(second.joinable());
  second.join();
  EXPECT_TRUE(returnedAtOnce) << "the second caller waited for the first";
  EXPECT_EQ(host.MidiCount(), 16) << "the second caller sent messages of its own";
  effect->dispatcher(effect, effClose, 0, 0, nullptr, 0);
}

}  // namespace
