// Parameters and programs from inside: the value text, the bridge's update calls, the
// report to the host on automation, and setParameter racing a program change.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "../editor/BridgeFixture.h"
#include "ParameterTable.h"
#include "TestHost.h"
#include "uPlugin.h"

namespace {

// The text is four characters and a zero, which ends at index 4. The buffer is filled with 0x7F
// beforehand so that a write to index 5 shows.
std::string ValueText(float value, char separator) {
  char text[16];
  std::memset(text, 0x7F, sizeof text);
  WriteParameterValue(value, separator, text);
  EXPECT_EQ(text[5], 0x7F) << "value " << value << " wrote past its zero";
  return text;
}

// The float's exact decimal expansion, then halves up on the digits.
std::string ReferenceText(float value) {
  // The smallest float step is 2 to the power -149, so no float needs more than 149 decimals and
  // 160 give the value without rounding. With the leading digit and the point that is 162
  // characters, within the 200.
  char digits[200];
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, static_cast<double>(value),
                                    std::chars_format::fixed, 160);
  if (error != std::errc{}) return "to_chars failed";
  std::string exact(digits, end);  // "d.ddd..."
  // Reads one digit before the point, so it holds for values from 0 to 1 only. 0.125 expands to
  // "0.12500...", giving 12 hundredths; the third decimal is 5, so the result is 13 and the text
  // "0.13". A carry from 99 gives 100 and "1.00".
  int hundredths = (exact[0] - '0') * 100 + (exact[2] - '0') * 10 + (exact[3] - '0');
  if (exact[4] >= '5') ++hundredths;
  return std::string{static_cast<char>('0' + hundredths / 100), '.', static_cast<char>('0' + hundredths / 10 % 10),
                     static_cast<char>('0' + hundredths % 10)};
}

TEST(ParameterValueText, UsesTheSeparatorItIsGiven) {
  EXPECT_EQ(ValueText(0.5f, ','), "0,50");
  EXPECT_EQ(ValueText(0.125f, ','), "0,13");
  EXPECT_EQ(ValueText(1.f, ','), "1,00");
  EXPECT_EQ(ValueText(100.f / 127, ','), "0,79");
  EXPECT_EQ(ValueText(0.5f, '.'), "0.50");
}

// Negative zero must lose its sign, and NaN, which compares false with every bound, must still end
// up as a number in the range.
TEST(ParameterValueText, ClampsValuesOutsideTheRange) {
  EXPECT_EQ(ValueText(2.f, '.'), "1.00");
  EXPECT_EQ(ValueText(std::numeric_limits<float>::infinity(), '.'), "1.00");
  EXPECT_EQ(ValueText(-0.3f, '.'), "0.00");
  EXPECT_EQ(ValueText(-std::numeric_limits<float>::infinity(), '.'), "0.00");
  EXPECT_EQ(ValueText(std::numeric_limits<float>::quiet_NaN(), '.'), "0.00");
  EXPECT_EQ(ValueText(-0.f, '.'), "0.00");
}

TEST(ParameterValueText, MatchesTheExactDecimalValueAcrossTheRange) {
  std::vector<float> values;
  // Around every hundredth and every half-hundredth, a few floats either side.
  for (int k = 0; k <= 200; ++k) {
    // Even k gives the hundredths and odd k the halves between them, where rounding flips: k = 25
    // is 0.125.
    float near = static_cast<float>(k / 200.0);
    float below = near, above = near;
    for (int step = 0; step < 4; ++step) {
      values.push_back(below);
      values.push_back(above);
      // Stepping towards 0 and 1 stops at those ends, so no value leaves the range that
      // ReferenceText can read.
      below = std::nextafter(below, 0.f);
      above = std::nextafter(above, 1.f);
    }
  }
  // A spread over all the bit patterns of 0..1, denormals included.
  for (std::uint32_t bits = 0; bits <= 0x3F800000u; bits += 9973) values.push_back(std::bit_cast<float>(bits));
  // 0x3F800000 is the bit pattern of 1.0. The stride of 9973 does not land on it, the last step
  // falling 7437 short, so the upper end is added by hand.
  values.push_back(1.f);
  // ASSERT stops at the first mismatch; with over a hundred thousand values, EXPECT could flood
  // the log.
  for (float value : values)
    ASSERT_EQ(ValueText(value, '.'), ReferenceText(value))
        << "value " << value << " (bits 0x" << std::hex << std::bit_cast<std::uint32_t>(value) << ")";
}

