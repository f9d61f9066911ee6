// The engine's per-sample algorithm, kept as the model the block-wise engine must match
// to the bit: every sample handles the due input, ticks the clock and copies the audio.
// Only processReplacing and process differ from APlugin; all state is the effect's own.
#pragma once

#include "uPlugin.h"

class TReferencePlugin : public APlugin {
 public:
  using APlugin::APlugin;

  void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
  void process(float** inputs, float** outputs, VstInt32 sampleFrames) override;

 private:
  float Parameter(int index) const { return Parameters[index].load(std::memory_order_relaxed); }
  void RunSamples(float** inputs, float** outputs, VstInt32 sampleFrames, bool accumulate);
  void CountDownInput();
  void HandleDueEvent(const VstMidiEvent& event);
  void RefreshTiming();
  void Tick();
  void StartStep();
  void EndStep();
  double StepLength(double tempo) const;
  std::int32_t SwingOffset(int step) const;
  std::int32_t GateLength(int step) const;
  bool LegatoHolds(int step, int row) const;
  void ReleaseRow(int row);
};
