// The phrase that the host plays: a C major chord held for two bars at 120 beats per minute
// on the host's transport, then released for half a second.
#pragma once

#include <cstdint>
#include <vector>

#include "PluginHost.h"

namespace mhost {

struct DemoPhrase {
  static constexpr double kRate = 44100;
  static constexpr double kTempo = 120;
  static constexpr std::int64_t kHeldSamples = static_cast<std::int64_t>(8 * 60 / kTempo * kRate);
  static constexpr std::int64_t kReleasedSamples = static_cast<std::int64_t>(kRate / 2);
  static constexpr const char* kDescription = "C4 E4 G4 C5 held for two bars at 120 bpm, 44.1 kHz";

  static std::vector<VstMidiEvent> ChordOn() {
    return {Host::Midi(0x90, 60, 100), Host::Midi(0x90, 64, 90), Host::Midi(0x90, 67, 80), Host::Midi(0x90, 72, 70)};
  }
  static std::vector<VstMidiEvent> ChordOff() {
    return {Host::Midi(0x80, 60, 0), Host::Midi(0x80, 64, 0), Host::Midi(0x80, 67, 0), Host::Midi(0x80, 72, 0)};
  }
};

}  // namespace mhost
