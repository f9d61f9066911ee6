// The engine's per-sample algorithm, kept as the model that the block-wise engine must
// match to the bit: on every sample the due input, then Tick, then the audio. The block's
// timing, the step routines and the handling of an event by its kind are the engine's
// own; what the model keeps is the sample loop, the clock and the input countdown as
// they stood before the engine learned to pass over quiet samples.
#pragma once

#include "uPlugin.h"

class TReferencePlugin : public APlugin {
 public:
  using APlugin::APlugin;

  void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
  void process(float** inputs, float** outputs, VstInt32 sampleFrames) override;

 private:
  void RunSamples(float** inputs, float** outputs, VstInt32 sampleFrames, bool accumulate);
  void CountDownInput();
  void Tick();
};
