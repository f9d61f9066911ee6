// The step sequencer as a host hears it: which notes leave, on which sample.
#include <cfenv>
#include <cmath>
#include <limits>

#include "../../engine/ParameterTable.h"
#include "SequencerFixture.h"

namespace {

using Messages = std::vector<Message>;

// Step 2 is the first to play, and its default cells are indices 11 and 19, notes 1 and 2. With
// three notes held, 67 must therefore stay silent. The 200 extra samples reach past the gate end
// at 100.
TEST_F(SequencerTest, FirstFreeRunningStepIsOnThe21050thSample) {
  Hold({60, 64, 67});
  RunUntil(kFirstStep + 200);
  // Step 2 of the default matrix plays the two lowest held notes at the step velocity;
  // its gate of 1/110 step is 100 samples.
  EXPECT_EQ(StepMessages(), (Messages{On(kFirstStep, 60, 127), On(kFirstStep, 64, 127), Off(kFirstStep + 100, 60, 100),
                                      Off(kFirstStep + 100, 64, 100)}));
}

// RunUntil stops before the sample it is given, so the + 1 is needed to include the last start.
// The starts are samples 21049, 32074, 43099 and 54124. One held note is enough, since note 1 is
// set in all eight steps by default.
TEST_F(SequencerTest, StepsFollowOneStepLengthApart) {
  Hold({60});
  RunUntil(kFirstStep + 3 * kStep + 1);
  EXPECT_EQ(NoteOnSamples(),
            (std::vector<std::int64_t>{kFirstStep, kFirstStep + kStep, kFirstStep + 2 * kStep, kFirstStep + 3 * kStep}));
}

TEST_F(SequencerTest, GateRunsFrom1To101HundredTenthsOfAStepOrIsHalfAStep) {
  struct Case {
    float gateOnOff, gate;
    std::int64_t length;
  } cases[] = {{1, 1, 10123}, {1, 0, 100}, {1, 0.5f, 5112}, {0, 1, 5512}, {0.7f, 0, 5512}};
  for (const Case& c : cases) {
    Reset();
    host->SetParameter(kGateOnOff, c.gateOnOff);
    host->SetParameter(kGateStep + 1, c.gate);  // "Gate Step 2", the first step played
    Hold({60});
    RunUntil(kFirstStep + kStep - 1);
    EXPECT_EQ(StepMessages(), (Messages{On(kFirstStep, 60, 127), Off(kFirstStep + c.length, 60, 100)}))
        << "Gate On/Off " << c.gateOnOff << ", gate " << c.gate;
  }
}

TEST_F(SequencerTest, SwingDelaysTheNextStepOnlyWhileSwingIsOn) {
  struct Case {
    float swingOnOff, gateOnOff;
    std::int64_t second;
  } cases[] = {{1, 1, kFirstStep + kStep + 2756}, {1, 0, kFirstStep + kStep + 2756}, {0, 1, kFirstStep + kStep},
               {0.7f, 1, kFirstStep + kStep}};
  for (const Case& c : cases) {
    Reset();
    host->SetParameter(kSwingOnOff, c.swingOnOff);
    host->SetParameter(kGateOnOff, c.gateOnOff);
    host->SetParameter(kSwingStep, 1);  // swing of the step before the second one played
    Hold({60});
    RunUntil(kFirstStep + kStep + 3000);
    EXPECT_EQ(NoteOnSamples(), (std::vector<std::int64_t>{kFirstStep, c.second}))
        << "Swing On/Off " << c.swingOnOff << ", Gate On/Off " << c.gateOnOff;
  }
}

TEST_F(SequencerTest, SwingStartsAStepEarlierUnderGateOnOff) {
  struct Case {
    float swingOnOff, gateOnOff;
    std::int64_t first;
  } cases[] = {{1, 1, kFirstStep - 2756}, {1, 0, kFirstStep}, {0, 1, kFirstStep}};
  for (const Case& c : cases) {
    Reset();
    host->SetParameter(kSwingOnOff, c.swingOnOff);
    host->SetParameter(kGateOnOff, c.gateOnOff);
    host->SetParameter(kSwingStep + 1, 1);  // swing of the first step played
    Hold({60});
    RunUntil(kFirstStep + 1);
    ASSERT_FALSE(NoteOnSamples().empty());
    EXPECT_EQ(NoteOnSamples().front(), c.first) << "Swing On/Off " << c.swingOnOff << ", Gate On/Off " << c.gateOnOff;
  }
}

TEST_F(SequencerTest, VelocityComesFromTheStepOrTheHeldNote) {
  struct Case {
    float velocityOnOff, stepVelocity;
    int velocity;
  } cases[] = {{1, 1, 127}, {1, 0, 0}, {1, 0.5f, 64}, {1, 100 / 127.f, 100}, {0.7f, 1, 90}, {0, 0, 90}};
  for (const Case& c : cases) {
    Reset();
    host->SetParameter(kVelocityOnOff, c.velocityOnOff);
    host->SetParameter(kVelocityStep + 1, c.stepVelocity);  // "Velocity Step 2"
    Hold({60}, 90);
    RunUntil(kFirstStep + 1);
    EXPECT_EQ(StepMessages(), (Messages{On(kFirstStep, 60, c.velocity)}))
        << "Velocity On/Off " << c.velocityOnOff << ", step velocity " << c.stepVelocity;
  }
}

TEST_F(SequencerTest, GateZeroEndsTheStepOnItsOwnSample) {
  host->transport.Set(120, 800, false);  // steps of 50 samples
  host->SetParameter(kSync, 0.125f);
  Hold({60, 64});
  RunUntil(kFirstStep + 1);
  EXPECT_EQ(StepMessages(), (Messages{On(kFirstStep, 60, 127), On(kFirstStep, 64, 127), Off(kFirstStep, 60, 100),
                                      Off(kFirstStep, 64, 100)}));
}

TEST_F(SequencerTest, OnlyACellOfExactlyOneSounds) {
  host->SetParameter(MatrixIndex(1, 2), 0.5f);
  Hold({60, 64});
  RunUntil(kFirstStep + 200);
  EXPECT_EQ(StepMessages(), (Messages{On(kFirstStep, 64, 127), Off(kFirstStep + 100, 64, 100)}));
}

TEST_F(SequencerTest, StepLengthFromTheOwnTempoUnlessSyncIsExactlyOne) {
  struct Case {
    float syncOnOff, tempo;
    std::int64_t step;
  } cases[] = {{1, 0.24f, kStep}, {0, 0.24f, 2 * kStep}, {0.7f, 0.24f, 2 * kStep}, {0, 0.48f, kStep}};
  for (const Case& c : cases) {
    Reset();
    host->SetParameter(kSyncOnOff, c.syncOnOff);
    host->SetParameter(kTempo, c.tempo);
    Hold({60});
    RunUntil(kFirstStep + 2 * kStep + 1);
    ASSERT_GE(NoteOnSamples().size(), 2u);
    EXPECT_EQ(NoteOnSamples()[1] - NoteOnSamples()[0], c.step) << "Sync On/Off " << c.syncOnOff << ", tempo " << c.tempo;
  }
}

TEST_F(SequencerTest, LegatoHoldsTheRowIntoTheNextStepOnlyWhileLegatoIsOn) {
  for (float legatoOnOff : {1.f, 0.f, 0.5f}) {
    Reset();
    host->SetParameter(kLegatoOnOff, legatoOnOff);
    host->SetParameter(kLegatoStep + 1, 1);  // "Legato Step 2"
    Hold({60, 64});
    RunUntil(kFirstStep + kStep + 200);
    Messages held = {On(kFirstStep, 60, 127),         On(kFirstStep, 64, 127),        Off(kFirstStep + 100, 64, 100),
                     On(kFirstStep + kStep, 60, 127), Off(kFirstStep + kStep + 100, 60, 100)};
    Messages released = {On(kFirstStep, 60, 127),        On(kFirstStep, 64, 127),
                         Off(kFirstStep + 100, 60, 100), Off(kFirstStep + 100, 64, 100),
                         On(kFirstStep + kStep, 60, 127), Off(kFirstStep + kStep + 100, 60, 100)};
    EXPECT_EQ(StepMessages(), legatoOnOff == 1 ? held : released) << "Legato On/Off " << legatoOnOff;
  }
}

TEST_F(SequencerTest, LegatoIntoAStepThatDoesNotPlayTheNoteReleasesItThere) {
  struct Case {
    const char* what;
    float nextCell;
    int addedNote;  // arrives while the legato step sounds; 0 for none
    Messages expected;
  } cases[] = {
      {"cell of 0.5", 0.5f, 0, {Off(kFirstStep + 100, 64, 100), Off(kFirstStep + kStep, 60, 100)}},
      {"row changed", 1, 55, {Off(kFirstStep + 100, 64, 100), Off(kFirstStep + kStep, 60, 100), On(kFirstStep + kStep, 55, 127)}},
  };
  for (const Case& c : cases) {
    Reset();
    host->SetParameter(kLegatoOnOff, 1);
    host->SetParameter(kLegatoStep + 1, 1);
    host->SetParameter(MatrixIndex(1, 3), c.nextCell);
    Hold({60, 64});
    RunUntil(kFirstStep + 50);
    if (c.addedNote) Hold({c.addedNote});
    RunUntil(kFirstStep + kStep + 50);
    EXPECT_EQ(StepMessagesBetween(kFirstStep + 1, kFirstStep + kStep + 50), c.expected) << c.what;
  }
}

// The note-offs have to match what the step turned on, not what is held when the gate ends. Here
// 64 is released halfway through its gate, and its note-off still comes at 100 samples with the
// other one.
TEST_F(SequencerTest, NotesReleasedOrReorderedWhileAStepSoundsStillGetTheirNoteOff) {
  Hold({60, 64});
  RunUntil(kFirstStep + 50);
  Release({64});
  RunUntil(kFirstStep + 200);
  EXPECT_EQ(StepMessages(), (Messages{On(kFirstStep, 60, 127), On(kFirstStep, 64, 127), Off(kFirstStep + 100, 60, 100),
                                      Off(kFirstStep + 100, 64, 100)}));

  // A note that arrives puts the playback list back into arrival order until the step ends.
  SetUp();
  Hold({64});
  Hold({60});
  RunUntil(kFirstStep + kStep + 50);  // the second step plays its first row only: 60
  // In arrival order the list is 64, 60, 67, so row 1 now names 64 while 60 is sounding. Looking
  // the note up by row at the gate end would release 64 and leave 60 hanging.
  Hold({67});
  RunUntil(kFirstStep + kStep + 200);
  EXPECT_EQ(StepMessagesBetween(kFirstStep + kStep, kFirstStep + kStep + 200),
            (Messages{On(kFirstStep + kStep, 60, 127), Off(kFirstStep + kStep + 100, 60, 100)}));
}

TEST_F(SequencerTest, AStepThatStartsBeforeTheGateEndsReleasesThePreviousNotesFirst) {
  host->SetParameter(kSwingOnOff, 1);
  for (int step = 0; step < 8; ++step) host->SetParameter(kGateStep + step, 1);  // gates of 101/110 step
  host->SetParameter(kSwingStep + 3, 1);  // step 4 swings: it starts 2756 samples early
  Hold({60, 64, 67});
  RunUntil(kFirstStep + 2 * kStep + 10);
  std::int64_t fourth = kFirstStep + 2 * kStep - 2756;
  EXPECT_EQ(StepMessagesBetween(fourth, fourth + 1),
            (Messages{Off(fourth, 60, 100), On(fourth, 60, 127), On(fourth, 67, 127)}));
  Release({60, 64, 67});
  RunUntil(kFirstStep + 10 * kStep);
  EXPECT_TRUE(NoNoteLeftSounding(StepMessages()));
}

// Host grid: 120 bpm at 32768 Hz with Sync 0.5 makes steps of 8192 samples and song
// positions that are exact in a float.
class AlignedSequencerTest : public SequencerTest {
 protected:
  static constexpr double kGridRate = 32768;
  static constexpr std::int64_t kGrid = 8192;
};

TEST_F(AlignedSequencerTest, StepsStartOneSampleBeforeEachGridPoint) {
  host->transport.Set(120, kGridRate, true);
  // Five held notes let the rows identify the step: 60 and 64 mean step 2, 60 alone step 3, 60 and
  // 67 step 4. The gate is 8192 / 110, rounded to 74 samples.
  Hold({60, 64, 67, 72, 76});
  RunUntil(3 * kGrid + 100);
  // The grid point the transport starts on plays nothing; then steps 2, 3 and 4.
  EXPECT_EQ(StepMessages(), (Messages{On(kGrid - 1, 60, 127), On(kGrid - 1, 64, 127), Off(kGrid - 1 + 74, 60, 100),
                                      Off(kGrid - 1 + 74, 64, 100), On(2 * kGrid - 1, 60, 127),
                                      Off(2 * kGrid - 1 + 74, 60, 100), On(3 * kGrid - 1, 60, 127),
                                      On(3 * kGrid - 1, 67, 127), Off(3 * kGrid - 1 + 74, 60, 100),
                                      Off(3 * kGrid - 1 + 74, 67, 100)}));
}

// Messages sent within a block are recorded at its first sample, so 0, 16384 and 32768 stand for
// the first, third and fifth block. The three blocks between them play nothing.
TEST_F(AlignedSequencerTest, BlocksOneStepLongLoseEverySecondStep) {
  host->transport.Set(120, kGridRate, true);
  Hold({60});
  for (int block = 0; block < 6; ++block) host->ProcessReplacing(kGrid);
  EXPECT_EQ(NoteOnSamples(), (std::vector<std::int64_t>{0, 2 * kGrid, 4 * kGrid}));
}

// A host whose song position lags by a few samples between grid points, as Ardour's does
// (rounded down to a tick of 1/1920 beat, exact on the grid): the step of a grid point on a
// block boundary is not lost, it starts early in the next block with its own number.
TEST_F(SequencerTest, AStepOfAGridPointOnABlockBoundaryIsKeptWhenThePositionLags) {
  constexpr double kTempo = 150, kRate48k = 48000;
  constexpr int kBlock = 256;       // grid points every 2400 samples: on a boundary every 75 blocks
  constexpr int kBlocks = 75 * 4 + 1;  // 32 grid points after the start, and one block more
  auto play = [&](bool lagging) {
    Reset();
    host->SetParameter(kSync, 0.125f);
    host->transport.Set(kTempo, kRate48k, true);
    host->transport.advance = false;
    Hold({60, 64, 67, 72, 76});
    for (int block = 0; block < kBlocks; ++block) {
      const double sample = static_cast<double>(block) * kBlock;
      const double beats = sample * kTempo / (60 * kRate48k);
      host->transport.info.samplePos = sample;
      host->transport.info.ppqPos = lagging ? std::floor(beats * 1920) / 1920 : beats;
      host->ProcessReplacing(kBlock);
    }
    std::vector<std::pair<std::int64_t, int>> steps;  // block start and first note of each step
    for (const Message& m : StepMessages())
      if (m.NoteOn() && (steps.empty() || steps.back().first != m.sample)) steps.push_back({m.sample, m.data1});
    return steps;
  };
  const auto exact = play(false);
  const auto lagging = play(true);
  ASSERT_EQ(exact.size(), 32u) << "every grid point after the one the transport starts on";
  ASSERT_EQ(lagging.size(), exact.size());
  for (std::size_t i = 0; i < exact.size(); ++i) {
    EXPECT_EQ(lagging[i].second, exact[i].second) << "step " << i;
    EXPECT_LE(lagging[i].first - exact[i].first, kBlock) << "step " << i << " at most one block later";
  }
}

// The song starts one beat before zero, two grid points of half a beat each. The starting point
// plays nothing. Grid point -1 must wrap to step 8 and not become a negative step number, and
// point 0 is step 1.
TEST_F(AlignedSequencerTest, StepNumbersCountFromTheSongPositionAlsoBelowZero) {
  host->transport.Set(120, kGridRate, true, -1.0, -2 * kGrid);
  Hold({60, 64, 67, 72, 76});
  RunUntil(2 * kGrid);
  // Round(-1) gives step 8 (notes 1 and 5), Round(-0) step 1 (notes 1 to 4).
  EXPECT_EQ(StepMessagesBetween(0, kGrid + 100), (Messages{On(kGrid - 1, 60, 127), On(kGrid - 1, 76, 127),
                                                     Off(kGrid - 1 + 74, 60, 100), Off(kGrid - 1 + 74, 76, 100)}));
  // Note-offs are filtered out because those of step 8, due 74 samples after its start, also fall
  // into this window.
  Messages second;
  for (const Message& m : StepMessagesBetween(kGrid, 2 * kGrid))
    if (m.NoteOn()) second.push_back(m);
  EXPECT_EQ(second, (Messages{On(2 * kGrid - 1, 60, 127), On(2 * kGrid - 1, 64, 127), On(2 * kGrid - 1, 67, 127),
                              On(2 * kGrid - 1, 72, 127)}));
}

// Steps are due at samples 8191 and 16383, both inside the block. The step number comes from the
// song position at the start of the block, which is 0, so step 1 plays twice, each time with its
// notes released before the next start.
TEST_F(AlignedSequencerTest, TwoStepsInOneBlockGetTheSameNumber) {
  host->transport.Set(120, kGridRate, true);
  Hold({60, 64, 67, 72, 76});
  host->ProcessReplacing(20000);
  Messages step1 = {On(0, 60, 127), On(0, 64, 127), On(0, 67, 127), On(0, 72, 127),
                    Off(0, 60, 100), Off(0, 64, 100), Off(0, 67, 100), Off(0, 72, 100)};
  Messages both = step1;
  both.insert(both.end(), step1.begin(), step1.end());
  EXPECT_EQ(StepMessages(), both);
}

TEST_F(SequencerTest, OutputOrderRoundsToTheNearestOrderAtEveryStepEnd) {
  // After the first step ends, the second step plays the first entry of the sorted list.
  struct Case {
    float outputPriority;
    int first;
  } cases[] = {{0, 60}, {0.2f, 60}, {0.25f, 67}, {0.5f, 67}, {0.75f, 67}, {0.8f, 64}, {1, 64}};
  for (const Case& c : cases) {
    Reset();
    host->SetParameter(kOutputOrder, c.outputPriority);
    Hold({64, 60, 67});
    RunUntil(kFirstStep + kStep + 1);
    Messages second = StepMessagesBetween(kFirstStep + kStep, kFirstStep + kStep + 1);
    EXPECT_EQ(second, (Messages{On(kFirstStep + kStep, c.first, 127)})) << "Output Prioity " << c.outputPriority;
  }
}

TEST_F(SequencerTest, InputModeRoundsToTheNearestModeAtEveryStepEnd) {
  // Eight notes are held; the ninth arrives after the first step has ended, under the mode
  // that step end applied: low note (1) takes it only below the highest held note, high
  // note (2) only above the lowest, last note (3) always. A note taken displaces the
  // oldest, 40, and the second step plays the first held note in arrival order.
  struct Case {
    float inputPriority;
    int ninth;
    int first;
  } cases[] = {{0, 50, 40},    {0.2f, 50, 40},   {0.25f, 39, 40}, {0.5f, 50, 41},
               {0.75f, 39, 40}, {0.8f, 39, 41}, {1, 50, 41},      {1, 39, 41}};
  for (const Case& c : cases) {
    Reset();
    host->SetParameter(kInputMode, c.inputPriority);
    Hold({40, 41, 42, 43, 44, 45, 46, 47});
    RunUntil(kFirstStep + 200);  // past the first gate end
    Hold({c.ninth});
    RunUntil(kFirstStep + kStep + 1);
    Messages second = StepMessagesBetween(kFirstStep + kStep, kFirstStep + kStep + 1);
    EXPECT_EQ(second, (Messages{On(kFirstStep + kStep, c.first, 127)}))
        << "Input Prioity " << c.inputPriority << ", ninth note " << c.ninth;
  }
}

// After a step starts no other may start for its start offset plus 10 samples, however
// short the steps: 8 samples give steps every 10, and 12 samples with a swing offset of 3
// give steps every 13.
TEST_F(SequencerTest, AStepWaitsTheHoldOffAfterTheLastOne) {
  struct Case {
    double rate;
    float swing;
    std::int64_t spacing;
  } cases[] = {{128, 0, 10}, {192, 1, 13}};
  for (const Case& c : cases) {
    Reset();
    host->transport.Set(120, c.rate, false);
    host->SetParameter(kSync, 0.125f);
    host->SetParameter(kSwingOnOff, 1);
    for (int step = 0; step < 8; ++step) host->SetParameter(kSwingStep + step, c.swing);
    Hold({60});
    RunUntil(kFirstStep + 200);
    const std::vector<std::int64_t> starts = NoteOnSamples();
    ASSERT_GE(starts.size(), 10u) << "sample rate " << c.rate;
    for (std::size_t i = 2; i < starts.size(); ++i)
      EXPECT_EQ(starts[i] - starts[i - 1], c.spacing) << "sample rate " << c.rate << ", step " << i;
  }
}

TEST_F(AlignedSequencerTest, ABlockOfNoSamplesStillAlignsTheNextStep) {
  host->transport.Set(120, kGridRate, true, 0.25);  // half a step before grid point 1
  host->ClearRecords();
  // The empty block has to read the time and move the next step to 4096 samples ahead. The
  // transport then stops, so later blocks run free from there. Without this alignment the first
  // step would be due at 21049, beyond the end of the run.
  host->ProcessReplacing(0);
  EXPECT_EQ(host->CountCalls(audioMasterGetTime), 1);
  host->transport.Set(120, kGridRate, false);
  Hold({60});
  RunUntil(kGrid);
  EXPECT_EQ(NoteOnSamples(), std::vector<std::int64_t>{kGrid / 2 - 1});
}

// process reads the host's tempo and Sync once, when it has no step length yet, and never
// the plug-in's own tempo: later changes of either, and "Sync On/Off" off, change nothing.
TEST_F(SequencerTest, ProcessTakesTheStepLengthOnceAndAccumulates) {
  host->SetParameter(kSyncOnOff, 0);
  host->SetParameter(kTempo, 0.24f);  // 60 bpm of its own
  Hold({60});
  RunUntil(kFirstStep + 1, false);
  host->transport.Set(60, kRate, false);
  host->SetParameter(kSync, 1);
  RunUntil(kFirstStep + 2 * kStep + 1, false);
  EXPECT_EQ(NoteOnSamples(), (std::vector<std::int64_t>{kFirstStep, kFirstStep + kStep, kFirstStep + 2 * kStep}));

  for (int c = 0; c < 2; ++c) {
    host->Output(c).assign(8, 0.5f);
    host->Input(c).assign(8, 0.25f);
  }
  host->Process(8);
  for (int c = 0; c < 2; ++c)
    for (float sample : host->Output(c)) EXPECT_EQ(sample, static_cast<float>(0.75 + 1e-25));
}

// The 0.9 in the output must be gone afterwards, since this call replaces and does not add. On
// silent input the offset is all that remains, while at -0.5 it disappears in float rounding.
TEST_F(SequencerTest, ProcessReplacingPassesTheAudioThroughWithATinyOffset) {
  for (int c = 0; c < 2; ++c) {
    host->Output(c).assign(16, 0.9f);
    host->Input(c).assign(16, 0.f);
  }
  host->Input(1)[3] = -0.5f;
  host->ProcessReplacing(16);
  for (int c = 0; c < 2; ++c)
    for (int n = 0; n < 16; ++n)
      EXPECT_EQ(host->Output(c)[n], c == 1 && n == 3 ? static_cast<float>(-0.5 + 1e-25) : 1e-25f) << c << ", " << n;
}

TEST_F(SequencerTest, WithoutTimeInformationTheSequencerKeepsItsTiming) {
  Hold({60});
  RunUntil(kFirstStep + 1);
  // From here on the host gives no time information, and the last known step length has to carry
  // both the pending step and the one after it.
  host->transport.answer = false;
  RunUntil(kFirstStep + 2 * kStep + 1);
  EXPECT_EQ(NoteOnSamples(), (std::vector<std::int64_t>{kFirstStep, kFirstStep + kStep, kFirstStep + 2 * kStep}));
}

TEST_F(SequencerTest, AStepPassedWhileRunningFreeStartsAtOnce) {
  Hold({60, 64});
  RunUntil(30000);
  // Swing switched on for the pending step moves its start 2756 samples back, before the
  // clock: the step starts at the next sample instead of never.
  host->SetParameter(kSwingOnOff, 1);
  host->SetParameter(kSwingStep + 2, 1);
  RunUntil(30001);
  EXPECT_EQ(StepMessagesBetween(30000, 30001), (Messages{On(30000, 60, 127)}));
  host->SetParameter(kSwingStep + 2, 0);
  RunUntil(30000 + kStep + 1);
  EXPECT_EQ(NoteOnSamples().back(), 30000 + kStep);
}

// While an object of this class lives, a division by zero, an invalid operation or an overflow
// raises a signal under glibc, so the test fails even if the result is later thrown away.
// Elsewhere no traps are set and only the flags are cleared at the end.
class FloatingPointTraps {
 public:
  FloatingPointTraps() {
#if defined(__GLIBC__)
    feenableexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
#endif
  }
  ~FloatingPointTraps() {
#if defined(__GLIBC__)
    fedisableexcept(FE_ALL_EXCEPT);
#endif
    std::feclearexcept(FE_ALL_EXCEPT);
  }
};

TEST_F(SequencerTest, DegenerateTimingStartsNoStepAndTrapsNothing) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    double tempo, rate, ppq;
    bool playing;
    float sync, syncOnOff, ownTempo;
    bool noStepLength = true;
    bool forProcess = true;  // process always takes the host's tempo
  } cases[] = {
      {"host tempo 0", 0, kRate, 0, false, 0.5f, 1, 0},
      {"host tempo 0, playing", 0, kRate, 3.3, true, 0.5f, 1, 0},
      {"sample rate 0", 120, 0, 0, true, 0.5f, 1, 0},
      {"Sync 0", 120, kRate, 1.25, true, 0, 1, 0},
      {"own tempo 0", 120, kRate, 0, false, 0.5f, 0, 0, true, false},
      {"negative tempo", -120, kRate, 0, true, 0.5f, 1, 0},
      {"tempo NaN", kNaN, kRate, 0, true, 0.5f, 1, 0},
      {"sample rate infinite", 120, kInf, 0, true, 0.5f, 1, 0},
      {"song position NaN", 120, kRate, kNaN, true, 0.5f, 1, 0, false, false},
      {"tiny tempo", 1e-30, kRate, 1e300, true, 1, 1, 0},
      {"huge tempo", 1e300, kRate, -1e300, true, 0.125f, 1, 0},
      {"huge sample rate", 120, 1e300, 0, false, 1, 1, 0},
      {"tiny sample rate", 120, 1e-300, 0, true, 1e-30f, 1, 0},
  };
  for (const Case& c : cases) {
    for (bool replacing : {true, false}) {
      if (!replacing && !c.forProcess) continue;
      Reset();
      host->transport.Set(c.tempo, c.rate, c.playing, c.ppq, 1e6);
      host->SetParameter(kSync, c.sync);
      host->SetParameter(kSyncOnOff, c.syncOnOff);
      host->SetParameter(kTempo, c.ownTempo);
      Hold({60, 64});
      {
        FloatingPointTraps traps;
        for (int block = 0; block < 50; ++block) replacing ? host->ProcessReplacing(512) : host->Process(512);
      }
      EXPECT_TRUE(StepMessages().empty()) << c.what << (replacing ? ", processReplacing" : ", process");
      if (!c.noStepLength) continue;

      // Timing that becomes valid again picks up the step that is overdue at once.
      host->transport.Set(120, kRate, false);
      host->SetParameter(kSync, 0.5f);
      host->SetParameter(kSyncOnOff, 1);
      host->ClearRecords();
      std::int64_t now = host->SamplesProcessed();
      host->RunSamples(1, replacing);
      EXPECT_EQ(NoteOnSamples(), std::vector<std::int64_t>{now}) << c.what << (replacing ? ", processReplacing" : ", process");
    }
  }
}

}  // namespace
