// Parameters and programs as a host sees them: defaults, names, display texts, clamping,
// index 999, program changes and program names.
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "HostFixture.h"

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace {

// Positive whether char is signed or not, so c == kMarker holds on every platform. It must not be
// zero, because Query looks for the first zero, nor a character that occurs in an expected text.
constexpr char kMarker = 0x7F;

// What a text query wrote into a marker-filled buffer.
struct TextAnswer {
  VstIntPtr result = 0;
  bool terminated = false;     // a zero was written
  std::string text;            // up to the zero
  bool tailUntouched = false;  // every byte after the zero still holds the marker
  bool untouched = false;      // the whole buffer still holds the marker
};

// Gives the plug-in 256 marker bytes, far more than any text expected here, so that writes beyond
// the terminator show up. "Preset 15" should fill bytes 0 to 8, put the zero at 9 and leave 10 to
// 255 as they were. Without a zero, terminated, text and tailUntouched keep their defaults.
TextAnswer Query(mhost::Host& host, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0) {
  char buffer[256];
  std::memset(buffer, kMarker, sizeof buffer);
  TextAnswer answer;
  answer.result = host.Dispatch(opcode, index, value, buffer);
  // memchr is bounded by the buffer; strlen would run off its end when the plug-in wrote no
  // terminator.
  const char* zero = static_cast<const char*>(std::memchr(buffer, 0, sizeof buffer));
  answer.untouched = true;
  // Has to come before the early return: a call that writes nothing leaves no zero either. Bytes
  // written without a terminator leave both untouched and terminated false.
  for (char c : buffer) answer.untouched = answer.untouched && c == kMarker;
  if (!zero) return answer;
  answer.terminated = true;
  answer.text.assign(buffer, static_cast<std::size_t>(zero - buffer));
  answer.tailUntouched = true;
  // Runs zero times when the terminator is the last byte, and tailUntouched then stays true.
  for (const char* c = zero + 1; c < buffer + sizeof buffer; ++c)
    answer.tailUntouched = answer.tailUntouched && *c == kMarker;
  return answer;
}

// The defaults as a list of indices: 1 at these, 0.5 at index 2, 0 elsewhere.
float ExpectedDefault(int index) {
  // Built on the first call and shared by later ones. By the names tested below, 10 to 19 are all
  // eight steps of note 1 plus steps 1 and 2 of note 2, and 66 to 73 are the velocity steps.
  static const std::set<int> ones = [] {
    std::set<int> set = {3, 6, 7, 26, 29, 34, 39, 46, 49, 54};
    for (int i = 10; i <= 19; ++i) set.insert(i);
    for (int i = 66; i <= 73; ++i) set.insert(i);
    return set;
  }();
  if (index == 2) return 0.5f;
  return ones.count(index) ? 1.f : 0.f;
}

// Reads the current program, so two snapshots are comparable when the same program is selected for
// both. Comparing the vectors uses float equality, which takes -0 for 0; Bits is there for tests
// that need more.
std::vector<float> AllValues(mhost::Host& host) {
  std::vector<float> values;
  for (int k = 0; k < 90; ++k) values.push_back(host.GetParameter(k));
  return values;
}

// The float's bits as text, so that a failure shows -0 and subnormals as they are.
std::string Bits(float value) {
  // "0x", eight digits and the terminator take 11 of the 16 bytes; 1.0f gives 0x3f800000.
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(std::bit_cast<std::uint32_t>(value)));
  return text;
}

#if defined(__SSE__) || defined(__x86_64__)
constexpr bool kHasMxcsr = true;
unsigned ReadMxcsr() { return _mm_getcsr(); }
void WriteMxcsr(unsigned word) { _mm_setcsr(word); }
#else
constexpr bool kHasMxcsr = false;
unsigned ReadMxcsr() { return 0; }
void WriteMxcsr(unsigned) {}
#endif

