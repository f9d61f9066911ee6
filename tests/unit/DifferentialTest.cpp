// The engine against its per-sample model (TReferencePlugin) on seeded random scenarios:
// both get the same parameter and program changes, event bursts, transport moves and
// blocks, and after every block they must agree on every message the host received (its
// bytes and order, block by block), on the audio bits and on the sequencer's state. A failure
// names the seed and the first difference; MOLTREVANIC_DIFFERENTIAL_SEED=n replays one
// scenario, MOLTREVANIC_DIFFERENTIAL_SCENARIOS=n sets how many run.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ReferencePlugin.h"
#include "TestHost.h"
#include "uPlugin.h"

namespace {

// Drives two plug-ins through the same calls and stops at the first place where they part. A
// TScenario draws each choice once from its seeded generator and then applies it to both sides.
// Run alternates BetweenBlocks, which changes parameters, transport and pending events, with
// ProcessBlock, which renders one block on each side and ends in Compare. The order of the random
// draws is part of what a seed means: one draw more or less changes the rest of that scenario.
constexpr int kBlocksPerScenario = 100;
constexpr int kMaxBlock = 4096;

// A host that changes a parameter from inside its callback, as some do while a message
// arrives: the engine must read parameters where it uses them, also within a block.
struct TReentrantChange {
  // The change is made during the first message after this many have arrived: with 3 it happens
  // inside the fourth message's callback.
  int AtMessage;
  VstInt32 Index;
  float Value;
};

// One effect under test and its host.
struct TSide {
  // Declared before Plugin, so the host still exists while the effect is destroyed.
  testhost::TestHost Host;
  std::unique_ptr<APlugin> Plugin;
  int Messages = 0;
  std::size_t NextChange = 0;

  // The callback keeps this and a reference to changes: the object must stay where it was built,
  // and the list must outlive it.
  TSide(std::unique_ptr<APlugin> plugin, const std::vector<TReentrantChange>& changes) : Plugin(std::move(plugin)) {
    Host.Attach(Plugin->getAeffect());
    Host.onMidi = [this, &changes](const testhost::Sent&) {
      ++Messages;
      while (NextChange < changes.size() && changes[NextChange].AtMessage < Messages) {
        // Counted as done before setParameter runs, so if the change itself makes the effect send
        // a message, the nested callback goes on with the next change and does not repeat this
        // one.
        const TReentrantChange& change = changes[NextChange++];
        Plugin->setParameter(change.Index, change.Value);
      }
    };
  }
};

// The sequencer's and the queue's state at a block end, as numbers, and their names.
std::vector<std::int64_t> State(const APlugin& p) {
  // The order here is the order StateName decodes: twelve single numbers, two per note position,
  // one per sounding row, two per event slot. A number added here needs its name there.
  std::vector<std::int64_t> state = {p.CurrentStep.load(), p.MidiInActivity.load(), p.MidiOutActivity.load(),
                                     p.SampleCounter,      p.StepHoldoff,           p.GateEndAt,
                                     p.NextStepAt,         p.PendingCount,          p.StepSounding,
                                     p.HeldNotes->GetCount(), p.HeldNotes->GetInputMode(), p.HeldNotes->GetOutputOrder()};
  for (int i = 1; i <= TNoteBuffer::kCapacity; ++i) {
    // Packs a pair into one readable number: note 60 with velocity 90 becomes 60090.
    state.push_back(p.HeldNotes->HeldAt(i).Note * 1000 + p.HeldNotes->HeldAt(i).Velocity);
    state.push_back(p.HeldNotes->GetNote(i) * 1000 + p.HeldNotes->GetVelocity(i));
  }
  // A sounding note 60 with velocity 90 reads 1060090, a row that is off has no leading million.
  for (const APlugin::SoundingNote& s : p.Sounding) state.push_back(s.On * 1000000 + s.Note * 1000 + s.Velocity);
  // Slots count from 1, and free ones are compared too, so even the bytes left in them have to
  // agree.
  for (int slot = 1; slot <= kMaxPendingEvents; ++slot) {
    const VstMidiEvent& e = *p.EventPool[slot];
    std::uint32_t bytes = 0;
    std::memcpy(&bytes, e.midiData, sizeof bytes);
    state.push_back(e.deltaFrames);
    state.push_back(bytes);
  }
  return state;
}

// Turns an index into State's list back into a name by taking off one section's length after the
// other. Index 12 is the first past the single numbers and gives held note 1, index 13 gives
// playing note 1.
std::string StateName(std::size_t k) {
  static const char* const kNames[] = {"CurrentStep",  "MidiInActivity",  "MidiOutActivity", "SampleCounter",
                                       "StepHoldoff",  "GateEndAt",       "NextStepAt",      "PendingCount",
                                       "StepSounding", "held note count", "input mode",      "output order"};
  constexpr std::size_t kSingle = std::size(kNames), kNotes = 2 * TNoteBuffer::kCapacity;
  if (k < kSingle) return kNames[k];
  k -= kSingle;
  if (k < kNotes) return (k % 2 ? "playing note " : "held note ") + std::to_string(k / 2 + 1) + " (note * 1000 + velocity)";
  k -= kNotes;
  if (k < APlugin::kRows) return "sounding row " + std::to_string(k);
  k -= APlugin::kRows;
  return "input slot " + std::to_string(k / 2 + 1) + (k % 2 ? " bytes" : " countdown");
}

class TScenario {
 public:
  // The initializers already draw from random_, so they depend on the order in which the members
  // are declared.
  explicit TScenario(unsigned seed)
      : seed_(seed),
        random_(seed),
        changes_(MakeReentrantChanges()),
        engine_(std::make_unique<APlugin>(testhost::TestHost::Callback), changes_),
        model_(std::make_unique<TReferencePlugin>(testhost::TestHost::Callback), changes_) {
    time_.tempo = Pick<double>({120, 180, 97.3, 250});
    time_.sampleRate = Pick<double>({44100, 48000, 96000});
    time_.flags = Chance(0.5) ? kVstTransportPlaying : 0;
    SetUpBusySequencer();
    // Has to follow SetUpBusySequencer, whose NextStepAt it overwrites.
    if (Chance(0.3)) NearTheClockWrap();
  }

