// Parameters and programs. (Placeholder until the parameter table lands.)
#include <cstring>

#include "../editor/APluginEditor.h"
#include "uPlugin.h"

APluginProgram::APluginProgram() {
  for (auto& value : Parameters) value.store(0, std::memory_order_relaxed);
  std::strcpy(Name, "Init");
}

void APlugin::UpdateEditor() {
  if (editor) static_cast<APluginEditor*>(editor)->update();
}

void APlugin::setParameter(VstInt32 index, float value) {
  if (index < 0 || index >= kNumParams) return;
  if (value > 1)
    value = 1;
  else if (!(value >= 0))
    value = 0;
  Parameters[index].store(value, std::memory_order_relaxed);
  Programs[curProgram]->Parameters[index].store(value, std::memory_order_relaxed);
  UpdateEditor();
}

float APlugin::getParameter(VstInt32 index) {
  return index >= 0 && index < kNumParams ? Parameters[index].load(std::memory_order_relaxed) : 0.f;
}

void APlugin::setProgram(VstInt32 program) {
  if (program < 0 || program >= kNumPrograms) return;
  curProgram = program;
  for (int k = 0; k < kNumParams; ++k)
    setParameter(k, Programs[program]->Parameters[k].load(std::memory_order_relaxed));
  if (!EditorClosed.load(std::memory_order_relaxed)) UpdateEditor();
}

void APlugin::setProgramName(char* name) {
  std::strncpy(Programs[curProgram]->Name, name, kProgramNameLength);
  Programs[curProgram]->Name[kProgramNameLength] = 0;
  if (!EditorClosed.load(std::memory_order_relaxed)) UpdateEditor();
}

void APlugin::getProgramName(char* name) { std::strcpy(name, Programs[curProgram]->Name); }

bool APlugin::getProgramNameIndexed(VstInt32 /*category*/, VstInt32 index, char* text) {
  if (index < 0 || index >= kNumPrograms) return false;
  std::strcpy(text, Programs[index]->Name);
  return true;
}

void APlugin::getParameterLabel(VstInt32 /*index*/, char* label) { std::strcpy(label, "%"); }

void APlugin::getParameterDisplay(VstInt32 /*index*/, char* text) { std::strcpy(text, "undefined"); }

void APlugin::getParameterName(VstInt32 /*index*/, char* text) { std::strcpy(text, "undefined"); }
