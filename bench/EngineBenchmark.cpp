// What one processReplacing block costs beside the least any plug-in must do with it: copy
// both channels with 1e-25 added. The built plug-in is loaded through the project's host,
// as a host loads it; the host records nothing while timing, so its callback costs about
// what a real host's does, and it moves its transport on after every block (which counts
// to the plug-in). Prints Google Benchmark's own lines, then a table of ratios.
//
//   build/bench/moltrevanic-bench   (Google Benchmark's flags apply, e.g. --benchmark_filter=512)
#include <benchmark/benchmark.h>
#include <emmintrin.h>

#include <algorithm>
#include <chrono>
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
// must form it, eight samples at a time in packed double arithmetic: the fastest plain
// copy this processor does, not a scalar one that would flatter the plug-in.
[[gnu::noinline]] void CopyBlock(float* const* inputs, float* const* outputs, int frames) {
  const __m128d tiny = _mm_set1_pd(1e-25);
  auto four = [&](const float* in) {
    __m128 x = _mm_loadu_ps(in);
    __m128d low = _mm_add_pd(_mm_cvtps_pd(x), tiny), high = _mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(x, x)), tiny);
    return _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
  };
  for (int channel = 0; channel < 2; ++channel) {
    const float* in = inputs[channel];
    float* out = outputs[channel];
    int n = 0;
    for (; n + 8 <= frames; n += 8) {
      __m128 first = four(in + n), second = four(in + n + 4);
      _mm_storeu_ps(out + n, first);
      _mm_storeu_ps(out + n + 4, second);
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

  float* const* Inputs() const { return inputs_; }

 private:
  mhost::Host host_;
  float* inputs_[2] = {};
  float* outputs_[2] = {};
};

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// Runs of blocks of the plug-in and of the copy, taken in turns, so that both are timed
// under the same load; each turn is long enough for the clock's own cost not to count.
// The counters are medians over the turns (the plug-in's and the copy's time per block,
// and their ratio turn by turn), so that a neighbour's burst on a shared machine moves
// them little. Google Benchmark's time column is the plug-in's runs per turn.
void BenchmarkCase(benchmark::State& state, const Case* c) {
  using Clock = std::chrono::steady_clock;
  using Nanoseconds = std::chrono::duration<double, std::nano>;
  const auto frames = static_cast<int>(state.range(0));
  const int blocksPerTurn = std::max(16, 16384 / frames);
  Rig rig(*c, frames);
  std::vector<float> copies[2];
  for (auto& channel : copies) channel.assign(static_cast<std::size_t>(frames), 0.f);
  float* copyOutputs[2] = {copies[0].data(), copies[1].data()};
  std::vector<double> plugin, copy, ratio;
  for (auto _ : state) {
    auto start = Clock::now();
    for (int i = 0; i < blocksPerTurn; ++i) rig.Block(frames);
    auto middle = Clock::now();
    for (int i = 0; i < blocksPerTurn; ++i) {
      CopyBlock(rig.Inputs(), copyOutputs, frames);
      benchmark::ClobberMemory();
    }
    auto end = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    plugin.push_back(Nanoseconds(middle - start).count() / blocksPerTurn);
    copy.push_back(Nanoseconds(end - middle).count() / blocksPerTurn);
    ratio.push_back(plugin.back() / copy.back());
  }
  state.counters["plugin_ns"] = Median(plugin);
  state.counters["copy_ns"] = Median(copy);
  state.counters["ratio"] = Median(ratio);
}

// Keeps the counters of every case's run (the one of least ratio when repeated).
class TableReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Aggregate || run.aggregate_name != "min") continue;
      auto counter = [&](const char* name) {
        auto found = run.counters.find(name);
        return found == run.counters.end() ? 0.0 : static_cast<double>(found->second);
      };
      results_[run.run_name.function_name + "/" + run.run_name.args] = {counter("plugin_ns"), counter("copy_ns"),
                                                                        counter("ratio")};
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintTable() const {
    std::printf("\nprocessReplacing per block beside a copy of the block, %g Hz: ns per block (plug-in / copy), "
                "and times the copy\n", kSampleRate);
    std::printf("%6s", "block");
    for (const Case& c : kCases) std::printf("  %30s", c.Name);
    std::printf("\n");
    for (int frames : kBlockSizes) {
      std::printf("%6d", frames);
      for (const Case& c : kCases) {
        auto found = results_.find(std::string(c.Name) + "/" + std::to_string(frames));
        if (found == results_.end()) {
          std::printf("  %30s", "-");
          continue;
        }
        const Result& r = found->second;
        std::printf("  %9.1f / %7.1f (%6.2fx)", r.Plugin, r.Copy, r.Ratio);
      }
      std::printf("\n");
    }
  }

 private:
  struct Result {
    double Plugin, Copy, Ratio;
  };
  std::map<std::string, Result> results_;
};

}  // namespace

int main(int argc, char** argv) {
  // The least of five runs: on a shared machine the others measure the neighbours too.
  auto least = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
  for (int frames : kBlockSizes)
    for (const Case& c : kCases)
      benchmark::RegisterBenchmark(c.Name, BenchmarkCase, &c)
          ->Arg(frames)
          ->UseManualTime()
          ->Unit(benchmark::kMicrosecond)
          ->MinTime(0.2)
          ->Repetitions(5)
          ->ReportAggregatesOnly(true)
          ->ComputeStatistics("min", least);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintTable();
  benchmark::Shutdown();
  return 0;
}
