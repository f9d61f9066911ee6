// Parameters and programs. setParameter may run on any thread, the audio thread among
// them: it clamps, stores two atomics and calls the bridge, and allocates nothing. The
// name, display, label and program operations come from the host's user-interface thread.
#include <cstring>

#include "ParameterTable.h"
#include "uPlugin.h"
#include "vst/AEffEditor.h"
#include "vst/LoadTime.h"

namespace {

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

VstInt32 APlugin::CurrentProgram() const { return curProgram.load(std::memory_order_relaxed); }

void APlugin::StoreParameter(VstInt32 index, float value, VstInt32 program) {
  value = ClampParameterValue(value);
  Parameters[index].store(value, std::memory_order_relaxed);
  Programs[program]->Parameters[index].store(value, std::memory_order_relaxed);
  UpdateEditor();
}

void APlugin::setParameter(VstInt32 index, float value) {
  if (index == kAllNotesOffIndex) {
    SendAllNotesOff();
    return;
  }
  // The program is read once, before either store: the value goes into the program that
  // was current when it was set, even while another thread switches programs.
  if (IsParameter(index)) StoreParameter(index, value, CurrentProgram());
}

float APlugin::getParameter(VstInt32 index) {
  return IsParameter(index) ? Parameters[index].load(std::memory_order_relaxed) : 0.f;
}

// Each value goes back only into the program being loaded, never into whichever program
// another thread has made current meanwhile: concurrent switches never copy one program
// into another.
void APlugin::setProgram(VstInt32 program) {
  if (program < 0 || program >= kNumPrograms) return;
  curProgram.store(program, std::memory_order_relaxed);
  const APluginProgram* source = Programs[program];
  for (int k = 0; k < kNumParams; ++k) StoreParameter(k, source->Parameters[k].load(std::memory_order_relaxed), program);
  if (!EditorClosed.load(std::memory_order_relaxed)) UpdateEditor();
}

void APlugin::setProgramName(char* name) {
  CopyName(Programs[CurrentProgram()]->Name, name);
  if (!EditorClosed.load(std::memory_order_relaxed)) UpdateEditor();
}

void APlugin::getProgramName(char* name) { CopyName(name, Programs[CurrentProgram()]->Name); }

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
