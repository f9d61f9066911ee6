// The engine's rounding rules are stated in double precision, so every build must send the
// same MIDI on the same samples and the same audio bits, whatever precision the host left
// in the x87 control word (Direct3D 9 sets 24 bits, mingw-built programs start with 64).
// Each scenario is run at the thread's own setting and at 24, 53 and 64 bits and must give
// the digest that the native Linux build gives (a change of behaviour changes it: the
// failure prints the new one).
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../engine/ParameterTable.h"
#include "HostFixture.h"
#include "TestHost.h"

namespace {

#if defined(__i386__) || defined(__x86_64__)
constexpr bool kHasX87 = true;

std::uint16_t ReadX87Control() {
  std::uint16_t word = 0;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

void WriteX87Control(std::uint16_t word) { asm volatile("fldcw %0" : : "m"(word)); }
#else
constexpr bool kHasX87 = false;
std::uint16_t ReadX87Control() { return 0; }
void WriteX87Control(std::uint16_t) {}
#endif

// The precision-control field of the x87 control word, bits 8 and 9.
enum class TPrecision : std::uint16_t { AsIs = 0xFFFF, Bits24 = 0, Bits53 = 2, Bits64 = 3 };

const char* Name(TPrecision precision) {
  switch (precision) {
    case TPrecision::Bits24:
      return "24-bit";
    case TPrecision::Bits53:
      return "53-bit";
    case TPrecision::Bits64:
      return "64-bit";
    default:
      return "the thread's own";
  }
}

// Sets the precision for the plug-in's calls only, so that the test's own arithmetic stays
// the same in every run.
class PrecisionScope {
 public:
  explicit PrecisionScope(TPrecision precision) : saved_(ReadX87Control()) {
    if (precision != TPrecision::AsIs)
      WriteX87Control(static_cast<std::uint16_t>((saved_ & ~0x300u) | (static_cast<unsigned>(precision) << 8)));
  }
  ~PrecisionScope() { WriteX87Control(saved_); }
  PrecisionScope(const PrecisionScope&) = delete;
  PrecisionScope& operator=(const PrecisionScope&) = delete;

 private:
  std::uint16_t saved_;
};

struct Setting {
  int index;
  float value;
};

struct Scenario {
  const char* name;
  double tempo;
  double rate;
  bool playing;
  bool replacing;
  std::vector<Setting> settings;
  std::uint64_t digest;  // what the native build gives
};

// Gate, velocity and swing values off the knobs' grids, so that their products and
// quotients round at every step.
std::vector<Setting> StepValues(float sync) {
  std::vector<Setting> settings = {{kSync, sync}, {kSwingOnOff, 1}};
  for (int step = 0; step < 8; ++step) {
    settings.push_back({kGateStep + step, static_cast<float>(step * 13 + 7) / 100.f});
    settings.push_back({kVelocityStep + step, static_cast<float>(step * 17 + 11) / 127.f});
    settings.push_back({kSwingStep + step, static_cast<float>((step * 29) % 100) / 100.f});
  }
  return settings;
}

std::vector<Setting> With(std::vector<Setting> settings, std::initializer_list<Setting> more) {
  settings.insert(settings.end(), more);
  return settings;
}

// Every step's gate at the knob's position 88: at 73.035 bpm, 96 kHz and Sync 0.25 the gate
// is 15952.5001 samples, a ten-thousandth above a half.
std::vector<Setting> Gates88(float sync) {
  std::vector<Setting> settings = {{kSync, sync}};
  for (int step = 0; step < 8; ++step) settings.push_back({kGateStep + step, 0.88f});
  return settings;
}

const Scenario kScenarios[] = {
    {"157.455 bpm at 44.1 kHz, running free", 157.455, 44100, false, true, StepValues(0.25f), 0x93FFA10C729668C0ull},
    {"73.035 bpm at 96 kHz, running free", 73.035, 96000, false, true, StepValues(0.125f), 0xFE91B5490FFBB7F9ull},
    {"157.455 bpm at 44.1 kHz, on the host's grid", 157.455, 44100, true, true, StepValues(0.125f), 0x9A11DB58349E4CB0ull},
    {"73.035 bpm at 96 kHz, on the host's grid", 73.035, 96000, true, true, StepValues(0.5f), 0x750A132F5583A8ull},
    {"own tempo of 0.6298 (157.45 bpm) at 44.1 kHz", 120, 44100, false, true,
     With(StepValues(0.125f), {{kSyncOnOff, 0}, {kTempo, 0.6298f}}), 0xA553067BD7379BE8ull},
    {"73.035 bpm at 96 kHz, accumulating", 73.035, 96000, false, false, StepValues(0.25f), 0x1DBC6C67810146A3ull},
    {"73.035 bpm at 96 kHz, gates next to a half", 73.035, 96000, false, true, Gates88(0.25f), 0xF0E81FAEB8BB5608ull},
};

constexpr std::int64_t kSamples = 100000;

// Inputs whose sum with the pass-through offset rounds differently in single, double and
// extended precision, between ordinary samples.
float InputSample(std::int64_t n) {
  static const float kInputs[] = {0.3f, -1e-25f, 3e-25f, 1.5e-25f, -0.7f, 1e-30f, 7.0e-26f, -2.5e-25f, 0.999f,
                                  std::numeric_limits<float>::denorm_min()};
  return kInputs[n % std::size(kInputs)];
}

struct Played {
  std::vector<testhost::Sent> midi;
  std::uint64_t digest = 0;
};

// FNV-1a over the MIDI messages and the audio bits.
class Digest {
 public:
  void Add(std::uint64_t value) {
    for (int byte = 0; byte < 8; ++byte) {
      hash_ ^= (value >> (8 * byte)) & 0xFF;
      hash_ *= 0x100000001B3ull;
    }
  }
  std::uint64_t Value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xCBF29CE484222325ull;
};

Played Play(mhost::Library& library, const Scenario& scenario, TPrecision precision) {
  auto host = std::make_unique<testhost::TestHost>();
  AEffect* effect = host->Create(library.Entry());
  if (!effect) return {};
  host->answerTime = true;
  host->time.tempo = scenario.tempo;
  host->time.sampleRate = scenario.rate;
  host->time.flags = kVstTempoValid | kVstPpqPosValid | (scenario.playing ? kVstTransportPlaying : 0);
  Digest digest;
  {
    PrecisionScope scope(precision);
    for (const Setting& s : scenario.settings) effect->setParameter(effect, s.index, s.value);
    host->Deliver({testhost::Midi(0x90, 60, 90), testhost::Midi(0x90, 64, 80), testhost::Midi(0x90, 67, 70),
                   testhost::Midi(0x90, 71, 60), testhost::Midi(0x90, 74, 50)});
  }
  for (std::int64_t n = 0; n < kSamples; ++n) {
    host->time.samplePos = static_cast<double>(n);
    host->time.ppqPos = static_cast<double>(n) * scenario.tempo / (60.0 * scenario.rate);
    for (auto& channel : host->Input) channel[0] = InputSample(n);
    host->Output[0][0] = InputSample(n + 3);
    host->Output[1][0] = 0;
    {
      PrecisionScope scope(precision);
      host->Run(1, scenario.replacing);
    }
    for (auto& channel : host->Output) digest.Add(std::bit_cast<std::uint32_t>(channel[0]));
  }
  Played run;
  run.midi = host->Midi();
  for (const testhost::Sent& m : run.midi) {
    digest.Add(static_cast<std::uint64_t>(m.sample));
    digest.Add(static_cast<std::uint64_t>(m.status << 16 | m.data1 << 8 | m.data2));
  }
  run.digest = digest.Value();
  effect->dispatcher(effect, effClose, 0, 0, nullptr, 0);
  return run;
}

// The first message where two runs part, for the failure text.
std::string FirstDifference(const Played& a, const Played& b) {
  std::ostringstream text;
  for (std::size_t i = 0; i < std::max(a.midi.size(), b.midi.size()); ++i) {
    if (i < a.midi.size() && i < b.midi.size() && a.midi[i] == b.midi[i]) continue;
    text << "message " << i << ": ";
    if (i < a.midi.size()) text << a.midi[i]; else text << "none";
    text << " instead of ";
    if (i < b.midi.size()) text << b.midi[i]; else text << "none";
    return text.str();
  }
  return "the same MIDI, other audio bits";
}

TEST(Precision, MidiAndAudioBitsDoNotDependOnTheX87Precision) {
  mhost::Library library(PluginPath());
  ASSERT_TRUE(library.Loaded()) << library.Error();
  for (const Scenario& scenario : kScenarios) {
    SCOPED_TRACE(scenario.name);
    const Played reference = Play(library, scenario, TPrecision::AsIs);
    ASSERT_FALSE(reference.midi.empty()) << "nothing played: the scenario covers too little";
    EXPECT_EQ(reference.digest, scenario.digest) << std::hex << "0x" << reference.digest
                                                 << " differs from the native build's digest";
    if (!kHasX87) continue;
    for (TPrecision precision : {TPrecision::Bits24, TPrecision::Bits53, TPrecision::Bits64}) {
      const Played run = Play(library, scenario, precision);
      EXPECT_EQ(run.digest, reference.digest) << "at " << Name(precision) << " precision, "
                                              << FirstDifference(run, reference);
    }
  }
}

}  // namespace
