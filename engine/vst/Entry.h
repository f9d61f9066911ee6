// Declares the plug-in's entry point under the exported name "main". C++ reserves that
// name for the program, so the function has another one in the source: on ELF targets an
// assembler label renames it; on Windows the module-definition file exports it as main.
#pragma once

#include "vst2.h"

#if defined(_WIN32)
#define VST_ENTRY_POINT(function) extern "C" AEffect* VSTCALLBACK function(audioMasterCallback audioMaster)
#else
#define VST_ENTRY_POINT(function)                                                          \
  extern "C" __attribute__((visibility("default"))) AEffect* function(audioMasterCallback) \
      __asm__("main");                                                                     \
  extern "C" AEffect* function(audioMasterCallback audioMaster)
#endif