TEST(ParameterTable, NewProgramIsNamedInitAndHoldsTheDefaults) {
  APluginProgram program;
  EXPECT_STREQ(program.Name, "Init");
  // Rows are notes 1..6, columns steps 1..8.
  const int matrix[6][8] = {
      {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 1, 0, 0, 0, 0},
      {1, 0, 0, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 1, 0, 0, 1}, {0, 0, 0, 0, 1, 0, 0, 0},
  };
  // Parameters not named below are expected to be 0. MatrixIndex counts notes and steps from 1 and
  // the table from 0, hence the - 1 on both.
  std::vector<float> expected(kNumParams, 0.f);
  expected[2] = 0.5f;
  expected[3] = expected[6] = expected[7] = 1;
  for (int note = 1; note <= 6; ++note)
    for (int step = 1; step <= 8; ++step) expected[MatrixIndex(note, step)] = static_cast<float>(matrix[note - 1][step - 1]);
  for (int k = 66; k <= 73; ++k) expected[k] = 1;
  for (int k = 0; k < kNumParams; ++k) EXPECT_EQ(program.Parameters[k].load(), expected[k]) << "parameter " << k;
}

class ParametersUnit : public ::testing::Test {
 protected:
  void SetUp() override {
    host.Attach(plugin.getAeffect());
    ASSERT_NE(dynamic_cast<APluginEditor*>(plugin.getEditor()), nullptr);
    // The plugin's first editor is deleted before the counting one takes its place. `bridge` is
    // only a second pointer to the new one, kept for reading its counter; the fixture never
    // deletes it.
    delete plugin.getEditor();
    bridge = new bridgetest::CountingBridge(&plugin);
    plugin.setEditor(bridge);
  }
  // The host calls since the last look.
  std::vector<testhost::Call> TakeCalls() {
    // Copies the records and then clears them, so each look covers only the calls since the one
    // before.
    std::vector<testhost::Call> calls = host.Calls();
    host.Clear();
    return calls;
  }
  // update calls made by `action`
  template <typename Action>
  int UpdatesOf(Action action) {
    // Takes the difference of two readings, so updates made earlier in the test do not count.
    const int before = bridge->Updates.load();
    action();
    return bridge->Updates.load() - before;
  }

  testhost::TestHost host;
  APlugin plugin{testhost::TestHost::Callback};
  bridgetest::CountingBridge* bridge = nullptr;
};

TEST_F(ParametersUnit, BridgeUpdateCalls) {
  // setProgramName takes a non-const char pointer, to which a string literal does not convert.
  char name[] = "Renamed";
  // A program change makes one update fewer while EditorClosed is set, 90 against 91, and a rename
  // drops from 1 to 0 in the same way.
  EXPECT_EQ(UpdatesOf([&] { plugin.setProgram(3); }), 91) << "EditorClosed clear";
  EXPECT_EQ(UpdatesOf([&] { plugin.setProgramName(name); }), 1) << "EditorClosed clear";
  EXPECT_EQ(UpdatesOf([&] { plugin.setParameter(kSwingOnOff, 1); }), 1) << "EditorClosed clear";
  plugin.EditorClosed = 1;
  EXPECT_EQ(UpdatesOf([&] { plugin.setProgram(4); }), 90) << "EditorClosed set";
  EXPECT_EQ(UpdatesOf([&] { plugin.setProgramName(name); }), 0) << "EditorClosed set";
  EXPECT_EQ(UpdatesOf([&] { plugin.setParameter(kSwingOnOff, 0); }), 1) << "setParameter does not look at EditorClosed";
  plugin.EditorClosed = 0;
  for (VstInt32 index : {90, -1, 999, std::numeric_limits<VstInt32>::min()})
    EXPECT_EQ(UpdatesOf([&] { plugin.setParameter(index, 0.3f); }), 0) << "index " << index;
  for (VstInt32 program : {16, -1}) {
    EXPECT_EQ(UpdatesOf([&] { plugin.setProgram(program); }), 0) << "program " << program;
    // Program 4 was the last valid choice, so a refused number must leave it current.
    EXPECT_EQ(plugin.CurrentProgram(), 4) << "program " << program;
  }
}