  // Runs the blocks; answers the first difference, or an empty text.
  std::string Run() {
    for (int block = 0; block < kBlocksPerScenario; ++block) {
      BetweenBlocks();
      std::string difference = ProcessBlock();
      if (!difference.empty()) {
        std::ostringstream out;
        out << "seed " << seed_ << ", block " << block << ": " << difference << "\n  before it:" << log_;
        return out.str();
      }
      // Emptied after each block that agreed, so a report lists only what happened since the last
      // agreement.
      log_.clear();
    }
    return {};
  }

 private:
  // A value listed twice is twice as likely. The list must not be empty, or size() - 1 wraps
  // around.
  template <typename T>
  T Pick(std::initializer_list<T> values) {
    std::uniform_int_distribution<std::size_t> which(0, values.size() - 1);
    return values.begin()[which(random_)];
  }
  bool Chance(double p) { return std::bernoulli_distribution(p)(random_); }
  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  float UniformFloat() { return std::uniform_real_distribution<float>(0.f, 1.f)(random_); }

  // f runs twice, engine first. Draw random values before the call and capture them: a draw inside
  // f would give the two sides different values.
  template <typename F>
  void OnBoth(F f) {
    f(*engine_.Plugin);
    f(*model_.Plugin);
  }

  void Log(const std::string& text) { log_ += "\n    " + text; }

  // About three scenarios in ten get changes. Each step of at is at least 1, so the list is in
  // rising order, which the callback in TSide relies on when it looks only at the next entry.
  std::vector<TReentrantChange> MakeReentrantChanges() {
    std::vector<TReentrantChange> changes;
    if (!Chance(0.3)) return changes;
    int at = 0;
    for (int i = 0; i < 40; ++i) {
      at += Uniform(1, 30);
      // Braces evaluate their entries from left to right, so the parameter is drawn before the
      // value with any compiler; the arguments of an ordinary call have no such fixed order.
      changes.push_back({at, PickParameter(), PickValue()});
    }
    return changes;
  }

