/*
 * Plays the host's side of the plug-in interface in memory: it creates an effect, feeds it events
 * and blocks, answers its callbacks and records what it sends. A callback finds its host through
 * the effect's user field, or through a thread-local pointer while the entry point runs. Create or
 * Attach must therefore come before Run and Deliver, which go through the attached effect. Records
 * go into buffers sized at construction; atomic counters hand out their slots and count on when
 * the buffers are full.
 */
#include "TestHost.h"

namespace testhost {

namespace {

// The host whose entry point call is under way: the version question comes without an
// effect record to find the host by.
thread_local TestHost* gCreating = nullptr;

}  // namespace

std::ostream& operator<<(std::ostream& out, const Sent& sent) {
  return out << "{sample " << sent.sample << ", 0x" << std::hex << sent.status << std::dec << ", " << sent.data1
             << ", " << sent.data2 << "}";
}

VstMidiEvent Midi(int status, int data1, int data2, VstInt32 deltaFrames) {
  VstMidiEvent event{};
  event.type = kVstMidiType;
  event.byteSize = sizeof event;
  event.deltaFrames = deltaFrames;
  event.midiData[0] = static_cast<char>(status);
  event.midiData[1] = static_cast<char>(data1);
  event.midiData[2] = static_cast<char>(data2);
  return event;
}

EventList::EventList(const std::vector<VstEvent*>& entries) { Lay(entries); }

// The entries point into the member's own copy of the events, so the caller's vector may go away
// while the list is in use.
EventList::EventList(const std::vector<VstMidiEvent>& events) : events_(events) {
  std::vector<VstEvent*> entries;
  for (VstMidiEvent& event : events_) entries.push_back(Entry(event));
  Lay(entries);
}

void EventList::Lay(const std::vector<VstEvent*>& entries) {
  // The pointer array runs on past the end of VstEvents, so the storage is sized for all entries
  // before anything is written through List().
  storage_.assign(sizeof(VstEvents) + entries.size() * sizeof(VstEvent*), 0);
  List()->numEvents = static_cast<VstInt32>(entries.size());
  List()->reserved = 0;
  VstEvent** slots = List()->events;
  for (std::size_t i = 0; i < entries.size(); ++i) slots[i] = entries[i];
}

TestHost::TestHost() : midi_(kCapacity), calls_(kCapacity) {
  for (int channel = 0; channel < 2; ++channel) {
    Input[channel].fill(0);
    Output[channel].fill(0);
  }
}

VstIntPtr VSTCALLBACK TestHost::Callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                         void* ptr, float opt) {
  // The user field is set only once the entry point has returned, so callbacks made during
  // creation fall back to gCreating.
  TestHost* host = effect && effect->user ? static_cast<TestHost*>(effect->user) : gCreating;
  if (host) return host->Answer(opcode, index, value, ptr, opt);
  return opcode == audioMasterVersion ? 2400 : 0;
}

AEffect* TestHost::Create(EntryProc entry) {
  // Being thread-local, the pointer keeps effects created on several threads at once from reaching
  // each other's host.
  gCreating = this;
  AEffect* effect = entry(&TestHost::Callback);
  gCreating = nullptr;
  if (effect) Attach(effect);
  return effect;
}

void TestHost::Attach(AEffect* effect) {
  effect->user = this;
  effect_ = effect;
}

VstIntPtr TestHost::Answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  if (opcode >= 0 && opcode < kOpcodes) opcodeCounts_[opcode].fetch_add(1, std::memory_order_relaxed);
  // Time requests are counted by opcode but return before the call log, so they use up none of its
  // slots.
  if (opcode == audioMasterGetTime) return answerTime ? reinterpret_cast<VstIntPtr>(&time) : 0;
  // Each call gets a slot of its own even when threads call at once. Past kCapacity the call is
  // still answered, just not logged.
  const int call = callCount_.fetch_add(1, std::memory_order_relaxed);
  if (call < kCapacity) calls_[call] = {opcode, index, value, opt};
  if (opcode == audioMasterVersion) return versionAnswer;
  if (opcode == audioMasterProcessEvents) return Record(static_cast<const VstEvents*>(ptr));
  return opcode == audioMasterWantMidi || opcode == audioMasterAutomate ? 1 : 0;
}

VstIntPtr TestHost::Record(const VstEvents* list) {
  if (!list) return 0;
  for (VstInt32 i = 0; i < list->numEvents; ++i) {
    const VstEvent* event = list->events[i];
    // Null entries and other event types are skipped without changing the answer.
    if (!event || event->type != kVstMidiType) continue;
    const auto& midi = *reinterpret_cast<const VstMidiEvent*>(event);
    const Sent sent{sample.load(std::memory_order_relaxed), static_cast<std::uint8_t>(midi.midiData[0]),
                    static_cast<std::uint8_t>(midi.midiData[1]), static_cast<std::uint8_t>(midi.midiData[2])};
    const int slot = midiCount_.fetch_add(1, std::memory_order_relaxed);
    if (slot < kCapacity) midi_[slot] = sent;
    // The hook also hears messages that no longer fit into the buffer.
    if (onMidi) onMidi(sent);
  }
  return 1;
}

void TestHost::Run(VstInt32 frames, bool replacing) {
  float* inputs[2] = {Input[0].data(), Input[1].data()};
  float* outputs[2] = {Output[0].data(), Output[1].data()};
  (replacing ? effect_->processReplacing : effect_->process)(effect_, inputs, outputs, frames);
  // Advancing after the call stamps every message with the first sample of its block: two blocks
  // of 256 from sample 0 give 0 and 256.
  if (frames > 0) sample.fetch_add(frames, std::memory_order_relaxed);
}

// The last block takes what is left, so 1000 frames in blocks of 256 run as 256, 256, 256 and 232.
// A block size of 0 would never end.
void TestHost::RunSamples(std::int64_t frames, bool replacing, VstInt32 block) {
  for (std::int64_t done = 0; done < frames; done += block)
    Run(static_cast<VstInt32>(std::min<std::int64_t>(block, frames - done)), replacing);
}

VstIntPtr TestHost::Deliver(VstEvents* list) { return effect_->dispatcher(effect_, effProcessEvents, 0, 0, list, 0); }

VstIntPtr TestHost::Deliver(const std::vector<VstMidiEvent>& events) {
  // The list lives only until the dispatcher returns.
  EventList list(events);
  return Deliver(list.List());
}

std::vector<Sent> TestHost::Midi() const { return {midi_.begin(), midi_.begin() + MidiCount()}; }

std::vector<Sent> TestHost::NoteOns() const {
  std::vector<Sent> noteOns;
  for (const Sent& sent : Midi())
    if (sent.NoteOn()) noteOns.push_back(sent);
  return noteOns;
}

std::vector<Call> TestHost::Calls() const {
  // The counter may have run past the buffer, so it is cut to the entries really kept.
  return {calls_.begin(), calls_.begin() + std::min(callCount_.load(), kCapacity)};
}

int TestHost::Count(VstInt32 opcode) const {
  return opcode >= 0 && opcode < kOpcodes ? opcodeCounts_[opcode].load() : 0;
}

// Only the counters go back to 0: old entries stay until overwritten, and the sample position runs
// on.
void TestHost::Clear() {
  midiCount_ = 0;
  callCount_ = 0;
  for (auto& count : opcodeCounts_) count = 0;
}

}  // namespace testhost
