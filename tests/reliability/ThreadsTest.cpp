// The host's threads at once: the audio thread delivers events and processes blocks while
// other threads set parameters, switch programs, query texts and send All Notes Off over
// and over. Under the thread sanitizer any data race ends the run; everywhere every message
// the host receives must be whole and one of the kinds the plug-in sends.
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../host/HostFixture.h"
#include "Invariants.h"
#include "ParameterTable.h"

namespace {

constexpr int kHeldNotes[] = {60, 64, 67, 72};

bool IsHeldNote(int note) {
  for (int held : kHeldNotes)
    if (note == held) return true;
  return false;
}

// A thread beside the audio thread: its body runs with the round number until the audio
// thread is done. The editor's user-interface thread (open, idle, close) is one more row.
struct OtherThread {
  const char* what;
  std::function<void(mhost::Host&, int round)> body;
};

const std::vector<OtherThread>& OtherThreads() {
  static const std::vector<OtherThread> threads = {
      {"parameters, programs and texts",
       [](mhost::Host& host, int round) {
         host.SetParameter(round % kNumParams, static_cast<float>(round % 9) / 8);
         if (round % 16 == 0) host.Dispatch(effSetProgram, 0, round / 16 % 16);
         if (round % 7 == 0) host.Text(effGetParamDisplay, round % kNumParams);
         if (round % 11 == 0) host.Text(effGetProgramName);
         host.GetParameter(round % kNumParams);
       }},
      {"All Notes Off", [](mhost::Host& host, int) { host.SetParameter(999, 0); }},
  };
  return threads;
}

// Every message is whole, and is one of: the sequencer's notes on channel 2, a note-off
// of the input's channel 1 passed on, or All Notes Off, whose sixteen channels follow each
// other in order whatever came in between.
std::string CheckKinds(const std::vector<mhost::ReceivedMidi>& midi) {
  int nextAllNotesOffChannel = 0;
  for (const mhost::ReceivedMidi& message : midi) {
    const auto byte = [&](int i) { return static_cast<unsigned char>(message.event.midiData[i]); };
    const int kind = byte(0) & 0xF0, channel = byte(0) & 0x0F;
    if (kind == 0xB0) {
      if (byte(1) != 123 || byte(2) != 0 || channel != nextAllNotesOffChannel)
        return "not the next All Notes Off message: status " + std::to_string(byte(0)) + ", " + std::to_string(byte(1));
      nextAllNotesOffChannel = (nextAllNotesOffChannel + 1) % 16;
    } else if (!((byte(0) == 0x91 || byte(0) == 0x81 || byte(0) == 0x80) && IsHeldNote(byte(1)))) {
      return "a message the plug-in never sends here: status " + std::to_string(byte(0)) + ", " +
             std::to_string(byte(1)) + ", " + std::to_string(byte(2));
    }
  }
  return nextAllNotesOffChannel == 0 ? "" : "an All Notes Off cut short";
}

TEST_F(HostTest, AudioThreadBesideParameterProgramAndAllNotesOffThreads) {
  host->transport.Set(120, 44100, true);
  host->SetParameter(kSync, 0.125f);
  std::atomic<bool> done{false};
  std::vector<std::thread> others;
  for (const OtherThread& other : OtherThreads())
    others.emplace_back([&] {
      for (int round = 0; !done.load(); ++round) other.body(*host, round);
    });
  std::thread audio([&] {
    for (int block = 0; block < 1500; ++block) {
      std::vector<VstMidiEvent> events;
      for (int note : kHeldNotes)
        events.push_back(mhost::Host::Midi(block % 8 < 6 ? 0x90 : 0x80, static_cast<std::uint8_t>(note), 100, block % 300));
      if (block % 2 == 0) host->SendEvents(events);
      block % 5 == 4 ? host->Process(256) : host->ProcessReplacing(256);
      if (block % 100 == 0) host->Dispatch(effMainsChanged, 0, block % 200 == 0);
    }
  });
  audio.join();
  done = true;
  for (std::thread& other : others) other.join();

  const std::vector<mhost::ReceivedMidi> midi = host->MidiReceived();
  EXPECT_EQ(reliability::CheckMessages(midi), "");
  EXPECT_EQ(CheckKinds(midi), "");
  EXPECT_EQ(reliability::CheckEveryProgram(*host), "");
  EXPECT_GT(host->NoteOnsCounted(), 0) << "the sequencer played nothing: the threads met too little";
}

}  // namespace
