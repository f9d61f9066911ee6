// MIDI input queue and MIDI output. (Placeholder until the MIDI work lands.)
#include "uPlugin.h"

void APlugin::PrepareEventPool() {
  for (VstMidiEvent* record : EventPool) {
    record->type = kVstMidiType;
    record->deltaFrames = kFreeSlot;
  }
}

VstInt32 APlugin::processEvents(VstEvents* /*events*/) { return 1; }

void APlugin::HandlePendingInput() {}

bool APlugin::SendToHost(std::uint8_t, std::uint8_t, std::uint8_t) { return false; }
bool APlugin::SendNoteOff(std::uint8_t, std::uint8_t, std::uint8_t) { return false; }
bool APlugin::SendNoteOn(std::uint8_t, std::uint8_t, std::uint8_t) { return false; }
bool APlugin::SendPolyPressure(std::uint8_t, std::uint8_t, std::uint8_t) { return false; }
bool APlugin::SendController(std::uint8_t, std::uint8_t, std::uint8_t) { return false; }
bool APlugin::SendProgramChange(std::uint8_t, std::uint8_t) { return false; }
bool APlugin::SendChannelPressure(std::uint8_t, std::uint8_t) { return false; }
bool APlugin::SendPitchBend(std::uint8_t, std::uint8_t, std::uint8_t) { return false; }
void APlugin::SendAllNotesOff() {}
