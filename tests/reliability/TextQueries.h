// The host's text queries and the most each may write with its zero: what hosts give
// (the interface's text limits: 8 characters for labels and display texts, 24 for program
// names, 32 for the effect name, 64 for vendor and product), and the effect's own longest
// texts where they are longer: its longest parameter name, 25 characters, and for an index
// outside the table "undefined" and "par-2147483648".
#pragma once

#include <cstddef>
#include <string>

#include "GuardedBuffer.h"
#include "PluginHost.h"
#include "uPlugin.h"

namespace reliability {

struct TextQuery {
  const char* what;
  VstInt32 opcode;
  bool indexed;          // takes a parameter or program index
  VstInt32 tableSize;    // the indices the effect has
  std::size_t inTable;   // the limit for such an index (or for a query without one)
  std::size_t outside;   // for any other index; 0: nothing may be written
};

constexpr TextQuery kTextQueries[] = {
    {"parameter name", effGetParamName, true, kNumParams, 25 + 1, 14 + 1},
    {"parameter display", effGetParamDisplay, true, kNumParams, 8 + 1, 9 + 1},
    {"parameter label", effGetParamLabel, true, kNumParams, 8 + 1, 8 + 1},
    {"program name", effGetProgramName, false, 0, kVstMaxProgNameLen + 1, 0},
    {"indexed program name", effGetProgramNameIndexed, true, kNumPrograms, kVstMaxProgNameLen + 1, 0},
    {"effect name", effGetEffectName, false, 0, 32, 0},
    {"vendor", effGetVendorString, false, 0, 64, 0},
    {"product", effGetProductString, false, 0, 64, 0},
};

// Asks into a buffer of exactly the limit that ends at the guard page (a page where
// nothing may be written), and checks that the text ends within it and nothing before it
// changed.
std::string CheckTextQuery(mhost::Host& host, const TextQuery& query, VstInt32 index, GuardedBuffer& fenced);

}  // namespace reliability
