// MIDI input queue and MIDI output.
#include "uPlugin.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// The fixed fields of an outgoing record; only midiData changes from message to message.
void PrepareOutgoing(VstMidiEvent* record) {
  *record = VstMidiEvent{};
  record->type = kVstMidiType;
  record->byteSize = kVstMidiEventByteSize;
}

// "Output Prioity" lets the channel messages other than notes through while it is above 0.
// It is read when the event falls due, so a change made while the event waited counts.
bool PassesChannelMessages(const APlugin& plugin) {
  return plugin.Parameters[kOutputOrder].load(std::memory_order_relaxed) > 0;
}

}  // namespace

void APlugin::PrepareEventPool() {
  for (VstMidiEvent* record : EventPool) {
    record->type = kVstMidiType;
    record->deltaFrames = kFreeSlot;
  }
  PrepareOutgoing(EventPool[0]);
  PrepareOutgoing(AllNotesOffEvent);
}

// A due input event, handled by its kind. Status bytes below 0x80 and system messages
// have no case and go no further.
void APlugin::HandleInputEvent(const VstMidiEvent& event) {
  auto status = static_cast<std::uint8_t>(event.midiData[0]);
  auto channel = static_cast<std::uint8_t>(status & 0x0F);
  auto data1 = static_cast<std::uint8_t>(event.midiData[1] & 0x7F);
  auto data2 = static_cast<std::uint8_t>(event.midiData[2] & 0x7F);
  switch (status & 0xF0) {
    case 0x90:
      if (data2 > 0) {
        HeldNotes->AddNote(data1, data2);  // what sounds is the sequencer's own output
        break;
      }
      [[fallthrough]];
    case 0x80:
      SendNoteOff(channel, data1, data2);
      HeldNotes->RemoveNote(data1);
      break;
    case 0xA0:
      if (PassesChannelMessages(*this)) SendPolyPressure(channel, data1, data2);
      break;
    case 0xB0:
      if (PassesChannelMessages(*this)) SendController(channel, data1, data2);
      break;
    case 0xC0:
      if (PassesChannelMessages(*this)) SendProgramChange(channel, data1);
      break;
    case 0xD0:
      if (PassesChannelMessages(*this)) SendChannelPressure(channel, data1);
      break;
    case 0xE0:
      if (PassesChannelMessages(*this)) SendPitchBend(channel, data1, data2);
      break;
    default:
      break;
  }
}

// Copies each MIDI event into the lowest free input slot; its sample offset becomes the
// slot's countdown. The host owns its records, so nothing of them is kept but the copy.
// Only the type of a non-MIDI entry is read: other kinds of record may be shorter.
VstInt32 APlugin::processEvents(VstEvents* events) {
  if (!events) return 1;
  SettlePendingInput();  // hosts deliver between blocks, where this has nothing to do
  // The list is as long as the host made it, whatever the declared array says.
  VstEvent* const* entries = events->events;
  for (VstInt32 i = 0; i < events->numEvents && PendingCount < kMaxPendingEvents; ++i) {
    const VstEvent* entry = entries[i];
    if (!entry || entry->type != kVstMidiType) continue;
    int slot = 1;
    while (slot <= kMaxPendingEvents && EventPool[slot]->deltaFrames != kFreeSlot) ++slot;
    if (slot > kMaxPendingEvents) break;
    ++PendingCount;
    VstMidiEvent* record = EventPool[slot];
    std::memcpy(record, entry, sizeof(VstMidiEvent));
    // A negative offset would never count down to 0, and -99 would read as a free slot
    // while still counted: such an event falls due at the first sample instead.
    if (record->deltaFrames < 0) record->deltaFrames = 0;
    std::int32_t due = record->deltaFrames > 0 ? record->deltaFrames - 1 : 0;
    PendingNextDue = PendingCount == 1 ? due : std::min(PendingNextDue, due);
  }
  return 1;
}

