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
#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// std::frexp's exponent of a finite x other than 0, read from the bits where it can be
// (every block forms a few quotients; the library call would cost more than the rest).
int BinaryExponent(double x) {
  int biased = static_cast<int>((std::bit_cast<std::uint64_t>(x) >> 52) & 0x7FF);
  if (biased != 0) return biased - 1022;
  int exponent = 0;  // subnormal
  std::frexp(x, &exponent);
  return exponent;
}

// a / b when the quotient is a finite, normal-range double; false otherwise, without
// dividing (so no division by zero, overflow or underflow can be raised).
bool Quotient(double a, double b, double& result) {
  if (!std::isfinite(a) || !std::isfinite(b) || b == 0) return false;
  if (a == 0) {
    result = 0;
    return true;
  }
  int exponentA = BinaryExponent(a), exponentB = BinaryExponent(b);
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

// A whole number of steps reduced to 0..7 (-1 gives 7), as fmod and a correction would
// give it without the library call. From 2^63 on every double is a multiple of 8.
int StepOfBeat(double steps) {
  if (!(std::fabs(steps) < 9223372036854775808.0)) return 0;
  auto remainder = static_cast<int>(static_cast<std::int64_t>(steps) % 8);
  return remainder < 0 ? remainder + 8 : remainder;
}

// (60 / tempo) * sample rate * Sync in samples, or 0 when it is not a length the clock
// can serve.
double ComputeStepLength(double tempo, double rate, double sync) {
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

// The audio of one channel: input + 1e-25 (process: output + input + 1e-25), summed in
// double and stored as float, eight samples at a time where the processor has packed
// double arithmetic. Packed or not, each sample takes the same two roundings, and
// in-place buffers (output == input) give what sample by sample gives.
#if defined(__SSE2__)
template <bool Accumulate>
__m128 MixFour(const float* in, const float* out) {
  const __m128d tiny = _mm_set1_pd(1e-25);
  __m128 input = _mm_loadu_ps(in);
  __m128d low = _mm_cvtps_pd(input), high = _mm_cvtps_pd(_mm_movehl_ps(input, input));
  if constexpr (Accumulate) {
    __m128 output = _mm_loadu_ps(out);
    low = _mm_add_pd(_mm_cvtps_pd(output), low);
    high = _mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(output, output)), high);
  }
  return _mm_movelh_ps(_mm_cvtpd_ps(_mm_add_pd(low, tiny)), _mm_cvtpd_ps(_mm_add_pd(high, tiny)));
}
#endif

template <bool Accumulate>
void MixChannel(const float* in, float* out, VstInt32 frames) {
  VstInt32 n = 0;
#if defined(__SSE2__)
  for (; n + 8 <= frames; n += 8) {
    __m128 first = MixFour<Accumulate>(in + n, out + n), second = MixFour<Accumulate>(in + n + 4, out + n + 4);
    _mm_storeu_ps(out + n, first);
    _mm_storeu_ps(out + n + 4, second);
  }
#endif
  for (; n < frames; ++n) {
    double sum = Accumulate ? static_cast<double>(out[n]) + static_cast<double>(in[n]) : static_cast<double>(in[n]);
    out[n] = static_cast<float>(sum + 1e-25);
  }
}

}  // namespace

// Step length in samples: (60 / tempo) * sample rate * Sync, or 0 when there is none that
// the clock can serve. The same three values give the same length, so a block whose
// values are those of the last computation takes its answer.
double APlugin::StepLength(double tempo) {
  const float sync = P(kSync);
  const double rate = HostSampleRate;
  const TStepLengthInputs inputs{std::bit_cast<std::uint64_t>(tempo), std::bit_cast<std::uint64_t>(rate),
                                 std::bit_cast<std::uint32_t>(sync)};
  if (LastStepLength.Known && LastStepLength.Inputs == inputs) return LastStepLength.Samples;
  double samples = ComputeStepLength(tempo, rate, sync);
  LastStepLength = {true, inputs, samples};
  return samples;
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
  BeginBlock(true);
  RunSamples(inputs, outputs, sampleFrames, false);
}

void APlugin::process(float** inputs, float** outputs, VstInt32 sampleFrames) {
  BeginBlock(false);
  RunSamples(inputs, outputs, sampleFrames, true);
}

