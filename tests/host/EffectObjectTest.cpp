// The effect as a host finds it: creation, declared properties and the fixed queries.
#include <cstring>

#include "AllocationCounter.h"
#include "HostFixture.h"
#include "TestHost.h"

namespace {

// A zero answer stops creation after the version query: that is the one host call recorded, and it
// came without an effect pointer because no effect existed yet.
TEST(EntryPoint, VersionAnswerZeroCreatesNoEffect) {
  mhost::Host host(PluginPath());
  ASSERT_TRUE(host.Loaded()) << host.LoadError();
  host.versionAnswer = 0;
  EXPECT_FALSE(host.Create());
  EXPECT_EQ(host.Effect(), nullptr);
  ASSERT_EQ(host.Calls().size(), 1u);
  EXPECT_EQ(host.Calls()[0].opcode, audioMasterVersion);
  EXPECT_FALSE(host.Calls()[0].withEffect);
}

// Only zero refuses. 1, 2400 and -7 show that neither a minimum version nor the sign of the answer
// matters.
TEST(EntryPoint, AnyNonZeroVersionCreatesAnEffect) {
  for (VstIntPtr answer : {VstIntPtr{1}, VstIntPtr{2400}, VstIntPtr{-7}}) {
    mhost::Host host(PluginPath());
    host.versionAnswer = answer;
    EXPECT_TRUE(host.Create()) << "version answer " << answer;
  }
}

// Each allocation of creation in turn runs out of memory: the entry point answers no
// effect and gives back everything it took, and the next creation works.
TEST(EntryPoint, OutOfMemoryDuringCreationAnswersNoEffect) {
  // Where the counting entry points are not built, no allocation would fail, so the warm-up
  // creation below would return an effect and its assertion would fail.
  if (!alloccount::Available()) GTEST_SKIP() << "failing allocations need glibc and no sanitizer allocator";
  mhost::Library library(PluginPath());
  ASSERT_TRUE(library.Loaded()) << library.Error();
  testhost::TestHost host;
  {
    // What the first creation and the first failure set up once and keep (the unwinder's
    // caches among them) is not memory left behind.
    alloccount::FailingScope failing(0);
    ASSERT_EQ(host.Create(library.Entry()), nullptr);
  }
  int failures = 0;
  // The loop sets no upper bound because it finds the end itself: if creation makes N allocations,
  // indices 0 to N-1 each fail once, and index N is never reached, so that creation succeeds.
  for (long index = 0;; ++index) {
    AEffect* effect = nullptr;
    bool failed = false;
    long allocations = 0, releases = 0;
    {
      // Index 3 lets three allocations through and fails the fourth; later ones succeed again, so
      // cleaning up can still allocate. The failed one is not counted, which is why a full
      // clean-up leaves allocations equal to releases. The results go into plain variables inside
      // the block, so that what the checks below allocate stays out of the counts.
      alloccount::CountingScope counting;
      alloccount::FailingScope failing(index);
      effect = host.Create(library.Entry());
      failed = failing.Failed();
      allocations = counting.Allocations();
      releases = counting.Releases();
    }
    // Creation finished before reaching the index, so every allocation has had its turn. This last
    // effect is real and has to be closed.
    if (!failed) {
      ASSERT_NE(effect, nullptr);
      effect->dispatcher(effect, effClose, 0, 0, nullptr, 0);
      break;
    }
    ++failures;
    EXPECT_EQ(effect, nullptr) << "allocation " << index << " failed";
    EXPECT_EQ(allocations, releases) << "allocation " << index << " failed: memory left behind";
    // An effect returned in spite of the failure is already reported above; closing it keeps it
    // from lingering through the next rounds.
    if (effect) effect->dispatcher(effect, effClose, 0, 0, nullptr, 0);
  }
  EXPECT_GE(failures, 251) << "the event records alone are 251 allocations";
}

TEST_F(HostTest, DeclaresItsProperties) {
  AEffect* e = host->Effect();
  EXPECT_EQ(e->magic, FourCharCode('V', 's', 't', 'P'));
  EXPECT_EQ(e->numPrograms, 16);
  EXPECT_EQ(e->numParams, 90);
  EXPECT_EQ(e->numInputs, 2);
  EXPECT_EQ(e->numOutputs, 2);
  // The flags are compared as a whole (256 + 16 + 8 + 1), so an extra bit fails the test just as a
  // missing one does.
  EXPECT_EQ(e->flags, 281);
  EXPECT_EQ(e->uniqueID, 0x38353237);
  EXPECT_EQ(e->version, 1);
  EXPECT_EQ(e->initialDelay, 0);
  EXPECT_FLOAT_EQ(e->ioRatio, 1.f);
  EXPECT_NE(e->processReplacing, nullptr);
  const char zeros[sizeof e->future] = {};
  EXPECT_EQ(std::memcmp(e->future, zeros, sizeof zeros), 0);
}

TEST_F(HostTest, BaseAnswers) {
  EXPECT_EQ(host->Dispatch(effGetVstVersion), 2300);
  EXPECT_EQ(host->Dispatch(effGetPlugCategory), kPlugCategSynth);
  EXPECT_EQ(host->Dispatch(effIdentify), FourCharCode('N', 'v', 'E', 'f'));
  EXPECT_EQ(host->Dispatch(effGetProgram), 0);
  EXPECT_EQ(host->Dispatch(effCanBeAutomated, 5), 1);
  EXPECT_EQ(host->Dispatch(effGetNumProgramCategories), 1);
  EXPECT_EQ(host->Dispatch(effCopyProgram, 3), 0);
  void* chunk = nullptr;
  // The answer to effGetChunk is a size in bytes: 0 means that the effect offers no chunk.
  EXPECT_EQ(host->Dispatch(effGetChunk, 0, 0, &chunk), 0);
  EXPECT_EQ(host->Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.f), 0);
  EXPECT_EQ(host->Dispatch(effSetBlockSize, 0, 256), 0);
  EXPECT_EQ(host->Dispatch(effLastKnownOpcode), 0);
}

