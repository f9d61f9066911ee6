#include "AudioEffect.h"

#include <cmath>
#include <cstdint>

#include "AEffEditor.h"

namespace {

AudioEffect* ObjectOf(AEffect* e) { return static_cast<AudioEffect*>(e->object); }

// The opcodes of both bases that read or fill a buffer of the host's; a host that passes
// none gets 0 and the operation is not called.
constexpr VstInt32 kBufferOpcodes[] = {
    effSetProgramName,     effGetProgramName,     effGetParamLabel,         effGetParamDisplay,
    effGetParamName,       effEditGetRect,        effGetChunk,              effString2Parameter,
    effGetProgramNameIndexed, effGetInputProperties, effGetOutputProperties, effGetEffectName,
    effGetVendorString,    effGetProductString,   effCanDo,
};

bool NeedsBuffer(VstInt32 opcode) {
  for (VstInt32 buffered : kBufferOpcodes)
    if (opcode == buffered) return true;
  return false;
}

VstIntPtr VSTCALLBACK DispatchEffect(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                     void* ptr, float opt) {
  if (!ptr && NeedsBuffer(opcode)) return 0;
  AudioEffect* effect = ObjectOf(e);
  VstIntPtr answer = effect->dispatcher(opcode, index, value, ptr, opt);
  if (opcode == effClose) {
    delete effect;
    return 1;
  }
  return answer;
}

void VSTCALLBACK ProcessEffect(AEffect* e, float** inputs, float** outputs, VstInt32 frames) {
  ObjectOf(e)->process(inputs, outputs, frames);
}

void VSTCALLBACK ProcessReplacingEffect(AEffect* e, float** inputs, float** outputs, VstInt32 frames) {
  ObjectOf(e)->processReplacing(inputs, outputs, frames);
}

void VSTCALLBACK SetParameterEffect(AEffect* e, VstInt32 index, float value) {
  ObjectOf(e)->setParameter(index, value);
}

float VSTCALLBACK GetParameterEffect(AEffect* e, VstInt32 index) { return ObjectOf(e)->getParameter(index); }

}  // namespace

// cEffect starts zeroed, so no flag is set here: a subclass must call canProcessReplacing() to
// announce that path although its pointer is already filled. One input, two outputs and the ID are
// defaults that the setters can replace.
AudioEffect::AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : audioMaster(audioMaster), numPrograms(numPrograms), numParams(numParams) {
  cEffect.magic = kEffectMagic;
  cEffect.dispatcher = DispatchEffect;
  cEffect.process = ProcessEffect;
  cEffect.setParameter = SetParameterEffect;
  cEffect.getParameter = GetParameterEffect;
  cEffect.processReplacing = ProcessReplacingEffect;
  cEffect.numPrograms = numPrograms;
  cEffect.numParams = numParams;
  cEffect.numInputs = 1;
  cEffect.numOutputs = 2;
  cEffect.ioRatio = 1.f;
  // The free functions above find the object through this pointer.
  cEffect.object = this;
  cEffect.uniqueID = FourCharCode('N', 'o', 'E', 'f');
  cEffect.version = 1;
}

// The effect owns its editor; deleting a null one does nothing.
AudioEffect::~AudioEffect() { delete editor; }

void AudioEffect::setFlag(VstInt32 flag, bool state) {
  if (state)
    cEffect.flags |= flag;
  else
    cEffect.flags &= ~flag;
}

void AudioEffect::setEditor(AEffEditor* newEditor) {
  editor = newEditor;
  setFlag(effFlagsHasEditor, newEditor != nullptr);
}

VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  return audioMaster ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

// The effect takes the value before the host hears of it, so a host that reads the parameter back
// during the callback sees the new value. The value travels in opt, not in value.
void AudioEffect::setParameterAutomated(VstInt32 index, float value) {
  setParameter(index, value);
  callHost(audioMasterAutomate, index, 0, nullptr, value);
}

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  switch (opcode) {
    case effOpen:
      open();
      return 0;
    case effClose:
      close();
      return 0;
    case effSetProgram:
      if (value >= INT32_MIN && value < numPrograms) setProgram(static_cast<VstInt32>(value));
      return 0;
    case effGetProgram:
      return getProgram();
    case effSetProgramName:
      setProgramName(static_cast<char*>(ptr));
      return 0;
    case effGetProgramName:
      getProgramName(static_cast<char*>(ptr));
      return 0;
    case effGetParamLabel:
      getParameterLabel(index, static_cast<char*>(ptr));
      return 0;
    case effGetParamDisplay:
      getParameterDisplay(index, static_cast<char*>(ptr));
      return 0;
    case effGetParamName:
      getParameterName(index, static_cast<char*>(ptr));
      return 0;
    case effGetVu: {
      double level = static_cast<double>(getVu()) * 32767.0;
      if (!(level >= -2147483648.0 && level <= 2147483647.0)) return 0;
      return static_cast<VstIntPtr>(std::nearbyint(level));
    }
    case effSetSampleRate:
      setSampleRate(opt);
      return 0;
    case effSetBlockSize:
      setBlockSize(static_cast<VstInt32>(value));
      return 0;
    case effMainsChanged:
      if (value == 0)
        suspend();
      else
        resume();
      return 0;
    case effEditGetRect:
      return editor && editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case effEditOpen:
      return editor && editor->open(ptr) ? 1 : 0;
    case effEditClose:
      if (editor) editor->close();
      return 0;
    case effEditIdle:
      if (editor) editor->idle();
      return 0;
    case effIdentify:
      return FourCharCode('N', 'v', 'E', 'f');
    case effGetChunk:
      return getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk:
      return setChunk(ptr, static_cast<VstInt32>(value), index != 0);
    default:
      return 0;
  }
}
