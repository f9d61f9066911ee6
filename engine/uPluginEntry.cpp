// The library's one export: hosts call it with their callback to create an effect.
#include <new>

#include "uPlugin.h"
#include "vst/Entry.h"

VST_ENTRY_POINT(MoltrevanicMain) {
  if (!audioMaster || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0) == 0) return nullptr;
  APlugin* effect = new (std::nothrow) APlugin(audioMaster);
  return effect ? effect->getAeffect() : nullptr;
}