  // Short steps, the first one soon, notes held, swing, gates and legato at random: a
  // sequencer with something to do in most blocks.
  void SetUpBusySequencer() {
    // Collected in a list first, so that both sides receive identical settings in the same order.
    std::vector<std::pair<VstInt32, float>> settings = {{kSync, Pick<float>({0.25f, 0.125f, 0.0625f, 0.03f, 0.01f})},
                                                        {kSwingOnOff, Chance(0.7) ? 1.f : 0.f},
                                                        {kGateOnOff, Chance(0.7) ? 1.f : 0.f},
                                                        {kLegatoOnOff, Chance(0.5) ? 1.f : 0.f},
                                                        {kVelocityOnOff, Chance(0.5) ? 1.f : 0.f}};
    for (int step = 0; step < 8; ++step) {
      settings.push_back({kSwingStep + step, UniformFloat()});
      settings.push_back({kGateStep + step, UniformFloat()});
      settings.push_back({kLegatoStep + step, Chance(0.3) ? 1.f : 0.f});
      // Eight steps to a row: step 3 of row 2 is kNoteMatrix + 19.
      for (int row = 0; row < APlugin::kRows; ++row) settings.push_back({kNoteMatrix + step + 8 * row, Chance(0.5) ? 1.f : 0.f});
    }
    std::int32_t next = Uniform(1, 3000);
    OnBoth([&](APlugin& p) {
      for (auto [index, value] : settings) p.setParameter(index, value);
      p.NextStepAt = next;
      // Six notes two semitones apart, 48 to 58, with velocities 90 to 95, so that a mixed-up note
      // shows in its velocity too.
      for (int i = 0; i < 6; ++i) p.HeldNotes->AddNote(48 + 2 * i, 90 + i);
    });
  }

