// What one processReplacing block costs beside the least any plug-in must do with it: copy
// both channels with 1e-25 added. The built plug-in is loaded through the project's host,
// as a host loads it; the host records nothing while timing, so its callback costs about
// what a real host's does. Prints Google Benchmark's own lines, then a table of ratios.
//
//   build/bench/moltrevanic-bench   (Google Benchmark's flags apply, e.g. --benchmark_filter=512)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../engine/ParameterTable.h"
#include "PluginHost.h"

namespace {

constexpr double kSampleRate = 48000;
constexpr double kTempo = 180;       // 1/8 beat: 2000 samples a step
constexpr float kEighthBeat = 0.125f;
const int kBlockSizes[] = {32, 128, 512, 2048};

std::string PluginPath() {
  const char* path = std::getenv("MOLTREVANIC_PLUGIN");
  return path && *path ? path : MOLTREVANIC_PLUGIN;
}

void FillNoise(std::vector<float>& samples, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> noise(-1.f, 1.f);
  for (float& sample : samples) sample = noise(random);
}

// The floor: the block copied with the constant added, formed in double as the plug-in
// must form it. Eight samples at a time through a local copy, so that the compiler's
// vectoriser takes it at -O2 without an aliasing check: the fastest plain copy, not a
// scalar one that would flatter the plug-in.
[[gnu::noinline]] void CopyBlock(float* const* inputs, float* const* outputs, int frames) {
  constexpr int kLanes = 8;
  for (int channel = 0; channel < 2; ++channel) {
    const float* in = inputs[channel];
    float* out = outputs[channel];
    int n = 0;
    for (; n + kLanes <= frames; n += kLanes) {
      float lanes[kLanes];
      for (int i = 0; i < kLanes; ++i) lanes[i] = in[n + i];
      for (int i = 0; i < kLanes; ++i) out[n + i] = static_cast<float>(static_cast<double>(lanes[i]) + 1e-25);
    }
    for (; n < frames; ++n) out[n] = static_cast<float>(static_cast<double>(in[n]) + 1e-25);
  }
}

struct Case {
  const char* Name;
  bool HoldNotes;
  bool Playing;
  bool Pending;
};

const Case kCases[] = {
    {"no notes", false, false, false},
    {"six notes, playing", true, true, false},
    {"six notes, stopped", true, false, false},
    {"250 pending", false, false, true},
};

// A plug-in set up for one case and run past its first steps, ready for timing.
class Rig {
 public:
  Rig(const Case& c, int frames) : host_(PluginPath()) {
    if (!host_.Loaded() || !host_.Create()) {
      std::fprintf(stderr, "cannot load %s: %s\n", PluginPath().c_str(), host_.LoadError().c_str());
      std::exit(1);
    }
    host_.Dispatch(effMainsChanged, 0, 1);
    host_.transport.Set(kTempo, kSampleRate, c.Playing);
    host_.SetParameter(kSync, kEighthBeat);
    host_.SetParameter(kSyncOnOff, 1);
    host_.SetParameter(kSwingOnOff, 1);
    host_.SetParameter(kGateOnOff, 1);
    for (int step = 1; step <= 8; ++step) {
      host_.SetParameter(kSwingStep + step - 1, step % 2 == 0 ? 0.3f : 0.f);
      host_.SetParameter(kGateStep + step - 1, 0.1f * static_cast<float>(step));
      for (int note = 1; note <= 6; ++note) host_.SetParameter(MatrixIndex(note, step), 1);
    }
    std::vector<VstMidiEvent> events;
    if (c.HoldNotes)
      for (int note : {60, 62, 64, 65, 67, 69}) events.push_back(mhost::Host::Midi(0x90, static_cast<std::uint8_t>(note), 100));
    // Offsets far beyond any run's length: all 250 stay pending while timing.
    if (c.Pending)
      for (int i = 0; i < 250; ++i) events.push_back(mhost::Host::Midi(0x90, 40, 90, 2000000000 + i));
    host_.SendEvents(events);
    for (int channel = 0; channel < 2; ++channel) {
      host_.Input(channel).assign(static_cast<std::size_t>(frames), 0.f);
      host_.Output(channel).assign(static_cast<std::size_t>(frames), 0.f);
      FillNoise(host_.Input(channel), 7u + static_cast<unsigned>(channel));
      inputs_[channel] = host_.Input(channel).data();
      outputs_[channel] = host_.Output(channel).data();
    }
    host_.recording = false;
    // Past the first free-running step time (21050 samples) and into the steady state.
    for (int done = 0; done < 48000; done += frames) Block(frames);
  }

