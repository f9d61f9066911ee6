// Audio processing and the eight-step sequencer. Everything here runs on the audio thread.
//
// The clock is a 32-bit sample counter that wraps; every sample time is added and compared
// modulo 2^32. Parameters are read where they are used, so a change from another thread
// takes effect at its next read. Rounding to an integer is to the nearest, halves to even,
// done explicitly so that it does not depend on the thread's rounding mode.
//
// Degenerate timing (tempo, sample rate or Sync of 0, values whose step would not fit the
// clock) is caught before any division or conversion could trap or overflow: the step
// length is then 0, which means "none", and no step starts while it lasts. Values that may
// be NaN are tested for finiteness before any ordered comparison, which would signal.
#include <cfloat>
#include <cmath>

#include "DVSTExtra.h"
#include "uPlugin.h"

namespace {

constexpr VstInt32 kTimeFilter = kVstClockValid | kVstTempoValid | kVstPpqPosValid | kVstTransportPlaying;
constexpr VstInt32 kRefreshFilter = kTimeFilter | kVstBarsValid;
// After a step starts, no other may start for its start offset plus this many samples. On
// the host's grid a step starts 1 + its offset samples before its grid point, and until the
// point has passed every block realigns to that same point; the start test, now with the
// next step's offset, would meet it again. The hold-off outlasts the start offset, with 10
// samples to spare, so a grid point starts one step only.
constexpr std::int32_t kHoldoffSamples = 10;
// Longest step the clock can serve: a step and its swing offset stay below half the
// counter's range, so "due" and "not yet due" never look alike.
constexpr double kMaxStepSamples = 1073741824.0;  // 2^30

// What a knob position is divided by, from the parameter table: the engine multiplies back.
const double kTempoScale = ParameterScale(kTempo);  // beats per minute at 1.0
const double kGateScale = ParameterScale(kGateStep);
const double kVelocityScale = ParameterScale(kVelocityStep);
const double kSwingScale = ParameterScale(kSwingStep);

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
double APlugin::StepLength(double tempo) const {
  double sync = P(kSync);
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

// Swing offset of a step: the knob's position in hundredths of a quarter step, so a quarter
// of a step at the most; 0 while "Swing On/Off" is off.
std::int32_t APlugin::SwingOffset(int step) const {
  if (P(kSwingOnOff) != 1.0f) return 0;
  return RoundToInt(SamplesPerStep / 400.0 * (static_cast<double>(P(kSwingStep + step)) * kSwingScale));
}

// Under "Gate On/Off" the knob's 0..100 plus one, in 110ths of a step: the shortest gate
// still sounds for a moment, and the longest ends 9/110 of a step before the next step
// would start without swing, so its note-off leaves before the next note-on. Otherwise
// half a step.
std::int32_t APlugin::GateLength(int step) const {
  if (P(kGateOnOff) == 1.0f)
    return RoundToInt((static_cast<double>(P(kGateStep + step)) * kGateScale + 1.0) * (SamplesPerStep / 110.0));
  return RoundToInt(SamplesPerStep / 2.0);
}

// A legato step holds a row's note into the next step when the next step has the row.
bool APlugin::LegatoHolds(int step, int row) const {
  return P(kLegatoOnOff) == 1.0f && P(kLegatoStep + step) != 0.0f &&
         P(MatrixIndex(row + 1, (step + 1) % 8 + 1)) != 0.0f;
}

void APlugin::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
  const VstTimeInfo* time = getTimeInfo(kTimeFilter);
  if (time) {
    HostTempo = ToFloat(time->tempo);
    HostSampleRate = time->sampleRate;
    SamplesPerStep =
        StepLength(P(kSyncOnOff) == 1.0f ? static_cast<double>(HostTempo) : static_cast<double>(P(kTempo)) * kTempoScale);
    PpqPos = time->ppqPos;
    BeatPos = PositionInBeats(time->samplePos, HostSampleRate, HostTempo);
    HostPlaying = 0;
    if (time->flags & kVstTransportPlaying) {
      double sync = P(kSync);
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
        double samplesToNextStep = SamplesPerStep - phase * SamplesPerStep;
        NextStepAt = WrapAdd(RoundToInt(samplesToNextStep), SampleCounter);
      }
      HostPlaying = 1;
    }
  } else {
    HostPlaying = 0;
  }
  RunningFree = HostPlaying == 0;
  RunSamples(inputs, outputs, sampleFrames, false);
}

