// A host that plays the sequencer sample by sample, so every message's sample is exact.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "HostFixture.h"
#include "TestHost.h"

// A message of the sequencer's and the sample it left on.
using Message = testhost::Sent;

inline Message On(std::int64_t sample, int note, int velocity) { return {sample, 0x91, note, velocity}; }
inline Message Off(std::int64_t sample, int note, int velocity) { return {sample, 0x81, note, velocity}; }

class SequencerTest : public HostTest {
 protected:
  static constexpr double kRate = 44100;
  static constexpr std::int64_t kFirstStep = 21049;  // the 21050th processed sample
  static constexpr std::int64_t kStep = 11025;       // 120 bpm, 44.1 kHz, Sync 0.5

  void SetUp() override {
    HostTest::SetUp();
    if (HasFatalFailure()) return;
    host->transport.Set(120, kRate, false);
  }

  // A fresh effect and host, for tests that run a table of cases.
  void Reset() { SetUp(); }

  void Hold(std::initializer_list<int> notes, int velocity = 100) {
    std::vector<VstMidiEvent> events;
    for (int note : notes) events.push_back(mhost::Host::Midi(0x90, static_cast<std::uint8_t>(note), static_cast<std::uint8_t>(velocity)));
    host->SendEvents(events);
  }

  void Release(std::initializer_list<int> notes) {
    std::vector<VstMidiEvent> events;
    for (int note : notes) events.push_back(mhost::Host::Midi(0x80, static_cast<std::uint8_t>(note), 0));
    host->SendEvents(events);
  }

  // Runs until the clock has processed `untilSample` samples in all (1-sample blocks).
  void RunUntil(std::int64_t untilSample, bool replacing = true) {
    host->RunSamples(untilSample - host->SamplesProcessed(), replacing);
  }

  // The sequencer's messages (MIDI channel 2) so far, with the sample they left on.
  std::vector<Message> StepMessages() const {
    std::vector<Message> messages;
    for (const mhost::ReceivedMidi& midi : host->MidiReceived()) {
      auto byte = [&](int i) { return static_cast<unsigned char>(midi.event.midiData[i]); };
      if ((byte(0) & 0x0F) == 1) messages.push_back({midi.atSample, byte(0), byte(1), byte(2)});
    }
    return messages;
  }

  std::vector<Message> StepMessagesBetween(std::int64_t from, std::int64_t to) const {
    std::vector<Message> messages;
    for (const Message& m : StepMessages())
      if (m.sample >= from && m.sample < to) messages.push_back(m);
    return messages;
  }

  std::vector<std::int64_t> NoteOnSamples() const {
    std::vector<std::int64_t> samples;
    for (const Message& m : StepMessages())
      if (m.NoteOn() && (samples.empty() || samples.back() != m.sample)) samples.push_back(m.sample);
    return samples;
  }
};

// Every note the sequencer turned on is off again, and no note-off came for a note that
// was not sounding. Legato repeats a note-on without a note-off in between.
inline ::testing::AssertionResult NoNoteLeftSounding(const std::vector<Message>& messages) {
  int sounding[128] = {};
  for (const Message& m : messages) {
    if (m.NoteOn()) sounding[m.data1] = 1;
    if (m.NoteOff()) {
      if (!sounding[m.data1]) return ::testing::AssertionFailure() << "note-off without a sounding note: " << m;
      sounding[m.data1] = 0;
    }
  }
  for (int note = 0; note < 128; ++note)
    if (sounding[note]) return ::testing::AssertionFailure() << "note " << note << " left sounding";
  return ::testing::AssertionSuccess();
}