TEST_F(HostTest, EveryProgramStartsWithTheDefaultTable) {
  for (int program = 0; program < 16; ++program) {
    host->Dispatch(effSetProgram, 0, program);
    // Stops the test if the switch failed, since the 90 comparisons below would then read another
    // program.
    ASSERT_EQ(host->Dispatch(effGetProgram), program);
    for (int k = 0; k < 90; ++k)
      EXPECT_EQ(host->GetParameter(k), ExpectedDefault(k)) << "program " << program << ", parameter " << k;
  }
}

TEST_F(HostTest, FreshEffectAnswers) {
  EXPECT_EQ(host->GetParameter(2), 0.5f);
  EXPECT_EQ(host->GetParameter(4), 0.f);
  EXPECT_EQ(host->Text(effGetParamDisplay, 2), "0.50");
  // Names are compared letter for letter, so the spelling is part of what the test pins.
  EXPECT_EQ(host->Text(effGetParamName, 0), "Input Prioity");
  EXPECT_EQ(host->Text(effGetProgramName), "Preset 0");
  EXPECT_EQ(host->Dispatch(effGetProgram), 0);
  TextAnswer last = Query(*host, effGetProgramNameIndexed, 15);
  EXPECT_EQ(last.result, 1);
  EXPECT_EQ(last.text, "Preset 15");
  EXPECT_TRUE(last.tailUntouched);
}

TEST_F(HostTest, NamesOfEveryFamily) {
  struct Case {
    VstInt32 index;
    const char* name;
  };
  // Matrix indices run through the steps first, then the notes: 10 + 8 * (note - 1) + (step - 1),
  // so step 2 of note 5 is 10 + 32 + 1 = 43. Beyond 89 the name is "undefined", while 9 and
  // negative indices give "par" and the number.
  const Case cases[] = {
      {0, "Input Prioity"},
      {1, "Output Prioity"},
      {2, "Sync"},
      {3, "Sync On/Off"},
      {4, "Tempo"},
      {5, "Swing On/Off"},
      {6, "Velocity On/Off"},
      {7, "Gate On/Off"},
      {8, "Legato On/Off"},
      {9, "par9"},
      {10, "Note Matrix Step 1 Note 1"},
      {17, "Note Matrix Step 8 Note 1"},
      {18, "Note Matrix Step 1 Note 2"},
      {43, "Note Matrix Step 2 Note 5"},
      {57, "Note Matrix Step 8 Note 6"},
      {58, "Gate Step 1"},
      {65, "Gate Step 8"},
      {66, "Velocity Step 1"},
      {73, "Velocity Step 8"},
      {74, "Swing Step 1"},
      {81, "Swing Step 8"},
      {82, "Legato Step 1"},
      {89, "Legato Step 8"},
      {90, "undefined"},
      {999, "undefined"},
      {std::numeric_limits<VstInt32>::max(), "undefined"},
      {-1, "par-1"},
      {-5, "par-5"},
      {std::numeric_limits<VstInt32>::min(), "par-2147483648"},
  };
  for (const Case& c : cases) {
    TextAnswer answer = Query(*host, effGetParamName, c.index);
    EXPECT_EQ(answer.result, 0) << "index " << c.index;
    EXPECT_EQ(answer.text, c.name) << "index " << c.index;
    EXPECT_TRUE(answer.tailUntouched) << "index " << c.index;
  }
  std::set<std::string> names;
  for (int k = 0; k < 90; ++k) {
    TextAnswer answer = Query(*host, effGetParamName, k);
    // 25 is the length of "Note Matrix Step 1 Note 1", the longest form of name.
    EXPECT_LE(answer.text.size(), 25u) << "index " << k;
    EXPECT_TRUE(answer.tailUntouched) << "index " << k;
    EXPECT_TRUE(names.insert(answer.text).second) << "index " << k << " repeats " << answer.text;
  }
}

