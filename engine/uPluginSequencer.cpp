// Audio processing and the step sequencer. (Placeholder until the sequencer lands.)
#include "uPlugin.h"

void APlugin::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
  RunSamples(inputs, outputs, sampleFrames, false);
}

void APlugin::process(float** inputs, float** outputs, VstInt32 sampleFrames) {
  RunSamples(inputs, outputs, sampleFrames, true);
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
      if (accumulate) sample += static_cast<double>(outputs[channel][n]);
      outputs[channel][n] = static_cast<float>(sample);
    }
  }
}

void APlugin::RefreshTiming() {}
void APlugin::Tick() {}
void APlugin::StartStep() {}
void APlugin::EndStep() {}