void APlugin::BeginBlock(bool replacing) {
  if (replacing) {
    ReadHostTiming();
    RunningFree = HostPlaying == 0;
  } else {
    if (SamplesPerStep == 0) RefreshTiming();
    RunningFree = true;
  }
}

void APlugin::ReadHostTiming() {
  const VstTimeInfo* time = getTimeInfo(kTimeFilter);
  const bool wasAligned = HostPlaying == 1;
  HostPlaying = 0;
  if (!time) return;
  HostTempo = ToFloat(time->tempo);
  HostSampleRate = time->sampleRate;
  SamplesPerStep =
      StepLength(P(kSyncOnOff) == 1.0f ? static_cast<double>(HostTempo) : static_cast<double>(P(kTempo)) * kTempoScale);
  PpqPos = time->ppqPos;
  MarkBeatPos(time->samplePos);
  if (!(time->flags & kVstTransportPlaying)) return;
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
    const std::int32_t aligned = WrapAdd(RoundToInt(samplesToNextStep), SampleCounter);
    if (!(wasAligned && KeepsPendingStep(aligned))) NextStepAt = aligned;
  }
  HostPlaying = 1;
}

// A host's song position may lag the sample position by a few samples: Ardour gives it
// rounded down to a tick (1/1920 beat), and the phase above is taken at float precision,
// which at a song position of a few thousand steps is coarser than a sample. A grid point
// on a block boundary, which an exact position serves on the last sample of the block
// before, then looks a few samples into the next block; that block starts on the grid
// point itself, aligns to the point after it, and the step in between would be lost. So a
// step that the previous block aligned to stays when it is due early in this block (from
// its first sample, within half a step) and this block's alignment would pass over it,
// moving it half a step or more later, or to a moment already past. With exact positions
// no block starts with such a step pending, and the alignment is as it always was.
bool APlugin::KeepsPendingStep(std::int32_t aligned) const {
  const double halfStep = SamplesPerStep / 2;
  // Samples from the block start to the first sample on which each could start.
  const std::int32_t start = WrapAdd(SampleCounter, StartOffset());
  const std::int32_t pending = WrapDistance(NextStepAt, start);
  const std::int32_t next = WrapDistance(aligned, start);
  if (pending < 1 || pending > halfStep) return false;
  return next < 1 || WrapDistance(aligned, NextStepAt) >= halfStep;
}

// BeatPos, the block start's position in beats at the block's tempo and rate, is read only
// by a step start under the host's transport: it is worked out from the position the
// timing read gave when first needed (three divisions that most blocks need not make).
void APlugin::MarkBeatPos(double samplePos) {
  BeatPosSamples = samplePos;
  BeatPosKnown = false;
}

double APlugin::BlockBeatPos() {
  if (!BeatPosKnown) BeatPos = PositionInBeats(BeatPosSamples, HostSampleRate, HostTempo);
  BeatPosKnown = true;
  return BeatPos;
}

void APlugin::RefreshTiming() {
  const VstTimeInfo* time = getTimeInfo(kRefreshFilter);
  if (!time) return;
  HostTempo = ToFloat(time->tempo);
  HostSampleRate = time->sampleRate;
  PpqPos = time->ppqPos;
  HostSamplePos = time->samplePos;
  MarkBeatPos(HostSamplePos);
  SamplesPerStep = StepLength(HostTempo);
}

// The block, as the per-sample algorithm runs it (due input, then Tick, then the audio, on
// every sample) but doing only the work it has: the samples on which nothing but counting
// would happen are passed over at once, and the audio is copied in one pass at the end.
// Every message leaves in the same order and block, and every field ends as it would.
void APlugin::RunSamples(float** inputs, float** outputs, VstInt32 sampleFrames, bool accumulate) {
  for (VstInt32 n = 0; n < sampleFrames; ++n) {
    n += SkipQuietSamples(sampleFrames - n);
    if (n == sampleFrames) break;
    if (PendingCount > 0) {
      HandlePendingInput();
      MidiInActivity.store(1, std::memory_order_relaxed);
    }
    Tick();
  }
  SettlePendingInput();
  for (int channel = 0; channel < 2; ++channel) {
    if (accumulate)
      MixChannel<true>(inputs[channel], outputs[channel], sampleFrames);
    else
      MixChannel<false>(inputs[channel], outputs[channel], sampleFrames);
  }
}

