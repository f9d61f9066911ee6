// APlugin: creation, destruction and the host queries with fixed answers.
#include "uPlugin.h"

#include <cstdio>
#include <cstring>

#include "../editor/APluginEditor.h"

namespace {

constexpr const char* kCapabilities[] = {"receiveVstEvents", "receiveVstMidiEvent", "sendVstEvents",
                                         "sendVstMidiEvent", "receiveVstTimeInfo"};

// Only pins 0 and 1 exist, matching the two inputs and outputs set in the constructor; labels
// count from 1, so index 0 gives "Input #1".
bool FillPinProperties(VstInt32 index, VstPinProperties* properties, const char* label) {
  if (index != 0 && index != 1) return false;
  std::snprintf(properties->label, sizeof properties->label, "%s%d", label, index + 1);
  properties->flags = kVstPinIsActive | kVstPinIsStereo;
  return true;
}

}  // namespace

APlugin::APlugin(audioMasterCallback audioMaster) : AudioEffectX(audioMaster, kNumPrograms, kNumParams) {
  // An allocation that fails throws before the object exists, so the destructor would not
  // run: free what was taken and let the entry point answer no effect.
  try {
    Create();
  } catch (...) {
    Free();
    throw;
  }
}

APlugin::~APlugin() { Free(); }

void APlugin::Create() {
  for (auto& value : Parameters) value.store(0, std::memory_order_relaxed);
  HeldNotes = new TNoteBuffer;
  // The first step after creation, running free: a fixed start-up delay of its own, just
  // under half a second at 44.1 kHz whatever the tempo, and step 1 (the second), since
  // CurrentStep starts at 0.
  NextStepAt = 21050;
  OutputChannel = 1;
  HeldNotes->SetInputMode(1);
  HeldNotes->SetOutputOrder(1);
  for (auto& record : EventPool) record = new VstMidiEvent{};
  OutEvents = new VstEvents{};
  OutEvents->numEvents = 1;
  OutEvents->events[0] = reinterpret_cast<VstEvent*>(EventPool[0]);
  AllNotesOffEvent = new VstMidiEvent{};
  AllNotesOffBusy.clear();
  AllNotesOffEvents = new VstEvents{};
  AllNotesOffEvents->numEvents = 1;
  AllNotesOffEvents->events[0] = reinterpret_cast<VstEvent*>(AllNotesOffEvent);
  PrepareEventPool();
  PendingCount = 0;
  for (auto& program : Programs) program = new APluginProgram;
  setEditor(new APluginEditor(this));

  hasVu(false);
  setNumInputs(2);
  setNumOutputs(2);
  canMono(true);
  canProcessReplacing(true);
  isSynth(true);
  setUniqueID(FourCharCode('8', '5', '2', '7'));

  for (int i = 0; i < kNumPrograms; ++i) std::snprintf(Programs[i]->Name, sizeof Programs[i]->Name, "Preset %d", i);
  curProgram.store(0, std::memory_order_relaxed);
  setProgram(0);
}

void APlugin::Free() {
  // The editor bridge goes first, while everything it may still read is intact.
  delete editor;
  editor = nullptr;
  delete HeldNotes;
  HeldNotes = nullptr;
  for (auto& program : Programs) {
    delete program;
    program = nullptr;
  }
  for (auto& record : EventPool) {
    delete record;
    record = nullptr;
  }
  delete OutEvents;
  OutEvents = nullptr;
  delete AllNotesOffEvent;
  AllNotesOffEvent = nullptr;
  delete AllNotesOffEvents;
  AllNotesOffEvents = nullptr;
}

float APlugin::getVu() { return 0; }

void APlugin::suspend() {}

void APlugin::resume() { wantEvents(1); }

bool APlugin::getInputProperties(VstInt32 index, VstPinProperties* properties) {
  return FillPinProperties(index, properties, "Input #");
}

bool APlugin::getOutputProperties(VstInt32 index, VstPinProperties* properties) {
  return FillPinProperties(index, properties, "Output #");
}

bool APlugin::getEffectName(char* name) {
  std::strcpy(name, "Moltrevanic");
  return true;
}

bool APlugin::getVendorString(char* text) {
  std::strcpy(text, "Quillet");
  return true;
}

bool APlugin::getProductString(char* text) {
  std::strcpy(text, "Moltrevanic");
  return true;
}

VstInt32 APlugin::getVendorVersion() { return 1; }

// An exact, case-sensitive match; anything else gets -1, a definite no, rather than 0 for "don't
// know".
VstInt32 APlugin::canDo(char* text) {
  for (const char* capability : kCapabilities)
    if (std::strcmp(text, capability) == 0) return 1;
  return -1;
}