void APlugin::process(float** inputs, float** outputs, VstInt32 sampleFrames) {
  if (SamplesPerStep == 0) RefreshTiming();
  RunningFree = true;
  RunSamples(inputs, outputs, sampleFrames, true);
}

void APlugin::RefreshTiming() {
  const VstTimeInfo* time = getTimeInfo(kRefreshFilter);
  if (!time) return;
  HostTempo = ToFloat(time->tempo);
  HostSampleRate = time->sampleRate;
  PpqPos = time->ppqPos;
  HostSamplePos = time->samplePos;
  BeatPos = PositionInBeats(HostSamplePos, HostSampleRate, HostTempo);
  SamplesPerStep = StepLength(HostTempo);
}

void APlugin::RunSamples(float** inputs, float** outputs, VstInt32 sampleFrames, bool accumulate) {
  for (VstInt32 n = 0; n < sampleFrames; ++n) {
    if (PendingCount > 0) {
      HandlePendingInput();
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

// The two swing offsets of a step. StartStep schedules the next step one step length plus
// the swing of the step before the one it started later; under "Gate On/Off" the start
// test below moves each step earlier by its own swing. Step s thus starts
// R + w(s - 2) - w(s) after step s - 1, and over the eight steps the offsets cancel: the
// cycle stays eight step lengths long. With "Gate On/Off" off only the delays remain.
void APlugin::Tick() {
  SampleCounter = WrapAdd(SampleCounter, 1);
  if (StepHoldoff > 0) --StepHoldoff;
  int current = CurrentStep.load(std::memory_order_relaxed);
  std::int32_t offset = P(kGateOnOff) == 1.0f ? SwingOffset((current + 1) % 8) : 0;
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

void APlugin::ReleaseRow(int row) {
  SoundingNote& sounding = Sounding[row];
  if (!sounding.On) return;
  sounding.On = false;
  SendNoteOff(static_cast<std::uint8_t>(OutputChannel), sounding.Note, sounding.Velocity);
}

// While the host plays, the step number comes from the song position of the block start
// (BeatPos, at the current tempo), not from the grid point being served: Round(BeatPos /
// Sync) mod 8. A step gets its grid point's number when its block starts less than half a
// step before that point, else the previous point's; two steps in one block get the same.
void APlugin::StartStep() {
  int previous = CurrentStep.load(std::memory_order_relaxed);
  int step = (previous + 1) % 8;
  double sync = P(kSync);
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
    bool playedAgain = P(MatrixIndex(row + 1, step + 1)) == 1.0f && HeldNotes->GetNote(row + 1) == Sounding[row].Note;
    if (!held || !playedAgain) ReleaseRow(row);
  }

  std::int32_t gate = GateLength(step);
  std::int32_t velocity = RoundToInt(static_cast<double>(P(kVelocityStep + step)) * kVelocityScale);
  for (int row = 0; row < kRows; ++row) {
    std::int32_t note = HeldNotes->GetNote(row + 1);
    if (P(MatrixIndex(row + 1, step + 1)) != 1.0f || note <= 0) continue;
    std::int32_t own = HeldNotes->GetVelocity(row + 1);
    SendNoteOn(static_cast<std::uint8_t>(OutputChannel), static_cast<std::uint8_t>(note),
               static_cast<std::uint8_t>(P(kVelocityOnOff) == 1.0f ? velocity : own));
    Sounding[row] = SoundingNote{true, static_cast<std::uint8_t>(note), static_cast<std::uint8_t>(own)};
  }
  StepSounding = true;
  GateEndAt = WrapAdd(SampleCounter, gate);
  NextStepAt = WrapAdd(WrapAdd(RoundToInt(SamplesPerStep), SampleCounter), SwingOffset((step + 7) % 8));
}

void APlugin::EndStep() {
  int step = CurrentStep.load(std::memory_order_relaxed);
  for (int row = 0; row < kRows; ++row)
    if (Sounding[row].On && !LegatoHolds(step, row)) ReleaseRow(row);
  StepSounding = false;

  // Values between the three modes round to the nearest one again at every step end.
  double inputMode = 2.0 * static_cast<double>(P(kInputMode)) + 1.0;
  if (inputMode != HeldNotes->GetInputMode()) HeldNotes->SetInputMode(RoundToInt(inputMode));
  double outputOrder = 2.0 * static_cast<double>(P(kOutputOrder)) + 1.0;
  if (outputOrder != HeldNotes->GetOutputOrder()) HeldNotes->SetOutputOrder(RoundToInt(outputOrder));
  HeldNotes->Sort();
}
