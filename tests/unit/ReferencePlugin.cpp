/*
 * Runs the effect's block one sample at a time. Both audio entries call BeginBlock first and then
 * share RunSamples, which on each sample counts down the queued input, advances the clock and
 * writes two channels. The slots, PendingCount and the clock fields come from the base class and
 * carry over between blocks.
 */
#include "ReferencePlugin.h"

namespace {

constexpr std::int32_t kHoldoffSamples = 10;

// Adds as unsigned because signed overflow is undefined; the largest value plus 1 becomes the
// smallest.
std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t WrapDistance(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

}  // namespace

void TReferencePlugin::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
  BeginBlock(true);
  RunSamples(inputs, outputs, sampleFrames, false);
}

void TReferencePlugin::process(float** inputs, float** outputs, VstInt32 sampleFrames) {
  BeginBlock(false);
  RunSamples(inputs, outputs, sampleFrames, true);
}

void TReferencePlugin::RunSamples(float** inputs, float** outputs, VstInt32 sampleFrames, bool accumulate) {
  for (VstInt32 n = 0; n < sampleFrames; ++n) {
    if (PendingCount > 0) {
      // Input goes before Tick, so a note due on this sample is handled before a step can start.
      CountDownInput();
      MidiInActivity.store(1, std::memory_order_relaxed);
    }
    Tick();
    for (int channel = 0; channel < 2; ++channel) {
      // Silence leaves as about 1e-25, a normal float, and not as 0.
      double sample = static_cast<double>(inputs[channel][n]) + 1e-25;
      if (accumulate) sample = static_cast<double>(outputs[channel][n]) + static_cast<double>(inputs[channel][n]) + 1e-25;
      outputs[channel][n] = static_cast<float>(sample);
    }
  }
}

// Every pending slot counts down by one, and those that reach 0 are handled in ascending
// slot order and freed.
void TReferencePlugin::CountDownInput() {
  for (int slot = 1; slot <= kMaxPendingEvents; ++slot) {
    VstMidiEvent& record = *EventPool[slot];
    // Offsets 0 and 1 both come due on the first sample.
    if (record.deltaFrames > 0) --record.deltaFrames;
    if (record.deltaFrames != 0) continue;
    --PendingCount;
    HandleInputEvent(record);
    record.deltaFrames = kFreeSlot;
  }
}

void TReferencePlugin::Tick() {
  SampleCounter = WrapAdd(SampleCounter, 1);
  if (StepHoldoff > 0) --StepHoldoff;
  std::int32_t offset = StartOffset();
  // The wrapped difference stays right across the overflow: a counter at minimum + 1 is 2 past a
  // target at maximum.
  std::int32_t late = WrapDistance(WrapAdd(SampleCounter, offset), NextStepAt);
  bool due = RunningFree ? late >= 0 : late == 0;
  if (due && SamplesPerStep <= 0) {
    // With no step length the target follows the clock, so the lag cannot grow until it wraps.
    NextStepAt = WrapAdd(SampleCounter, offset);
  } else if (due && StepHoldoff == 0) {
    StartStep();
    // With offset 0, the next step can start 10 samples later at the earliest.
    StepHoldoff = offset + kHoldoffSamples;
  }
  if (SampleCounter == GateEndAt) EndStep();
}
