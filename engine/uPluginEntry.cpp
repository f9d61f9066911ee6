// The library's one export: hosts call it with their callback to create an effect.
#include "uPlugin.h"
#include "vst/Entry.h"

VST_ENTRY_POINT(MoltrevanicMain) {
  if (!audioMaster || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0) == 0) return nullptr;
  // Creation takes all the effect's memory at once; when that runs out, the host gets no
  // effect (a plug-in that failed to load) instead of an exception through its C call.
  try {
    return (new APlugin(audioMaster))->getAeffect();
  } catch (...) {
    return nullptr;
  }
}
