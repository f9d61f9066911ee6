// MIDI input queue and MIDI output.
#include "uPlugin.h"

namespace {

// The fixed fields of an outgoing record; only midiData changes from message to message.
void PrepareOutgoing(VstMidiEvent* record) {
  *record = VstMidiEvent{};
  record->type = kVstMidiType;
  record->byteSize = kVstMidiEventByteSize;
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

VstInt32 APlugin::processEvents(VstEvents* /*events*/) { return 1; }

void APlugin::HandlePendingInput() {}

bool APlugin::SendMidiMessage(VstEvents* list, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
  auto* record = reinterpret_cast<VstMidiEvent*>(list->events[0]);
  record->midiData[0] = static_cast<char>(status);
  record->midiData[1] = static_cast<char>(data1);
  record->midiData[2] = static_cast<char>(data2);
  record->deltaFrames = 0;
  return sendVstEventsToHost(list);
}

bool APlugin::SendNoteOff(std::uint8_t channel, std::uint8_t note, std::uint8_t velocity) {
  return SendMidiMessage(OutEvents, 0x80 + channel, note, velocity);
}

bool APlugin::SendNoteOn(std::uint8_t channel, std::uint8_t note, std::uint8_t velocity) {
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