  void Block(int frames) {
    AEffect* effect = host_.Effect();
    effect->processReplacing(effect, inputs_, outputs_, frames);
    host_.transport.Advance(frames);
  }

 private:
  mhost::Host host_;
  float* inputs_[2] = {};
  float* outputs_[2] = {};
};

void BenchmarkCopy(benchmark::State& state) {
  auto frames = static_cast<int>(state.range(0));
  std::vector<float> in[2], out[2];
  for (int c = 0; c < 2; ++c) {
    in[c].assign(static_cast<std::size_t>(frames), 0.f);
    out[c].assign(static_cast<std::size_t>(frames), 0.f);
    FillNoise(in[c], 7u + static_cast<unsigned>(c));
  }
  float* inputs[2] = {in[0].data(), in[1].data()};
  float* outputs[2] = {out[0].data(), out[1].data()};
  for (auto _ : state) {
    CopyBlock(inputs, outputs, frames);
    benchmark::ClobberMemory();
  }
}

void BenchmarkPlugin(benchmark::State& state, const Case* c) {
  auto frames = static_cast<int>(state.range(0));
  Rig rig(*c, frames);
  for (auto _ : state) rig.Block(frames);
}

// Keeps the CPU time per block of every run (the fastest when repeated) by its name.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      bool repeated = run.repetitions > 1;
      if (run.error_occurred) continue;
      if (repeated && !(run.run_type == Run::RT_Aggregate && run.aggregate_name == "min")) continue;
      nanoseconds_[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintTable() const {
    std::printf("\nprocessReplacing per block beside the copy (ns per block, times the copy), %g Hz\n", kSampleRate);
    std::printf("%6s %10s", "block", "copy");
    for (const Case& c : kCases) std::printf("  %24s", c.Name);
    std::printf("\n");
    for (int frames : kBlockSizes) {
      double copy = Find("copy", frames);
      std::printf("%6d %10.1f", frames, copy);
      for (const Case& c : kCases) {
        double plugin = Find(c.Name, frames);
        if (plugin > 0 && copy > 0)
          std::printf("  %14.1f (%6.2fx)", plugin, plugin / copy);
        else
          std::printf("  %24s", "-");
      }
      std::printf("\n");
    }
  }

 private:
  double Find(const std::string& name, int frames) const {
    auto found = nanoseconds_.find(name + "/" + std::to_string(frames));
    return found == nanoseconds_.end() ? 0 : found->second;
  }

  std::map<std::string, double> nanoseconds_;
};

}  // namespace

int main(int argc, char** argv) {
  // The fastest of five runs: on a shared machine the other runs measure the neighbours.
  auto settle = [](benchmark::internal::Benchmark* b, int frames) {
    b->Arg(frames)->Unit(benchmark::kNanosecond)->MinTime(0.2)->Repetitions(5)->ReportAggregatesOnly(true);
    b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
  };
  // Each block size's copy just before its cases, so that a ratio compares runs close in time.
  for (int frames : kBlockSizes) {
    settle(benchmark::RegisterBenchmark("copy", BenchmarkCopy), frames);
    for (const Case& c : kCases) settle(benchmark::RegisterBenchmark(c.Name, BenchmarkPlugin, &c), frames);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintTable();
  benchmark::Shutdown();
  return 0;
}