// Once per sample while events wait: every pending slot counts down by one, and those that
// reach 0 are handled in ascending slot order and freed. Samples on which nothing falls
// due are only counted; the slots learn of them on the next sample that has work, or at
// the block end.
void APlugin::HandlePendingInput() {
  if (PendingElapsed < PendingNextDue) {
    ++PendingElapsed;
    return;
  }
  const std::int32_t counted = PendingElapsed + 1;  // this sample too
  PendingElapsed = 0;
  // An event that a host delivers from inside one of the calls below lowers this itself.
  PendingNextDue = std::numeric_limits<std::int32_t>::max();
  std::int32_t nextDue = PendingNextDue;
  for (int slot = 1; slot <= kMaxPendingEvents; ++slot) {
    VstMidiEvent& record = *EventPool[slot];
    if (record.deltaFrames == kFreeSlot) continue;
    // No pending countdown is below `counted` but a fresh 0, which is due at once.
    record.deltaFrames = record.deltaFrames > counted ? record.deltaFrames - counted : 0;
    if (record.deltaFrames != 0) {
      nextDue = std::min(nextDue, record.deltaFrames - 1);
      continue;
    }
    --PendingCount;
    HandleInputEvent(record);
    record.deltaFrames = kFreeSlot;
  }
  PendingNextDue = std::min(PendingNextDue, nextDue);
}

void APlugin::SettlePendingInput() {
  if (PendingElapsed == 0) return;
  if (PendingCount > 0)
    for (int slot = 1; slot <= kMaxPendingEvents; ++slot) {
      VstMidiEvent& record = *EventPool[slot];
      if (record.deltaFrames != kFreeSlot) record.deltaFrames -= PendingElapsed;
    }
  PendingNextDue -= PendingElapsed;
  PendingElapsed = 0;
}

bool APlugin::SendMidiMessage(VstEvents* list, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
  auto* record = reinterpret_cast<VstMidiEvent*>(list->events[0]);
  record->midiData[0] = static_cast<char>(status);
  record->midiData[1] = static_cast<char>(data1);
  record->midiData[2] = static_cast<char>(data2);
  record->deltaFrames = 0;
  return sendVstEventsToHost(list);
}

// Every note message lights the editor's MIDI-out light; the other kinds do not.
bool APlugin::SendNoteOff(std::uint8_t channel, std::uint8_t note, std::uint8_t velocity) {
  MidiOutActivity.store(1, std::memory_order_relaxed);
  return SendMidiMessage(OutEvents, 0x80 + channel, note, velocity);
}

bool APlugin::SendNoteOn(std::uint8_t channel, std::uint8_t note, std::uint8_t velocity) {
  MidiOutActivity.store(1, std::memory_order_relaxed);
  return SendMidiMessage(OutEvents, 0x90 + channel, note, velocity);
}

bool APlugin::SendPolyPressure(std::uint8_t channel, std::uint8_t note, std::uint8_t pressure) {
  return SendMidiMessage(OutEvents, 0xA0 + channel, note, pressure);
}

bool APlugin::SendController(std::uint8_t channel, std::uint8_t controller, std::uint8_t value) {
  return SendMidiMessage(OutEvents, 0xB0 + channel, controller, value);
}

bool APlugin::SendProgramChange(std::uint8_t channel, std::uint8_t program) {
  return SendMidiMessage(OutEvents, 0xC0 + channel, program, 0);
}

bool APlugin::SendChannelPressure(std::uint8_t channel, std::uint8_t pressure) {
  return SendMidiMessage(OutEvents, 0xD0 + channel, pressure, 0);
}

bool APlugin::SendPitchBend(std::uint8_t channel, std::uint8_t low, std::uint8_t high) {
  return SendMidiMessage(OutEvents, 0xE0 + channel, low, high);
}

// Control Change 123 (All Notes Off) on the sixteen channels in ascending order, through
// the record of its own. A second caller arriving meanwhile has nothing left to add.
void APlugin::SendAllNotesOff() {
  if (AllNotesOffBusy.test_and_set(std::memory_order_acquire)) return;
  for (std::uint8_t channel = 0; channel < 16; ++channel) SendMidiMessage(AllNotesOffEvents, 0xB0 + channel, 123, 0);
  AllNotesOffBusy.clear(std::memory_order_release);
}