  // The 32-bit clock a few blocks from wrapping, with steps and gates due around it.
  void NearTheClockWrap() {
    std::int32_t counter = std::numeric_limits<std::int32_t>::max() - Uniform(0, 20000);
    // Added as unsigned because signed overflow is undefined. A clock 100 below the maximum plus
    // 300 wraps to -2147483449, so the due time is a smaller number than the clock although it
    // lies ahead.
    std::int32_t next = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + static_cast<std::uint32_t>(Uniform(1, 30000)));
    std::int32_t gate = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + static_cast<std::uint32_t>(Uniform(1, 30000)));
    OnBoth([&](APlugin& p) {
      p.SampleCounter = counter;
      p.NextStepAt = next;
      p.GateEndAt = gate;
    });
    Log("clock at " + std::to_string(counter) + ", next step at " + std::to_string(next));
  }

  // The ranges rely on the parameter groups following one another: note matrix, gate, velocity,
  // swing, legato, up to kNumParams. Cases 8 and 9 reach the default, so a fifth of the picks go
  // to the settings listed there. -1 and kNumParams test indices just outside the range.
  VstInt32 PickParameter() {
    switch (Uniform(0, 9)) {
      case 0:
        return Pick<VstInt32>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
      case 1:
        return Pick<VstInt32>({kAllNotesOffIndex, -1, kNumParams});
      case 2:
      case 3:
        return Uniform(kNoteMatrix, kGateStep - 1);
      case 4:
        return Uniform(kGateStep, kVelocityStep - 1);
      case 5:
        return Uniform(kVelocityStep, kSwingStep - 1);
      case 6:
        return Uniform(kSwingStep, kLegatoStep - 1);
      case 7:
        return Uniform(kLegatoStep, kNumParams - 1);
      default:
        return Pick<VstInt32>({kSync, kSwingOnOff, kGateOnOff, kLegatoOnOff, kTempo, kSyncOnOff});
    }
  }

  float PickValue() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    if (Chance(0.3)) return UniformFloat();
    // Includes values below 0 and above 1, NaN and the smallest denormal: whatever the engine
    // makes of them, the model must make the same.
    return Pick<float>({0, 1, 1, 0.5f, 0.25f, 0.75f, 0.125f, 0.0625f, 0.01f, 0.002f, 1e-4f, 0.7f, 0.999f, -0.5f, 2, nan,
                        std::numeric_limits<float>::denorm_min()});
  }

  void BetweenBlocks() {
    if (Chance(0.25))
      for (int i = Uniform(1, 4); i > 0; --i) {
        VstInt32 index = PickParameter();
        float value = PickValue();
        OnBoth([&](APlugin& p) { p.setParameter(index, value); });
        Log("setParameter(" + std::to_string(index) + ", " + std::to_string(value) + ")");
      }
    if (Chance(0.03)) {
      // Both ends reach one past the programs, to -1 and kNumPrograms.
      VstInt32 program = Uniform(-1, kNumPrograms);
      OnBoth([&](APlugin& p) { p.setProgram(program); });
      Log("setProgram(" + std::to_string(program) + ")");
    }
    if (Chance(0.05)) {
      // Back to a step length after the degenerate ones, so that scenarios do not fall silent.
      float sync = Pick<float>({0.125f, 0.03f});
      OnBoth([&](APlugin& p) {
        p.setParameter(kSync, sync);
        p.setParameter(kSyncOnOff, 1);
      });
      // MoveTransport may have left a tempo or sample rate of zero or less, or no time information
      // at all, so these are set back together with the parameters.
      time_.tempo = 180;
      time_.sampleRate = 48000;
      answerTime_ = true;
      Log("Sync " + std::to_string(sync) + " at 180 bpm, 48 kHz");
    }
    if (Chance(0.12)) MoveTransport();
    if (Chance(0.25)) DeliverEvents();
    // A flag still set on both sides would hide that one of them failed to set it again.
    if (Chance(0.2)) {
      OnBoth([](APlugin& p) {
        p.MidiInActivity.store(0);
        p.MidiOutActivity.store(0);
      });
      Log("activity flags cleared");
    }
  }

  // Changes only the scenario's own time_ and answerTime_; both hosts get them at the start of the
  // next ProcessBlock.
  void MoveTransport() {
    switch (Uniform(0, 5)) {
      case 0:
        time_.flags ^= kVstTransportPlaying;
        Log(time_.flags & kVstTransportPlaying ? "transport plays" : "transport stops");
        break;
      case 1: {
        // A jump: sometimes onto a grid point of the current Sync, sometimes anywhere.
        double beats = Chance(0.5) ? Uniform(-64, 512) * 0.125 : (UniformFloat() - 0.2) * 1000.0;
        time_.ppqPos = beats;
        // Usually the sample position that matches the beat: beat 8 at 120 bpm and 48 kHz is
        // sample 192000. In about one jump of five the two positions are unrelated.
        time_.samplePos = Chance(0.8) ? beats * 60.0 / time_.tempo * time_.sampleRate : UniformFloat() * 1e7;
        Log("transport jumps to beat " + std::to_string(beats));
        break;
      }
      case 2:
        // Zero, negative, infinite and NaN tempos are meant to be here: both sides must answer
        // them alike.
        time_.tempo = Pick<double>({120, 180, 250, 60, 33.3, 1000, 1e5, 0, 1e-3, -120, 97.3 + UniformFloat(),
                                    std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()});
        Log("tempo " + std::to_string(time_.tempo));
        break;
      case 3:
        time_.sampleRate = Pick<double>({44100, 48000, 96000, 22050, 8000, 0, 1e6, -1, 192000});
        Log("sample rate " + std::to_string(time_.sampleRate));
        break;
      case 4:
        answerTime_ = !answerTime_;
        Log(answerTime_ ? "time information answered" : "no time information");
        break;
      default:
        time_.samplePos = Pick<double>({0, 1e12, -1e6, 3.5});
        time_.ppqPos = Pick<double>({0, 0.5, -1, 1e9, 1e300});
        Log("position " + std::to_string(time_.samplePos) + ", beat " + std::to_string(time_.ppqPos));
        break;
    }
  }

  // Offsets may lie far beyond the block that follows, so events stay pending over several blocks.
  // The fixed values around 512 and 4096 test the edges of common block sizes.
  VstInt32 PickOffset() {
    switch (Uniform(0, 11)) {
      case 0:
        return 0;
      case 1:
        return 1;
      case 2:
        return Uniform(2, 8);
      case 3:
      case 4:
        return Uniform(0, 600);
      case 5:
        return Uniform(0, 5000);
      case 6:
        return Uniform(0, 100000);
      case 7:
        return Pick<VstInt32>({511, 512, 513, 4095, 4096, 4097});
      case 8:
        // Events that stay pending for the rest of the scenario, now and then.
        if (Chance(0.2)) return Pick<VstInt32>({10000000, std::numeric_limits<VstInt32>::max()});
        return Uniform(0, 20000);
      case 9:
        return Pick<VstInt32>({-1, kFreeSlot, std::numeric_limits<VstInt32>::min()});
      default:
        return Uniform(0, 64);
    }
  }

  VstMidiEvent PickEvent() {
    // Zeroed first, because State also compares the fourth data byte, which is not set below.
    VstMidiEvent e{};
    e.type = Chance(0.03) ? kVstSysExType : kVstMidiType;
    e.byteSize = sizeof e;
    e.deltaFrames = PickOffset();
    int kind = Pick<int>({0x90, 0x90, 0x90, 0x80, 0x80, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF8, 0xF0, 0x3C});
    // Only channel messages, 0x80 to 0xEF, get a random channel, so 0x90 may become 0x95. System
    // messages and 0x3C, which is no status byte at all, stay as they are.
    int status = kind < 0xF0 && kind >= 0x80 ? kind + Uniform(0, 15) : kind;
    int note = Chance(0.9) ? 48 + Uniform(0, 11) : Uniform(0, 255);
    // 0 turns a note-on into a note-off by the MIDI convention; 0x80 is outside the seven bits of
    // a data byte, and its low seven bits are 0.
    int velocity = Chance(0.1) ? Pick<int>({0, 0x80}) : Uniform(1, 127);
    e.midiData[0] = static_cast<char>(status);
    e.midiData[1] = static_cast<char>(note);
    e.midiData[2] = static_cast<char>(velocity);
    return e;
  }

  void DeliverEvents() {
    int count = Pick<int>({1, 1, 2, 3, 6, 12, 40, 120, 250, 300});
    std::vector<VstMidiEvent> events;
    for (int i = 0; i < count; ++i) events.push_back(PickEvent());
    std::vector<VstEvent*> entries;
    // In a loop of its own, after events has its full length: growing the vector could move the
    // events that the entries point to. About one entry in a hundred is null.
    for (VstMidiEvent& e : events) entries.push_back(Chance(0.01) ? nullptr : testhost::Entry(e));
    testhost::EventList list(entries);
    OnBoth([&](APlugin& p) { p.processEvents(list.List()); });
    Log(std::to_string(count) + " events, first offset " + std::to_string(events[0].deltaFrames));
  }

  // Of forty draws, about two give an empty block, four a tiny one, one the full kMaxBlock, three
  // a long one and the rest 5 to 600 frames. ProcessBlock copies this many samples into the hosts'
  // buffers, so the result must not exceed their size.
  int PickBlockSize() {
    switch (Uniform(0, 39)) {
      case 0:
      case 1:
        return 0;
      case 2:
      case 3:
      case 4:
      case 5:
        return Uniform(1, 4);
      case 6:
        return kMaxBlock;
      case 7:
      case 8:
      case 9:
        return Uniform(600, kMaxBlock);
      default:
        return Chance(0.5) ? Uniform(5, 64) : Uniform(65, 600);
    }
  }

  // Mostly noise from a cheap generator of the scenario's own; now and then a value that
  // arithmetic treats specially.
  float PickSample() {
    noise_ = noise_ * 6364136223846793005ull + 1442695040888963407ull;
    // The top 24 bits give 0 to 16777215, which the division maps to -1 up to just below 1:
    // 12582912 becomes 0.5. One value in 64 is replaced by a special one, drawn from random_.
    auto bits = static_cast<std::uint32_t>(noise_ >> 40);
    if (bits % 64 != 0) return static_cast<float>(bits) / 8388608.f - 1.f;
    return Pick<float>({0.f, -0.f, std::numeric_limits<float>::denorm_min(), -1e-30f, 1e30f, 3.4e38f,
                        std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()});
  }

  // Draws the block once, renders it on both sides from identical buffers, moves the time on and
  // returns Compare's answer.
  std::string ProcessBlock() {
    int frames = PickBlockSize();
    bool replacing = Chance(0.85);
    // In-place processing, as many hosts do it, on some blocks.
    bool inPlace = Chance(0.2);
    auto size = static_cast<std::size_t>(frames);
    std::vector<float> input[2], output[2];
    for (int c = 0; c < 2; ++c) {
      input[c].resize(size);
      output[c].resize(size);
      for (float& sample : input[c]) sample = PickSample();
      // The output starts with noise, not silence, so that adding to it and replacing it give
      // different results, and a sample left unwritten can be seen.
      for (float& sample : output[c]) sample = inPlace ? 0.f : PickSample();
    }
    for (TSide* side : {&engine_, &model_}) {
      testhost::TestHost& host = side->Host;
      host.Clear();
      host.answerTime = answerTime_;
      host.time = time_;
      for (int c = 0; c < 2; ++c) {
        // Each side gets its own copy, since processing in place overwrites the input.
        std::copy(input[c].begin(), input[c].end(), host.Input[c].begin());
        std::copy(inPlace ? input[c].begin() : output[c].begin(), inPlace ? input[c].end() : output[c].end(),
                  host.Output[c].begin());
      }
      float* inputs[2] = {host.Input[0].data(), host.Input[1].data()};
      float* outputs[2] = {host.Output[0].data(), host.Output[1].data()};
      // In place, the effect reads and writes the same buffers, which were filled with the input
      // above.
      float** source = inPlace ? outputs : inputs;
      AEffect* effect = host.Effect();
      (replacing ? effect->processReplacing : effect->process)(effect, source, outputs, frames);
      host.sample += frames;
    }
    Log(std::string(replacing ? "processReplacing " : "process ") + std::to_string(frames) + (inPlace ? " in place" : ""));
    // Moved on only after both sides have run, so they saw the same time. 480 frames at 120 bpm
    // and 48 kHz add 0.02 beats; without a positive sample rate the beat stands still.
    if (time_.flags & kVstTransportPlaying) {
      time_.samplePos += frames;
      if (time_.sampleRate > 0) time_.ppqPos += frames * time_.tempo / (60.0 * time_.sampleRate);
    }
    return Compare(frames);
  }

  // Looks at messages first, then audio, then state, and returns at the first difference; an empty
  // text means that the block agreed.
  std::string Compare(int frames) const {
    std::ostringstream out;
    std::vector<testhost::Sent> a = engine_.Host.Midi(), b = model_.Host.Midi();
    // Runs to the longer list, so a message that only one side sent is a difference, with the
    // other side shown as none.
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
      if (i < a.size() && i < b.size() && a[i] == b[i]) continue;
      out << "message " << i << " of the block differs: engine ";
      if (i < a.size()) out << a[i]; else out << "none";
      out << ", model ";
      if (i < b.size()) out << b[i]; else out << "none";
      return out.str();
    }
    for (int c = 0; c < 2; ++c)
      for (int n = 0; n < frames; ++n) {
        float x = engine_.Host.Output[c][static_cast<std::size_t>(n)], y = model_.Host.Output[c][static_cast<std::size_t>(n)];
        // Compared as bits: 0 and -0 differ, while a NaN equals a NaN with the same bits, which a
        // float comparison would always report as different.
        if (std::bit_cast<std::uint32_t>(x) != std::bit_cast<std::uint32_t>(y)) {
          out << "audio channel " << c << " sample " << n << ": engine " << x << ", model " << y;
          return out.str();
        }
      }
    auto engineState = State(*engine_.Plugin), modelState = State(*model_.Plugin);
    for (std::size_t k = 0; k < engineState.size(); ++k)
      if (engineState[k] != modelState[k]) {
        out << StateName(k) << " at the block end: engine " << engineState[k] << ", model " << modelState[k];
        return out.str();
      }
    return {};
  }

  unsigned seed_;
  std::mt19937 random_;
  // Starts at the same value for every seed; scenarios differ in how they cut the noise into
  // blocks.
  std::uint64_t noise_ = 1;
  // Must stay between random_, from which it is drawn, and the two sides, whose callbacks keep a
  // reference to it.
  std::vector<TReentrantChange> changes_;
  TSide engine_, model_;
  // The one master copy of the transport, handed to both hosts before each block.
  VstTimeInfo time_{};
  bool answerTime_ = true;
  std::string log_;
};

// An unset or empty variable gives the fallback; text that does not begin with a number gives 0.
int EnvironmentNumber(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::atoi(text) : fallback;
}

TEST(Differential, TheEngineMatchesThePerSampleModelOnRandomScenarios) {
  int only = EnvironmentNumber("MOLTREVANIC_DIFFERENTIAL_SEED", -1);
  int scenarios = EnvironmentNumber("MOLTREVANIC_DIFFERENTIAL_SCENARIOS", 200);
  // With the seed set to 7 the loop runs from 7 to 7; without it, from 1 to the number of
  // scenarios. The assertion ends the test at the first seed that fails.
  for (int seed = only >= 0 ? only : 1; seed <= (only >= 0 ? only : scenarios); ++seed) {
    std::string difference = TScenario(static_cast<unsigned>(seed)).Run();
    ASSERT_TRUE(difference.empty()) << difference;
  }
}

}  // namespace
