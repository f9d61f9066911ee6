// The plug-in in a headless Ardour session (ardour/arpeggio_session.lua): a MIDI track whose
// test source holds a chord into the plug-in while the transport rolls at a known tempo, and
// whose probe after the plug-in records what comes out. The plug-in hands every message to
// the host at offset 0, so Ardour places it at the start of the cycle in which it was sent:
// times are checked to the host's cycle, and to the resolution of the host's musical
// position (Ardour counts beats in 1920 ticks).
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ArdourFixture.h"

namespace {

using namespace ardourtest;

constexpr int kRate = 48000;
constexpr double kSync = 0.5;  // beats per step
constexpr int kChord[] = {60, 64, 67};
// In steps from the transport's start: the chord is pressed before the first step and let
// go between two steps, 16 steps (two rounds of the eight) later.
constexpr double kPressAt = 0.4, kReleaseAt = 16.5, kStopAt = 17.5;
constexpr int kFirstStep = 1, kLastStep = 16;

struct TSessionCase {
  const char* Name;
  double Tempo;
  int Block;  // samples per cycle
};

void PrintTo(const TSessionCase& c, std::ostream* os) { *os << c.Tempo << " bpm, " << c.Block << "-sample cycles"; }

struct TEvent {
  std::int64_t Time;
  int Status, Data1, Data2;
};

std::string Describe(const TEvent& e) {
  std::ostringstream text;
  text << "sample " << e.Time << " status 0x" << std::hex << e.Status << std::dec << " " << e.Data1 << " " << e.Data2;
  return text.str();
}

// What the session script printed.
struct TSession {
  std::vector<int> PluginStreams;  // audio in, MIDI in, audio out, MIDI out
  std::vector<double> Matrix;      // parameters 10 to 57
  int Cycle = 0;
  std::int64_t Compared = 0, Differing[2] = {0, 0};
  int Dropped = -1;
  std::vector<TEvent> Events;
  bool Done = false;
};

TSession Parse(const std::string& output) {
  TSession session;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "plugin") {
      for (int n = 0; words >> n;) session.PluginStreams.push_back(n);
    } else if (key == "matrix") {
      for (double v = 0; words >> v;) session.Matrix.push_back(v);
    } else if (key == "cycle") {
      words >> session.Cycle;
    } else if (key == "audio") {
      words >> session.Compared >> session.Differing[0] >> session.Differing[1];
    } else if (key == "dropped") {
      words >> session.Dropped;
    } else if (key == "event") {
      TEvent e{};
      if (words >> e.Time >> e.Status >> e.Data1 >> e.Data2) session.Events.push_back(e);
    } else if (key == "done") {
      session.Done = true;
    }
  }
  return session;
}

class ArdourSessionTest : public ArdourTest, public ::testing::WithParamInterface<TSessionCase> {
 protected:
  void SetUp() override {
    ArdourTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The session knows only plug-ins that the scanner has put in the cache.
    TRunResult scan = Scan();
    ASSERT_EQ(scan.ExitCode, 0) << scan.Output;
  }

  double StepLength() const { return 60.0 / GetParam().Tempo * kRate * kSync; }
  std::int64_t AtStep(double steps) const { return std::llround(steps * StepLength()); }
  // One tick of the host's position, in samples.
  double Tick() const { return 60.0 / GetParam().Tempo * kRate / 1920.0; }

  TSession Play(std::string& output) {
    const TSessionCase& c = GetParam();
    std::ostringstream tempo, sync;
    tempo << c.Tempo;
    sync << kSync;
    std::string notes = std::to_string(kChord[0]) + "," + std::to_string(kChord[1]) + "," + std::to_string(kChord[2]);
    TRunResult run = RunSession("arpeggio_session.lua",
                                {"session=" + Root + "/session", "rate=" + std::to_string(kRate),
                                 "block=" + std::to_string(c.Block), "speed=5x Speed", "tempo=" + tempo.str(),
                                 "sync=" + sync.str(), "notes=" + notes,
                                 "press=" + std::to_string(AtStep(kPressAt)),
                                 "release=" + std::to_string(AtStep(kReleaseAt)),
                                 "stop=" + std::to_string(AtStep(kStopAt)), "timeout=60"},
                                120);
    output = run.Output;
    EXPECT_EQ(run.ExitCode, 0) << (run.TimedOut ? "timed out\n" : "") << run.Output;
    return Parse(run.Output);
  }

  // The notes that a step plays: the rows of its matrix column that hold a note, the held
  // notes in ascending order (the chord is pressed in that order too).
  std::set<int> StepNotes(const TSession& session, int step) const {
    std::set<int> notes;
    for (int row = 0; row < 3; ++row)
      if (session.Matrix[static_cast<std::size_t>(8 * row + step % 8)] == 1.0) notes.insert(kChord[row]);
    return notes;
  }

  // The cycle that starts at `time` may hold the step at grid sample `at`, give or take a
  // tick of the host's position.
  bool CycleHolds(std::int64_t time, int cycle, double at) const {
    return time <= at + Tick() && time + cycle > at - Tick();
  }
};

