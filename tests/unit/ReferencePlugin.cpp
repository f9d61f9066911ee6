// A copy of the engine's per-sample algorithm: the model for the differential test. Keep
// it as it stands; it changes only where the engine's behaviour is meant to change.
#include "ReferencePlugin.h"

#include <cfloat>
#include <cmath>

#include "DVSTExtra.h"

namespace {

constexpr VstInt32 kTimeFilter = kVstClockValid | kVstTempoValid | kVstPpqPosValid | kVstTransportPlaying;
constexpr VstInt32 kRefreshFilter = kTimeFilter | kVstBarsValid;
constexpr std::int32_t kHoldoffSamples = 10;
// Longest step the clock can serve: a step and its swing offset stay below half the
// counter's range, so "due" and "not yet due" never look alike.
constexpr double kMaxStepSamples = 1073741824.0;  // 2^30

double RoundHalfEven(double x) {
  double below = std::floor(x);
  double fraction = x - below;
  if (fraction > 0.5) return below + 1;
  if (fraction < 0.5) return below;
  return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

// Callers guarantee that the rounded value fits.
std::int32_t RoundToInt(double x) { return static_cast<std::int32_t>(RoundHalfEven(x)); }

std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// a - b read as a signed distance on the wrapping clock.
std::int32_t WrapDistance(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

bool Positive(double x) { return std::isfinite(x) && x > 0; }

// a / b when the quotient is a finite, normal-range double; false otherwise, without
// dividing (so no division by zero, overflow or underflow can be raised).
bool Quotient(double a, double b, double& result) {
  if (!std::isfinite(a) || !std::isfinite(b) || b == 0) return false;
  if (a == 0) {
    result = 0;
    return true;
  }
  int exponentA = 0, exponentB = 0;
  std::frexp(a, &exponentA);
  std::frexp(b, &exponentB);
  if (exponentA - exponentB > 1000 || exponentA - exponentB < -1000) return false;
  result = a / b;
  return true;
}

// The host's double as a float without an overflow or underflow being raised.
float ToFloat(double x) {
  if (std::isfinite(x)) {
    if (std::fabs(x) > FLT_MAX) return std::signbit(x) ? -INFINITY : INFINITY;
    if (std::fabs(x) < FLT_MIN) return std::signbit(x) ? -0.f : 0.f;
  }
  return static_cast<float>(x);
}

// samplePos / sampleRate / (60 / tempo): the host's position in beats; 0 when undefined.
double PositionInBeats(double samplePos, double sampleRate, float tempo) {
  double secondsPerBeat = 0, seconds = 0, beats = 0;
  if (Quotient(60.0, tempo, secondsPerBeat) && Quotient(samplePos, sampleRate, seconds) &&
      Quotient(seconds, secondsPerBeat, beats))
    return beats;
  return 0;
}

}  // namespace

// Step length in samples: (60 / tempo) * sample rate * Sync, or 0 when there is none that
// the clock can serve.
double TReferencePlugin::StepLength(double tempo) const {
  double sync = Parameter(2);
  double rate = HostSampleRate;
  if (!Positive(tempo) || !Positive(rate) || !Positive(sync)) return 0;
  // Bounds on the rate, formed without overflow: (60 * sync) / tempo lies between ~1e-82
  // and ~1e47 for a float tempo and a float Sync.
  double secondsPerStep = 0;
  if (!Quotient(60.0 * sync, tempo, secondsPerStep)) return 0;
  double shortest = 0, longest = 0;
  if (!Quotient(0.5, secondsPerStep, shortest) || !Quotient(kMaxStepSamples, secondsPerStep, longest)) return 0;
  if (!(rate > shortest && rate <= longest)) return 0;
  double samples = (60.0 / tempo) * rate * sync;
  return samples > 0.5 && samples <= kMaxStepSamples ? samples : 0;
}

// Swing offset of a step: a quarter of a step at the most; 0 while "Swing On/Off" is off.
std::int32_t TReferencePlugin::SwingOffset(int step) const {
  if (Parameter(5) != 1.0f) return 0;
  return RoundToInt(SamplesPerStep / 400.0 * (static_cast<double>(Parameter(74 + step)) * 100.0));
}

std::int32_t TReferencePlugin::GateLength(int step) const {
  if (Parameter(7) == 1.0f) return RoundToInt((static_cast<double>(Parameter(58 + step)) * 100.0 + 1.0) * (SamplesPerStep / 110.0));
  return RoundToInt(SamplesPerStep / 2.0);
}

// A legato step holds a row's note into the next step when the next step has the row.
bool TReferencePlugin::LegatoHolds(int step, int row) const {
  return Parameter(8) == 1.0f && Parameter(82 + step) != 0.0f && Parameter(10 + (step + 1) % 8 + 8 * row) != 0.0f;
}

void TReferencePlugin::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
  const VstTimeInfo* time = getTimeInfo(kTimeFilter);
  if (time) {
    HostTempo = ToFloat(time->tempo);
    HostSampleRate = time->sampleRate;
    SamplesPerStep = StepLength(Parameter(3) == 1.0f ? static_cast<double>(HostTempo) : static_cast<double>(Parameter(4)) * 250.0);
    PpqPos = time->ppqPos;
    BeatPos = PositionInBeats(time->samplePos, HostSampleRate, HostTempo);
    HostPlaying = 0;
    if (time->flags & kVstTransportPlaying) {
      double sync = Parameter(2);
      if (SamplesPerStep > 0 && Positive(sync)) {
        // The fraction of the current grid step that has passed at the block start.
        // Positions beyond the float range are even integers as floats: phase 0.
        double stepsPerBeat = 0;
        float phase = 0;
        if (Quotient(1.0, sync, stepsPerBeat) && std::isfinite(PpqPos) && std::fabs(PpqPos) < 1e250) {
          double position = stepsPerBeat * PpqPos;
          if (std::fabs(position) <= FLT_MAX) phase = FastFrac(ToFloat(position));
        }
        if (!(std::isgreaterequal(phase, 0.0f) && std::islessequal(phase, 1.0f))) phase = 0;
        SamplesToNextStep = SamplesPerStep - phase * SamplesPerStep;
        NextStepAt = WrapAdd(RoundToInt(SamplesToNextStep), SampleCounter);
      }
      HostPlaying = 1;
    }
  } else {
    HostPlaying = 0;
  }
  RunningFree = HostPlaying == 0;
  RunSamples(inputs, outputs, sampleFrames, false);
}

void TReferencePlugin::process(float** inputs, float** outputs, VstInt32 sampleFrames) {
  if (SamplesPerStep == 0) RefreshTiming();
  RunningFree = true;
  RunSamples(inputs, outputs, sampleFrames, true);
}

void TReferencePlugin::RefreshTiming() {
  const VstTimeInfo* time = getTimeInfo(kRefreshFilter);
  if (!time) return;
  HostTempo = ToFloat(time->tempo);
  HostSampleRate = time->sampleRate;
  PpqPos = time->ppqPos;
  HostSamplePos = time->samplePos;
  BeatPos = PositionInBeats(HostSamplePos, HostSampleRate, HostTempo);
  SamplesPerStep = StepLength(HostTempo);
}

void TReferencePlugin::RunSamples(float** inputs, float** outputs, VstInt32 sampleFrames, bool accumulate) {
  for (VstInt32 n = 0; n < sampleFrames; ++n) {
    if (PendingCount > 0) {
      CountDownInput();
      MidiInActivity.store(1, std::memory_order_relaxed);
    }
    Tick();
    for (int channel = 0; channel < 2; ++channel) {
      double sample = static_cast<double>(inputs[channel][n]) + 1e-25;
      if (accumulate) sample = static_cast<double>(outputs[channel][n]) + static_cast<double>(inputs[channel][n]) + 1e-25;
      outputs[channel][n] = static_cast<float>(sample);
    }
  }
}

void TReferencePlugin::Tick() {
  SampleCounter = WrapAdd(SampleCounter, 1);
  if (StepHoldoff > 0) --StepHoldoff;
  int current = CurrentStep.load(std::memory_order_relaxed);
  std::int32_t offset = Parameter(7) == 1.0f ? SwingOffset((current + 1) % 8) : 0;
  std::int32_t late = WrapDistance(WrapAdd(SampleCounter, offset), NextStepAt);
  // Aligned to the host's grid a step starts on its sample or not at all (the next block
  // realigns); running free, a step whose time has passed starts as soon as it may.
  bool due = RunningFree ? late >= 0 : late == 0;
  if (due && SamplesPerStep <= 0) {
    // No step length: the overdue step waits at "now", so that however long this lasts it
    // never ages into looking like a future one on the wrapping clock.
    NextStepAt = WrapAdd(SampleCounter, offset);
  } else if (due && StepHoldoff == 0) {
    StartStep();
    StepHoldoff = offset + kHoldoffSamples;
  }
  if (SampleCounter == GateEndAt) EndStep();
}

void TReferencePlugin::ReleaseRow(int row) {
  SoundingNote& sounding = Sounding[row];
  if (!sounding.On) return;
  sounding.On = false;
  MidiOutActivity.store(1, std::memory_order_relaxed);
  SendNoteOff(static_cast<std::uint8_t>(OutputChannel), sounding.Note, sounding.Velocity);
}

void TReferencePlugin::StartStep() {
  int previous = CurrentStep.load(std::memory_order_relaxed);
  int step = (previous + 1) % 8;
  double sync = Parameter(2);
  double beats = 0;
  if (HostPlaying == 1 && Positive(sync) && Quotient(BeatPos, sync, beats)) {
    double remainder = std::fmod(RoundHalfEven(beats), 8.0);
    step = static_cast<int>(remainder < 0 ? remainder + 8 : remainder);
  }
  CurrentStep.store(step, std::memory_order_relaxed);

  // Notes still sounding from before: the previous step's, when its gate has not ended,
  // keep only what legato holds; a held note stays only if this step plays it again.
  for (int row = 0; row < kRows; ++row) {
    if (!Sounding[row].On) continue;
    bool held = !StepSounding || LegatoHolds(previous, row);
    bool playedAgain = Parameter(10 + step + 8 * row) == 1.0f && HeldNotes->GetNote(row + 1) == Sounding[row].Note;
    if (!held || !playedAgain) ReleaseRow(row);
  }

  std::int32_t gate = GateLength(step);
  std::int32_t velocity = RoundToInt(static_cast<double>(Parameter(66 + step)) * 127.0);
  for (int row = 0; row < kRows; ++row) {
    std::int32_t note = HeldNotes->GetNote(row + 1);
    if (Parameter(10 + step + 8 * row) != 1.0f || note <= 0) continue;
    std::int32_t own = HeldNotes->GetVelocity(row + 1);
    MidiOutActivity.store(1, std::memory_order_relaxed);
    SendNoteOn(static_cast<std::uint8_t>(OutputChannel), static_cast<std::uint8_t>(note),
               static_cast<std::uint8_t>(Parameter(6) == 1.0f ? velocity : own));
    Sounding[row] = SoundingNote{true, static_cast<std::uint8_t>(note), static_cast<std::uint8_t>(own)};
  }
  StepSounding = true;
  GateEndAt = WrapAdd(SampleCounter, gate);
  NextStepAt = WrapAdd(WrapAdd(RoundToInt(SamplesPerStep), SampleCounter), SwingOffset((step + 7) % 8));
}

void TReferencePlugin::EndStep() {
  int step = CurrentStep.load(std::memory_order_relaxed);
  for (int row = 0; row < kRows; ++row)
    if (Sounding[row].On && !LegatoHolds(step, row)) ReleaseRow(row);
  StepSounding = false;

  // Values between the three modes round to the nearest one again at every step end.
  double inputMode = 2.0 * static_cast<double>(Parameter(0)) + 1.0;
  if (inputMode != HeldNotes->GetInputMode()) HeldNotes->SetInputMode(RoundToInt(inputMode));
  double outputOrder = 2.0 * static_cast<double>(Parameter(1)) + 1.0;
  if (outputOrder != HeldNotes->GetOutputOrder()) HeldNotes->SetOutputOrder(RoundToInt(outputOrder));
  HeldNotes->Sort();
}

// Once per sample while events wait: every pending slot counts down by one, and those that
// reach 0 are handled in ascending slot order and freed.
void TReferencePlugin::CountDownInput() {
  for (int slot = 1; slot <= kMaxPendingEvents; ++slot) {
    VstMidiEvent& record = *EventPool[slot];
    if (record.deltaFrames > 0) --record.deltaFrames;
    if (record.deltaFrames != 0) continue;
    --PendingCount;
    HandleDueEvent(record);
    record.deltaFrames = kFreeSlot;
  }
}

// A due input event, handled by its kind. Status bytes below 0x80 and system messages
// have no case and go no further.
void TReferencePlugin::HandleDueEvent(const VstMidiEvent& event) {
  auto status = static_cast<std::uint8_t>(event.midiData[0]);
  auto channel = static_cast<std::uint8_t>(status & 0x0F);
  auto data1 = static_cast<std::uint8_t>(event.midiData[1] & 0x7F);
  auto data2 = static_cast<std::uint8_t>(event.midiData[2] & 0x7F);
  switch (status & 0xF0) {
    case 0x90:
      if (data2 > 0) {
        HeldNotes->AddNote(data1, data2);  // what sounds is the sequencer's own output
        break;
      }
      [[fallthrough]];
    case 0x80:
      SendNoteOff(channel, data1, data2);
      MidiOutActivity.store(1, std::memory_order_relaxed);
      HeldNotes->RemoveNote(data1);
      break;
    case 0xA0:
      if (Parameter(1) > 0) SendPolyPressure(channel, data1, data2);
      break;
    case 0xB0:
      if (Parameter(1) > 0) SendController(channel, data1, data2);
      break;
    case 0xC0:
      if (Parameter(1) > 0) SendProgramChange(channel, data1);
      break;
    case 0xD0:
      if (Parameter(1) > 0) SendChannelPressure(channel, data1);
      break;
    case 0xE0:
      if (Parameter(1) > 0) SendPitchBend(channel, data1, data2);
      break;
    default:
      break;
  }
}
