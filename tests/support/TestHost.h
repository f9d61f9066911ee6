// A small host for tests that talk to an effect record directly: the effect's own classes
// in the unit tests, an entry point of the built binary where the project's host would
// get in the way (it allocates while it records). It answers the callback, records what
// the effect sent in fixed storage (so recording allocates nothing, on any thread), and
// runs audio blocks on buffers it took when it was made.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <vector>

#include "../../engine/vst/vst2.h"

namespace testhost {

// One MIDI message the effect handed over, with the sample the host was processing.
struct Sent {
  std::int64_t sample;
  int status;
  int data1;
  int data2;

  bool NoteOn() const { return (status & 0xF0) == 0x90; }
  bool NoteOff() const { return (status & 0xF0) == 0x80; }
  bool operator==(const Sent&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Sent& sent);

// A host call other than audioMasterGetTime (which comes once a block and is only counted).
struct Call {
  VstInt32 opcode;
  VstInt32 index;
  VstIntPtr value;
  float opt;
};

// A MIDI record as hosts fill it.
VstMidiEvent Midi(int status, int data1, int data2, VstInt32 deltaFrames = 0);

// An event list laid out as hosts lay it out: the count, the reserved field, then as many
// entries as there are (of any kind, null ones too), whatever the declared array says.
class EventList {
 public:
  explicit EventList(const std::vector<VstEvent*>& entries);
  EventList(std::initializer_list<VstEvent*> entries) : EventList(std::vector<VstEvent*>(entries)) {}
  // A list of copies of these MIDI records, which it keeps.
  explicit EventList(const std::vector<VstMidiEvent>& events);
  EventList(const EventList&) = delete;
  EventList& operator=(const EventList&) = delete;

  VstEvents* List() { return reinterpret_cast<VstEvents*>(storage_.data()); }

 private:
  void Lay(const std::vector<VstEvent*>& entries);

  std::vector<VstMidiEvent> events_;
  std::vector<unsigned char> storage_;
};

inline VstEvent* Entry(VstMidiEvent& event) { return reinterpret_cast<VstEvent*>(&event); }

class TestHost {
 public:
  static constexpr int kMaxFrames = 4096;  // the longest block Run takes

  TestHost();
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  // The callback to give an effect's constructor or an entry point. Calls with an effect
  // record reach the host attached to it; those without one (the entry point's version
  // question) reach the host of Create, or get the default answers.
  static VstIntPtr VSTCALLBACK Callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                        void* ptr, float opt);
  using EntryProc = AEffect*(VSTCALLBACK*)(audioMasterCallback);
  // Calls the entry point and attaches the effect it answers; null when it answers none.
  AEffect* Create(EntryProc entry);
  // Makes this the host that the effect's calls reach (the record's user field).
  void Attach(AEffect* effect);
  AEffect* Effect() const { return effect_; }

  // Runs one block on the host's own buffers: the inputs hold `Input`, the outputs are
  // what the effect left (process adds to them). Advances Sample by the block.
  void Run(VstInt32 frames, bool replacing = true);
  // `frames` samples in blocks of `block` (the last one shorter), so with blocks of 1 every
  // message's sample is exact.
  void RunSamples(std::int64_t frames, bool replacing = true, VstInt32 block = 1);
  VstIntPtr Deliver(VstEvents* list);
  VstIntPtr Deliver(const std::vector<VstMidiEvent>& events);

  std::array<float, kMaxFrames> Input[2];
  std::array<float, kMaxFrames> Output[2];

  // Answers. Set them before the effect runs; time may change between blocks.
  VstIntPtr versionAnswer = 2400;
  bool answerTime = false;
  VstTimeInfo time{};
  // Called for every MIDI message after it is recorded, on the thread that sent it.
  std::function<void(const Sent&)> onMidi;

  // The sample being processed: the samples Run has run so far.
  std::atomic<std::int64_t> sample{0};

  // What was recorded, in order; read them while no other thread calls the host.
  std::vector<Sent> Midi() const;
  std::vector<Sent> NoteOns() const;
  std::vector<Call> Calls() const;
  int MidiCount() const { return std::min(midiCount_.load(), kCapacity); }
  int Count(VstInt32 opcode) const;
  void Clear();

 private:
  static constexpr int kCapacity = 1 << 16;  // records kept; more are counted only
  static constexpr int kOpcodes = 64;

  VstIntPtr Answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
  VstIntPtr Record(const VstEvents* list);

  AEffect* effect_ = nullptr;
  std::vector<Sent> midi_;
  std::vector<Call> calls_;
  std::atomic<int> midiCount_{0};
  std::atomic<int> callCount_{0};
  std::atomic<int> opcodeCounts_[kOpcodes] = {};
};

}  // namespace testhost