TEST_P(ArdourSessionTest, ArpeggioLeavesOnChannelTwoOnTheStepGridAndTheInputPassesThrough) {
  std::string output;
  TSession session = Play(output);
  ASSERT_TRUE(session.Done) << output;
  ASSERT_EQ(session.PluginStreams, (std::vector<int>{2, 1, 2, 1})) << "audio and MIDI streams of the plug-in\n"
                                                                   << output;
  ASSERT_EQ(session.Matrix.size(), 48u) << output;
  ASSERT_GT(session.Cycle, 0) << output;
  ASSERT_LE(session.Cycle, GetParam().Block) << output;
  ASSERT_EQ(session.Dropped, 0) << output;

  // Every message behind the plug-in, sorted into what the test expects.
  std::map<int, std::set<int>> notesOn;         // grid step -> notes, channel 2
  std::map<int, std::int64_t> stepTime;         // grid step -> cycle of its note-ons
  std::map<int, std::vector<TEvent>> notesOff;  // note -> note-offs, channel 2
  std::vector<TEvent> passedOn;                 // note-offs on the input's channel 1
  std::vector<TEvent> unexpected, offGrid;
  for (const TEvent& e : session.Events) {
    if (e.Status == 0x91 && e.Data2 > 0) {
      int step = static_cast<int>(std::lround(static_cast<double>(e.Time) / StepLength()));
      if (!CycleHolds(e.Time, session.Cycle, static_cast<double>(AtStep(step))) ||
          (stepTime.count(step) && stepTime[step] != e.Time))
        offGrid.push_back(e);
      stepTime[step] = e.Time;
      notesOn[step].insert(e.Data1);
    } else if (e.Status == 0x81 || (e.Status == 0x91 && e.Data2 == 0)) {
      notesOff[e.Data1].push_back(e);
    } else if (e.Status == 0x80) {
      passedOn.push_back(e);
    } else {
      unexpected.push_back(e);
    }
  }
  for (const TEvent& e : offGrid) ADD_FAILURE() << "note-on off the step grid: " << Describe(e);
  for (const TEvent& e : unexpected) ADD_FAILURE() << "unexpected message: " << Describe(e);

  // The arpeggio: each step of the held chord, both rounds, and nothing after the release.
  std::map<int, std::set<int>> expected;
  for (int step = kFirstStep; step <= kLastStep; ++step) expected[step] = StepNotes(session, step);
  for (int step = kFirstStep; step <= kLastStep; ++step) {
    std::set<int> got = notesOn.count(step) ? notesOn[step] : std::set<int>{};
    EXPECT_EQ(got, expected[step]) << "step at grid sample " << AtStep(step) << " (step " << step % 8 + 1
                                   << " of the eight)";
  }
  for (const auto& [step, notes] : notesOn)
    EXPECT_TRUE(expected.count(step)) << "notes at grid sample " << AtStep(step) << " while no chord was held";

  // Each arpeggio note ends before the next step starts.
  for (const auto& [step, notes] : notesOn) {
    for (int note : notes) {
      bool ended = false;
      for (const TEvent& off : notesOff[note])
        ended |= off.Time >= stepTime[step] && off.Time < AtStep(step + 1) - Tick();
      EXPECT_TRUE(ended) << "note " << note << " of the step at " << AtStep(step) << " has no note-off in its step";
    }
  }

  // The input's note-offs, on the input's channel, in the cycle of the release.
  std::multiset<int> released;
  for (const TEvent& e : passedOn) {
    released.insert(e.Data1);
    EXPECT_TRUE(e.Time <= AtStep(kReleaseAt) && AtStep(kReleaseAt) < e.Time + session.Cycle)
        << "passed-on note-off outside the cycle of the release at " << AtStep(kReleaseAt) << ": " << Describe(e);
  }
  EXPECT_EQ(released, (std::multiset<int>(std::begin(kChord), std::end(kChord)))) << "input note-offs passed on";

  // Both audio channels unchanged, every sample of the roll.
  EXPECT_GE(session.Compared, AtStep(kStopAt));
  EXPECT_EQ(session.Differing[0], 0) << "samples changed on the first channel";
  EXPECT_EQ(session.Differing[1], 0) << "samples changed on the second channel";
}

std::string CaseName(const ::testing::TestParamInfo<TSessionCase>& info) { return info.param.Name; }

INSTANTIATE_TEST_SUITE_P(Tempos, ArdourSessionTest,
                         ::testing::Values(TSessionCase{"At120BeatsPerMinute", 120, 256},
                                           TSessionCase{"At100BeatsPerMinute", 100, 256},
                                           TSessionCase{"InArdoursDefaultCycleOf1024Samples", 120, 1024}),
                         CaseName);

// Grid times on cycle boundaries: at 150 bpm every second one, at 90 bpm in 128-sample
// cycles every one, at 120 bpm in 512-sample cycles one in sixteen. Ardour gives the
// musical position at a cycle's start rounded down to a tick, up to half a tick (5 to 8
// samples here) behind the exact one, so the step due on a cycle's last sample looks a
// few samples past its end: the sequencer must still play it, early in the next cycle.
INSTANTIATE_TEST_SUITE_P(GridOnCycleBoundaries, ArdourSessionTest,
                         ::testing::Values(TSessionCase{"At150BeatsPerMinute", 150, 256},
                                           TSessionCase{"At90BeatsPerMinuteIn128SampleCycles", 90, 128},
                                           TSessionCase{"At120BeatsPerMinuteIn512SampleCycles", 120, 512}),
                         CaseName);

}  // namespace