TEST_F(HostTest, NamesAndVendorVersion) {
  EXPECT_EQ(host->Text(effGetEffectName), "Moltrevanic");
  EXPECT_EQ(host->Text(effGetVendorString), "Quillet");
  EXPECT_EQ(host->Text(effGetProductString), "Moltrevanic");
  // Text() hands back only the string, so the query is sent once more directly to check its return
  // value.
  char buffer[64];
  EXPECT_EQ(host->Dispatch(effGetEffectName, 0, 0, buffer), 1);
  EXPECT_EQ(host->Dispatch(effGetVendorVersion), 1);
}

TEST_F(HostTest, ProgramsAfterCreation) {
  for (int i = 0; i < 16; ++i) {
    char name[64];
    ASSERT_EQ(host->Dispatch(effGetProgramNameIndexed, i, 0, name), 1);
    EXPECT_EQ(std::string(name), "Preset " + std::to_string(i));
  }
  // Asking for names by index must not select a program: after the query for index 15 the current
  // one is still program 0.
  EXPECT_EQ(host->Text(effGetProgramName), "Preset 0");
}

// The match is exact: a different capital, one letter more or one letter less each turn a known
// capability into -1, the answer for a definite no.
TEST_F(HostTest, CanDoAnswersOnlyTheFiveCapabilities) {
  struct Case {
    const char* text;
    VstIntPtr answer;
  } cases[] = {
      {"receiveVstEvents", 1},    {"receiveVstMidiEvent", 1}, {"sendVstEvents", 1},
      {"sendVstMidiEvent", 1},    {"receiveVstTimeInfo", 1},  {"ReceiveVstMidiEvent", -1},
      {"receiveVstMidiEvents", -1}, {"receiveVstMidiEven", -1}, {"", -1},
      {"offline", -1},            {"sendVstTimeInfo", -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(host->Dispatch(effCanDo, 0, 0, const_cast<char*>(c.text)), c.answer) << '"' << c.text << '"';
}

TEST_F(HostTest, PinProperties) {
  struct Case {
    VstInt32 opcode;
    VstInt32 index;
    const char* label;
  } cases[] = {{effGetInputProperties, 0, "Input #1"},
               {effGetInputProperties, 1, "Input #2"},
               {effGetOutputProperties, 0, "Output #1"},
               {effGetOutputProperties, 1, "Output #2"}};
  for (const Case& c : cases) {
    VstPinProperties pin;
    // The fill pattern makes any field the effect does not write recognisable afterwards.
    std::memset(&pin, 0x5A, sizeof pin);
    // This bit is set beforehand to show that the effect assigns the flags instead of adding to
    // them: 4 combined with 3 would give 7, not 3.
    pin.flags = kVstPinUseSpeaker;
    ASSERT_EQ(host->Dispatch(c.opcode, c.index, 0, &pin), 1) << c.label;
    EXPECT_STREQ(pin.label, c.label);
    EXPECT_EQ(pin.flags, 3) << c.label;
    EXPECT_EQ(pin.arrangementType, 0x5A5A5A5A) << "the host's fields stay as passed";
    EXPECT_EQ(static_cast<unsigned char>(pin.shortLabel[0]), 0x5A);
  }
  for (VstInt32 opcode : {effGetInputProperties, effGetOutputProperties}) {
    // With two pins each way, 2 is the first index past the end. The whole record is compared, so
    // even a partial write before the refusal would show.
    for (VstInt32 index : {2, -1, 100}) {
      VstPinProperties pin, before;
      std::memset(&pin, 0x33, sizeof pin);
      before = pin;
      EXPECT_EQ(host->Dispatch(opcode, index, 0, &pin), 0);
      EXPECT_EQ(std::memcmp(&pin, &before, sizeof pin), 0) << "pin " << index << " left untouched";
    }
  }
}

TEST_F(HostTest, VuIsZeroAlsoAfterProcessing) {
  EXPECT_EQ(host->Dispatch(effGetVu), 0);
  // Loud input on both channels would move a meter that followed the signal.
  host->Input(0).assign(64, 0.9f);
  host->Input(1).assign(64, -0.9f);
  host->ProcessReplacing(64);
  EXPECT_EQ(host->Dispatch(effGetVu), 0);
}

TEST_F(HostTest, EveryResumeAsksForMidiOnceAndSuspendAsksNothing) {
  // Drops the calls recorded during set-up, so the counts below start from 0. They add up across
  // the test: 0 after the suspend, 1 after the first resume, 2 after the second.
  host->ClearRecords();
  host->Dispatch(effMainsChanged, 0, 0);
  EXPECT_EQ(host->CountCalls(audioMasterWantMidi), 0);
  host->Dispatch(effMainsChanged, 0, 1);
  EXPECT_EQ(host->CountCalls(audioMasterWantMidi), 1);
  host->Dispatch(effMainsChanged, 0, 0);
  host->Dispatch(effMainsChanged, 0, 1);
  EXPECT_EQ(host->CountCalls(audioMasterWantMidi), 2);
  for (const mhost::HostCall& call : host->Calls())
    if (call.opcode == audioMasterWantMidi) {
      EXPECT_EQ(call.value, 1);
    }
}

TEST_F(HostTest, CloseAnswersOne) { EXPECT_EQ(host->Close(), 1); }

// Only the first instance is changed, so a value shared between effects instead of held by each
// would show up in the second.
TEST(EntryPoint, TwoInstancesAreIndependent) {
  mhost::Host first(PluginPath()), second(PluginPath());
  ASSERT_TRUE(first.Create());
  ASSERT_TRUE(second.Create());
  EXPECT_NE(first.Effect(), second.Effect());
  first.SetParameter(20, 1.f);
  first.Dispatch(effSetProgram, 0, 3);
  char name[] = "Mine";
  first.Dispatch(effSetProgramName, 0, 0, name);
  EXPECT_EQ(second.GetParameter(20), 0.f);
  EXPECT_EQ(second.Dispatch(effGetProgram), 0);
  EXPECT_EQ(second.Text(effGetProgramName), "Preset 0");
  EXPECT_EQ(first.Text(effGetProgramName), "Mine");
  // The first closes while the second is still in use; the second must go on answering.
  EXPECT_EQ(first.Close(), 1);
  EXPECT_EQ(second.Text(effGetEffectName), "Moltrevanic");
}

}  // namespace

namespace {

TEST_F(HostTest, EditorRectangleIsEmptyBeforeTheFirstOpen) {
  ERect* rect = nullptr;
  // The effect hands out a pointer to a rectangle of its own through the address passed; the
  // caller frees nothing.
  EXPECT_EQ(host->Dispatch(effEditGetRect, 0, 0, &rect), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->top, 0);
  EXPECT_EQ(rect->left, 0);
  EXPECT_EQ(rect->bottom, 0);
  EXPECT_EQ(rect->right, 0);
  EXPECT_EQ(host->Dispatch(effEditGetRect, 0, 0, nullptr), 0) << "no place for the answer";
  // Idle and close arrive here without an open before them, and both simply answer 0.
  EXPECT_EQ(host->Dispatch(effEditIdle), 0);
  EXPECT_EQ(host->Dispatch(effEditClose), 0);
}

}  // namespace