TEST_F(HostTest, DisplayRoundsTheExactValueToHundredthsHalvesUp) {
  struct Case {
    float value;
    const char* text;
  };
  // Ties separate this rule from others: 0.125 is exactly 12.5 hundredths and must give 0.13,
  // where rounding halves to even gives 0.12. 0.005f lies slightly under 0.005, yet multiplied by
  // 100 in float it becomes exactly 0.5 and would round up to 0.01.
  const Case cases[] = {
      {0.f, "0.00"},
      {-0.f, "0.00"},
      {std::numeric_limits<float>::denorm_min(), "0.00"},
      {0.5f, "0.50"},
      {1.f, "1.00"},
      {1.f / 127, "0.01"},
      {100.f / 127, "0.79"},
      // The only floats exactly halfway between two hundredths.
      {0.125f, "0.13"},
      {0.375f, "0.38"},
      {0.625f, "0.63"},
      {0.875f, "0.88"},
      {std::nextafter(0.125f, 0.f), "0.12"},
      // Just below or above a half, where rounding the product in float would go wrong.
      {0.005f, "0.00"},
      {0.285f, "0.28"},
      {0.565f, "0.56"},
      {0.045f, "0.05"},
      {0.995f, "1.00"},
      {std::nextafter(1.f, 0.f), "1.00"},
  };
  for (const Case& c : cases) {
    // Parameter 66 starts at 1, so a value that was not stored would show as "1.00".
    host->SetParameter(66, c.value);
    TextAnswer answer = Query(*host, effGetParamDisplay, 66);
    EXPECT_EQ(answer.result, 0);
    EXPECT_EQ(answer.text, c.text) << "value " << c.value;
    EXPECT_TRUE(answer.tailUntouched) << "value " << c.value;
  }
  // Negative indices give "undefined" here, unlike the name query, which answers "par-1".
  for (VstInt32 index : {90, -1, 999, std::numeric_limits<VstInt32>::min()}) {
    TextAnswer answer = Query(*host, effGetParamDisplay, index);
    EXPECT_EQ(answer.text, "undefined") << "index " << index;
    EXPECT_TRUE(answer.tailUntouched) << "index " << index;
  }
}

TEST_F(HostTest, LabelIsPercentForEveryIndex) {
  for (VstInt32 index : {0, 45, 89, 90, -1, 999}) {
    TextAnswer answer = Query(*host, effGetParamLabel, index);
    EXPECT_EQ(answer.result, 0);
    EXPECT_EQ(answer.text, "%") << "index " << index;
    EXPECT_TRUE(answer.tailUntouched) << "index " << index;
  }
}

// Flush-to-zero and denormals-are-zero on this thread while it lives, as many hosts set
// them on their audio threads; a plain comparison then sees a subnormal as 0.
class FlushDenormals {
 public:
  // With on false the control word is neither read nor written, so the thread keeps whatever mode
  // it had.
  explicit FlushDenormals(bool on) : saved_(on ? ReadMxcsr() : 0), on_(on) {
    // OR keeps the rounding mode and exception masks the thread already had.
    if (on_) WriteMxcsr(saved_ | kFlushToZero | kDenormalsAreZero);
  }
  ~FlushDenormals() {
    if (on_) WriteMxcsr(saved_);
  }
  // A copy would write the saved word back a second time, possibly after another scope had changed
  // it.
  FlushDenormals(const FlushDenormals&) = delete;
  FlushDenormals& operator=(const FlushDenormals&) = delete;

  static constexpr bool kAvailable = kHasMxcsr;

 private:
  static constexpr unsigned kFlushToZero = 0x8000, kDenormalsAreZero = 0x40;
  // Declared before on_ and so initialised first; the constructor must test its parameter, because
  // on_ has no value yet at that point.
  unsigned saved_;
  bool on_;
};

