// Parameters and programs. setParameter may run on any thread, the audio thread among
// them: it clamps, stores two atomics and calls the bridge, and allocates nothing. The
// name, display, label and program operations come from the host's user-interface thread.
#include <atomic>
#include <cstring>

#include "ParameterTable.h"
#include "uPlugin.h"
#include "vst/AEffEditor.h"
#include "vst/LoadTime.h"

namespace {

// curProgram is the base's plain field: setProgram writes it while setParameter may be
// reading it on another thread, so both go through an atomic view of it.
VstInt32 LoadProgramNumber(VstInt32& field) {
  return std::atomic_ref<VstInt32>(field).load(std::memory_order_relaxed);
}

void StoreProgramNumber(VstInt32& field, VstInt32 program) {
  std::atomic_ref<VstInt32>(field).store(program, std::memory_order_relaxed);
}

bool IsParameter(VstInt32 index) { return index >= 0 && index < kNumParams; }

// Copies at most a name field's characters and always ends with the zero.
void CopyName(char* destination, const char* name) {
  int length = 0;
  for (; length < kProgramNameLength && name[length] != 0; ++length) destination[length] = name[length];
  destination[length] = 0;
}

}  // namespace

APluginProgram::APluginProgram() {
  for (int k = 0; k < kNumParams; ++k) Parameters[k].store(ParameterDefault(k), std::memory_order_relaxed);
  CopyName(Name, "Init");
}

void APlugin::UpdateEditor() {
  if (editor) editor->update();
}

void APlugin::setParameter(VstInt32 index, float value) {
  if (index == kAllNotesOffIndex) {
    SendAllNotesOff();
    return;
  }
  value = ClampParameterValue(value);
  if (!IsParameter(index)) return;
  Parameters[index].store(value, std::memory_order_relaxed);
  Programs[LoadProgramNumber(curProgram)]->Parameters[index].store(value, std::memory_order_relaxed);
  UpdateEditor();
}

float APlugin::getParameter(VstInt32 index) {
  return IsParameter(index) ? Parameters[index].load(std::memory_order_relaxed) : 0.f;
}

void APlugin::setProgram(VstInt32 program) {
  if (program < 0 || program >= kNumPrograms) return;
  StoreProgramNumber(curProgram, program);
  const APluginProgram* source = Programs[program];
  for (int k = 0; k < kNumParams; ++k) setParameter(k, source->Parameters[k].load(std::memory_order_relaxed));
  if (!EditorClosed.load(std::memory_order_relaxed)) UpdateEditor();
}

void APlugin::setProgramName(char* name) {
  CopyName(Programs[curProgram]->Name, name);
  if (!EditorClosed.load(std::memory_order_relaxed)) UpdateEditor();
}

void APlugin::getProgramName(char* name) { CopyName(name, Programs[curProgram]->Name); }

bool APlugin::getProgramNameIndexed(VstInt32 /*category*/, VstInt32 index, char* text) {
  if (index < 0 || index >= kNumPrograms) return false;
  CopyName(text, Programs[index]->Name);
  return true;
}

void APlugin::getParameterLabel(VstInt32 /*index*/, char* label) { std::strcpy(label, "%"); }

void APlugin::getParameterDisplay(VstInt32 index, char* text) {
  if (IsParameter(index))
    WriteParameterValue(Parameters[index].load(std::memory_order_relaxed), LoadTimeDecimalSeparator(), text);
  else
    std::strcpy(text, kUndefinedParameter);
}

void APlugin::getParameterName(VstInt32 index, char* text) { WriteParameterName(index, text); }