// Passes over the samples, at most `limit`, before the next one on which an input event
// falls due, a step starts or a gate ends, doing what the per-sample algorithm does on
// them: it counts the clock, the hold-off and the input on, and while there is no step
// length it keeps an overdue step at "now". Answers how many it passed. The parameters
// cannot change meanwhile as far as this thread can see: no host call happens in between.
VstInt32 APlugin::SkipQuietSamples(VstInt32 limit) {
  const std::int32_t offset = StartOffset();
  std::int64_t quiet = std::min<std::int64_t>(limit, SamplesBeforeStepStart(offset));
  // The gate ends on the sample whose count reaches GateEndAt: this many samples on.
  quiet = std::min<std::int64_t>(quiet, static_cast<std::uint32_t>(GateEndAt) - static_cast<std::uint32_t>(SampleCounter) - 1u);
  if (PendingCount > 0) quiet = std::min<std::int64_t>(quiet, PendingNextDue - PendingElapsed);
  if (quiet == 0) return 0;

  if (SamplesPerStep <= 0 && RunningFree) {
    // Tick keeps an overdue step at the current sample plus the offset from the first
    // sample on which it is due.
    std::int32_t late = WrapAdd(WrapDistance(WrapAdd(SampleCounter, offset), NextStepAt), 1);
    std::int64_t firstDue = late >= 0 ? 0 : -static_cast<std::int64_t>(late);
    if (firstDue < quiet) NextStepAt = WrapAdd(WrapAdd(SampleCounter, static_cast<std::int32_t>(quiet)), offset);
  }
  SampleCounter = WrapAdd(SampleCounter, static_cast<std::int32_t>(quiet));
  if (StepHoldoff > 0) StepHoldoff = static_cast<std::int32_t>(std::max<std::int64_t>(StepHoldoff - quiet, 0));
  if (PendingCount > 0) {
    PendingElapsed += static_cast<std::int32_t>(quiet);
    MidiInActivity.store(1, std::memory_order_relaxed);
  }
  return static_cast<VstInt32>(quiet);
}

// Samples before the one on which Tick would start a step, as far as the clock and the
// hold-off decide it (a long way off when none can start).
std::int64_t APlugin::SamplesBeforeStepStart(std::int32_t offset) const {
  constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
  if (SamplesPerStep <= 0 || StepHoldoff < 0) return kNever;
  // Tick's `late` on the next sample; it grows by one a sample.
  std::int32_t late = WrapAdd(WrapDistance(WrapAdd(SampleCounter, offset), NextStepAt), 1);
  std::int64_t holdoffEnds = StepHoldoff > 0 ? StepHoldoff - 1 : 0;
  if (RunningFree) {
    // The first sample, from the end of the hold-off on, whose `late` is not negative.
    std::int32_t lateThen = WrapAdd(late, static_cast<std::int32_t>(holdoffEnds));
    return lateThen >= 0 ? holdoffEnds : holdoffEnds - lateThen;
  }
  // Aligned: only on the sample where `late` is exactly 0, and not within the hold-off.
  std::int64_t exact = static_cast<std::uint32_t>(-static_cast<std::uint32_t>(late));
  return exact >= holdoffEnds ? exact : kNever;
}

// The two swing offsets of a step. StartStep schedules the next step one step length plus
// the swing of the step before the one it started later; under "Gate On/Off" the start
// test below moves each step earlier by its own swing. Step s thus starts
// R + w(s - 2) - w(s) after step s - 1, and over the eight steps the offsets cancel: the
// cycle stays eight step lengths long. With "Gate On/Off" off only the delays remain.
void APlugin::Tick() {
  SampleCounter = WrapAdd(SampleCounter, 1);
  if (StepHoldoff > 0) --StepHoldoff;
  std::int32_t offset = StartOffset();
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

std::int32_t APlugin::StartOffset() const {
  int next = (CurrentStep.load(std::memory_order_relaxed) + 1) % 8;
  return P(kGateOnOff) == 1.0f ? SwingOffset(next) : 0;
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
  if (HostPlaying == 1 && Positive(sync) && Quotient(BlockBeatPos(), sync, beats)) {
    step = StepOfBeat(RoundHalfEven(beats));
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