TEST_F(HostTest, ValuesAreClampedAndWrittenThroughToTheProgram) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  constexpr float tiny = std::numeric_limits<float>::denorm_min();
  struct Case {
    float value;
    float stored;
  };
  // Filled before flushing is switched on, since halving the smallest normal number under
  // flush-to-zero would give 0 and spoil the expectation. The sign matters: -0 stays -0, but a
  // negative subnormal becomes +0. With denormals-are-zero, "value < 0" is false for -tiny, so a
  // clamp built on that comparison would let it through.
  const Case cases[] = {
      {1.5f, 1.f},
      {-0.2f, 0.f},
      {std::numeric_limits<float>::quiet_NaN(), 0.f},
      {-std::numeric_limits<float>::quiet_NaN(), 0.f},
      {inf, 1.f},
      {-inf, 0.f},
      {std::nextafter(1.f, 2.f), 1.f},
      {std::numeric_limits<float>::max(), 1.f},
      {-tiny, 0.f},
      {-std::numeric_limits<float>::min() / 2, 0.f},
      // In-range values stay exactly as set.
      {0.3f, 0.3f},
      {tiny, tiny},
      {std::numeric_limits<float>::min() / 2, std::numeric_limits<float>::min() / 2},
      {-0.f, -0.f},
      {1.f, 1.f},
  };
  for (bool flush : {false, true}) {
    if (flush && !FlushDenormals::kAvailable) continue;
    FlushDenormals flushing(flush);
    for (const Case& c : cases) {
      host->SetParameter(66, c.value);
      const char* mode = flush ? " with FTZ/DAZ" : "";
      // Compared as text because float equality takes -0 for 0 and, while flushing, a subnormal
      // for 0 as well.
      EXPECT_EQ(Bits(host->GetParameter(66)), Bits(c.stored)) << "set " << Bits(c.value) << mode;
      // Leaving program 0 and returning shows whether the value reached the program itself and
      // survives a switch.
      host->Dispatch(effSetProgram, 0, 1);
      host->Dispatch(effSetProgram, 0, 0);
      EXPECT_EQ(Bits(host->GetParameter(66)), Bits(c.stored)) << "program 0 after set " << Bits(c.value) << mode;
    }
  }
}

TEST_F(HostTest, IndicesOutsideTheTableChangeNothing) {
  const std::vector<float> before = AllValues(*host);
  host->ClearRecords();
  // 998 and 1000 are the neighbours of the special index 999, which must not share its effect.
  for (VstInt32 index : {90, -1, 998, 1000, std::numeric_limits<VstInt32>::min(), std::numeric_limits<VstInt32>::max()}) {
    host->SetParameter(index, 0.3f);
    EXPECT_EQ(host->GetParameter(index), 0.f) << "index " << index;
  }
  EXPECT_EQ(host->GetParameter(999), 0.f);
  EXPECT_EQ(AllValues(*host), before);
  // Covers the reads too, including the one of 999: none of them may call the host.
  EXPECT_TRUE(host->Calls().empty());
}