TEST_F(ParametersUnit, AllNotesOffLeavesTheActivityFlagAndTheAudioRecordAlone) {
  // Both values are tried, because with 0 alone a flag that was cleared would look like one left
  // alone.
  for (std::uint8_t flag : {0, 1}) {
    plugin.MidiOutActivity = flag;
    // Known bytes are planted in record 0, the one the audio side sends from, so that borrowing it
    // for these messages would show.
    std::memcpy(plugin.EventPool[0]->midiData, "\x90\x40\x64", 3);
    // 999 names no parameter, yet the call is not without effect: it makes 16 sends to the host.
    plugin.setParameter(999, 1);
    EXPECT_EQ(plugin.MidiOutActivity.load(), flag);
    EXPECT_EQ(std::memcmp(plugin.EventPool[0]->midiData, "\x90\x40\x64", 3), 0) << "the audio thread's record";
    int sent = 0;
    // The comparison adds 1 or 0. TakeCalls also empties the record, so the second round counts
    // its own 16 and not 32.
    for (const testhost::Call& call : TakeCalls()) sent += call.opcode == audioMasterProcessEvents;
    EXPECT_EQ(sent, 16);
  }
}

TEST_F(ParametersUnit, AutomatedChangeIsReportedWithTheValueAsPassed) {
  struct Case {
    VstInt32 index;
    float value;
    float stored;
  };
  // The stored value is clamped while the host is told the raw one: 1.5 is kept as 1 and reported
  // as 1.5.
  const Case cases[] = {{66, 1.5f, 1.f}, {66, -0.2f, 0.f}, {12, 0.f, 0.f}, {40, 0.75f, 0.75f}};
  for (const Case& c : cases) {
    plugin.setParameterAutomated(c.index, c.value);
    EXPECT_EQ(plugin.getParameter(c.index), c.stored) << "index " << c.index << ", value " << c.value;
    const std::vector<testhost::Call> calls = TakeCalls();
    ASSERT_EQ(calls.size(), 1u) << "index " << c.index << ", value " << c.value;
    EXPECT_EQ(calls[0].opcode, audioMasterAutomate);
    EXPECT_EQ(calls[0].index, c.index);
    EXPECT_EQ(calls[0].opt, c.value) << "index " << c.index;
  }
}

// The host may set parameters on its audio thread while its user-interface thread changes
// programs; under the thread sanitizer this shows any plain field the two share.
TEST_F(ParametersUnit, SetParameterRacesAProgramChangeSafely) {
  std::atomic<bool> stop{false};
  std::thread audio([&] {
    for (int round = 0; !stop.load(); ++round) {
      // The values run from -0.25 (round 0) to 1.25 (round 6), so some lie outside the range on
      // both sides and the check at the end also shows whether clamping held during the race.
      plugin.setParameter(round % kNumParams, static_cast<float>(round % 7) / 4 - 0.25f);
      (void)plugin.getParameter(round % kNumParams);
    }
  });
  char name[] = "Busy";
  for (int round = 0; round < 200; ++round) {
    plugin.setProgram(round % kNumPrograms);
    plugin.setProgramName(name);
  }
  stop = true;
  // The join must come before the reading below and before `stop` and the thread object go out of
  // scope; destroying a joinable std::thread ends the process.
  audio.join();
  for (int p = 0; p < kNumPrograms; ++p)
    for (int k = 0; k < kNumParams; ++k) {
      const float value = plugin.Programs[p]->Parameters[k].load();
      // Written as two comparisons that must hold, so NaN fails as well.
      EXPECT_TRUE(value >= 0 && value <= 1) << "program " << p << ", parameter " << k << ": " << value;
    }
}

}  // namespace