TEST_F(HostTest, Index999SendsAllNotesOffOnEveryChannelAndStoresNothing) {
  // Moves one value off its default, so that a reset to the defaults would not pass for
  // "unchanged".
  host->SetParameter(20, 1);
  const std::vector<float> before = AllValues(*host);
  host->ClearRecords();
  host->SetParameter(999, 0.7f);
  const std::vector<mhost::ReceivedMidi> midi = host->MidiReceived();
  // The loop indexes 16 entries, so a shorter list has to end the test here.
  ASSERT_EQ(midi.size(), 16u);
  for (int channel = 0; channel < 16; ++channel) {
    const VstMidiEvent& event = midi[channel].event;
    EXPECT_EQ(event.type, kVstMidiType) << "message " << channel;
    EXPECT_EQ(event.byteSize, 24) << "message " << channel;  // the 2.3 count, without type and byteSize
    EXPECT_EQ(event.deltaFrames, 0) << "message " << channel;
    // midiData holds char, which may be signed; without the cast 0xB0 could read as -80. Channel
    // 15 gives 0xBF.
    EXPECT_EQ(static_cast<std::uint8_t>(event.midiData[0]), 0xB0 + channel) << "message " << channel;
    EXPECT_EQ(event.midiData[1], 123) << "message " << channel;
    EXPECT_EQ(event.midiData[2], 0) << "message " << channel;
    EXPECT_EQ(midi[channel].listSize, 1) << "message " << channel;
  }
  EXPECT_EQ(host->CountCalls(audioMasterProcessEvents), 16);
  // Equal to the count of event calls above, so the sixteen messages are the only calls made: no
  // automation report comes with them.
  EXPECT_EQ(host->Calls().size(), 16u);
  EXPECT_EQ(AllValues(*host), before);
  // Selecting the program again checks its kept values, not just the ones in use.
  host->Dispatch(effSetProgram, 0, 0);
  EXPECT_EQ(AllValues(*host), before) << "program 0 unchanged";

  host->ClearRecords();
  host->SetParameter(999, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(host->MidiReceived().size(), 16u) << "the value plays no part";
}

TEST_F(HostTest, ProgramsKeepTheirOwnValues) {
  host->SetParameter(20, 1);
  host->Dispatch(effSetProgram, 0, 3);
  EXPECT_EQ(host->GetParameter(20), 0.f);
  // Program 3 gets a value for 66 while program 0 keeps its default of 1, so a mix-up shows in
  // either direction.
  host->SetParameter(66, 0.25f);
  host->Dispatch(effSetProgram, 0, 0);
  EXPECT_EQ(host->GetParameter(20), 1.f);
  EXPECT_EQ(host->GetParameter(66), 1.f);
  host->Dispatch(effSetProgram, 0, 3);
  EXPECT_EQ(host->GetParameter(20), 0.f);
  EXPECT_EQ(host->GetParameter(66), 0.25f);
  EXPECT_EQ(host->CountCalls(audioMasterAutomate), 0) << "program changes are not reported";
}

TEST_F(HostTest, ProgramNumbersOutsideTheRangeAreIgnored) {
  // Starts from 5 rather than 0, so that a bad number treated as 0 would be noticed.
  host->Dispatch(effSetProgram, 0, 5);
  host->SetParameter(30, 1);
  const std::vector<float> before = AllValues(*host);
  std::vector<VstIntPtr> numbers = {16, -1, 1000, std::numeric_limits<VstInt32>::min()};
  // With a 32-bit VstIntPtr these numbers would shrink to 0, a valid program. With 64 bits they
  // catch a range check made after narrowing to 32 bits: both have a zero low half and would
  // select program 0.
  if (sizeof(VstIntPtr) > 4) {
    numbers.push_back(static_cast<VstIntPtr>(std::int64_t{1} << 32));  // 0 in its low half
    numbers.push_back(static_cast<VstIntPtr>(-(std::int64_t{1} << 40)));
  }
  for (VstIntPtr number : numbers) {
    EXPECT_EQ(host->Dispatch(effSetProgram, 0, number), 0) << "program " << number;
    EXPECT_EQ(host->Dispatch(effGetProgram), 5) << "program " << number;
    EXPECT_EQ(AllValues(*host), before) << "program " << number;
  }
}

TEST_F(HostTest, ProgramNamesAreCutToTheirField) {
  // 24 characters is the most a name keeps; the cases below sit at that length, one above it and
  // far above it.
  const std::string longest(24, 'x');
  struct Case {
    std::string set;
    std::string stored;
  };
  const Case cases[] = {
      {"", ""},
      {"Bass line", "Bass line"},
      {longest, longest},
      {longest + "y", longest},
      {std::string(24, 'a') + std::string(76, 'b'), std::string(24, 'a')},
  };
  host->Dispatch(effSetProgram, 0, 2);
  for (const Case& c : cases) {
    // A writable copy, as the dispatcher takes a non-const pointer. It ends right at the
    // terminator, and the empty name is a single zero byte.
    std::vector<char> text(c.set.begin(), c.set.end());
    text.push_back(0);
    EXPECT_EQ(host->Dispatch(effSetProgramName, 0, 0, text.data()), 0);
    TextAnswer current = Query(*host, effGetProgramName);
    EXPECT_EQ(current.text, c.stored) << "set \"" << c.set << "\"";
    EXPECT_TRUE(current.tailUntouched) << "set \"" << c.set << "\"";
    // The current name and the indexed one must agree, though their results differ: the indexed
    // query returns 1 on success.
    TextAnswer indexed = Query(*host, effGetProgramNameIndexed, 2);
    EXPECT_EQ(indexed.result, 1);
    EXPECT_EQ(indexed.text, c.stored) << "set \"" << c.set << "\"";
    EXPECT_TRUE(indexed.tailUntouched) << "set \"" << c.set << "\"";
  }
  // Programs 1 and 3 are the neighbours of the renamed one, where an overlong name could spill
  // over.
  EXPECT_EQ(host->Text(effGetProgramNameIndexed, 1), "Preset 1") << "only the current program is renamed";
  EXPECT_EQ(host->Text(effGetProgramNameIndexed, 3), "Preset 3");
}

TEST_F(HostTest, IndexedProgramNameOutsideTheRangeWritesNothing) {
  for (VstInt32 program : {16, -1, std::numeric_limits<VstInt32>::min()}) {
    TextAnswer answer = Query(*host, effGetProgramNameIndexed, program);
    EXPECT_EQ(answer.result, 0) << "program " << program;
    // Stricter than an empty text: not even a terminator may be written.
    EXPECT_TRUE(answer.untouched) << "program " << program;
  }
  // The 7 travels in the value argument, and the answer must be the same as with 0.
  TextAnswer anyCategory = Query(*host, effGetProgramNameIndexed, 15, 7);
  EXPECT_EQ(anyCategory.result, 1);
  EXPECT_EQ(anyCategory.text, "Preset 15");
}

TEST_F(HostTest, TextOperationsWithoutABufferDoNothing) {
  // Index 0 is a valid program, so the indexed name query returns 0 here because of the null
  // buffer and not because of its range.
  for (VstInt32 opcode : {effSetProgramName, effGetProgramName, effGetParamName, effGetParamDisplay, effGetParamLabel,
                          effGetProgramNameIndexed})
    EXPECT_EQ(host->Dispatch(opcode, 0, 0, nullptr), 0) << "opcode " << opcode;
  EXPECT_EQ(host->Text(effGetProgramName), "Preset 0");
}

TEST_F(HostTest, InheritedParameterAndProgramAnswers) {
  // The answer is 1 even for indices outside the table, so it says nothing about whether a
  // parameter exists.
  for (VstInt32 index : {0, 89, 90, -1, 999}) EXPECT_EQ(host->Dispatch(effCanBeAutomated, index), 1) << "index " << index;

  char text[] = "0.25";
  EXPECT_EQ(host->Dispatch(effString2Parameter, 66, 0, text), 0);
  EXPECT_EQ(host->GetParameter(66), 1.f) << "string2parameter changes nothing";

  EXPECT_EQ(host->Dispatch(effGetNumProgramCategories), 1);

  // Parameter 20 is 0 by default, so a copy of program 0 into program 3 would show up as 1.
  host->SetParameter(20, 1);
  EXPECT_EQ(host->Dispatch(effCopyProgram, 3), 0);
  host->Dispatch(effSetProgram, 0, 3);
  EXPECT_EQ(host->GetParameter(20), 0.f) << "nothing was copied into program 3";
  EXPECT_EQ(host->Text(effGetProgramName), "Preset 3");

  host->Dispatch(effSetProgram, 0, 7);
  EXPECT_EQ(host->Dispatch(effGetProgram), 7);
}

}  // namespace
