// Parameter sets, program changes and texts as validators send them: every index around
// the table, values no host should send but some do, under both denormal modes of the
// calling thread; program names of every length; every text query into a buffer that
// ends at an inaccessible page.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "../host/HostFixture.h"
#include "FloatingPointModes.h"
#include "GuardedBuffer.h"
#include "Invariants.h"
#include "ParameterTable.h"
#include "TextQueries.h"
#include "uPlugin.h"

namespace {

using reliability::GuardedBuffer;

// Comparing bits keeps -0 apart from 0 and lets one NaN equal another, which a comparison of
// floats would not do.
std::uint32_t Bits(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

float FromBits(std::uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// What setParameter stores for a value: in-range values as they are (-0 and the positive
// subnormals too), above 1 and +infinity as 1, everything else (negative, NaN) as 0.
float Clamped(float value) {
  // The range check comes first, so -0 is returned unchanged here and does not reach the bit test
  // below, where its top bit would turn it into 0.
  if (reliability::StoredValueInRange(value)) return value;
  const std::uint32_t bits = Bits(value);
  // Read as unsigned, 0x7F800000 is +infinity, positive NaNs lie above it, and everything with the
  // sign bit starts at 0x80000000. So 2.0 (0x40000000) becomes 1, while -1.0 (0xBF800000) and the
  // NaN 0x7FA00000 become 0.
  return bits < 0x7F800001u ? 1.f : 0.f;
}

const std::vector<float>& AwkwardValues() {
  using limits = std::numeric_limits<float>;
  // Built on the first call, which the test below makes before it enters a denormal mode, so the
  // subnormals are made in the thread's usual mode.
  static const std::vector<float> values = {
      0.f, -0.f, 1.f, 0.5f, limits::quiet_NaN(), -limits::quiet_NaN(), FromBits(0x7FA00000u) /* signalling */,
      limits::infinity(), -limits::infinity(), limits::denorm_min(), -limits::denorm_min(), FromBits(0x007FFFFFu),
      FromBits(0x807FFFFFu), limits::min(), -limits::min(), limits::max(), -limits::max(), 1e30f, -1e30f,
      std::nextafter(1.f, 2.f), std::nextafter(0.f, -1.f), 2.f, -1.f};
  return values;
}

// Runs well past both ends of the table and takes in 999, the index that sends All Notes Off, then
// adds the two extremes, where index arithmetic could overflow.
std::vector<VstInt32> AwkwardIndices() {
  std::vector<VstInt32> indices;
  for (VstInt32 index = -10; index <= 1000; ++index) indices.push_back(index);
  indices.push_back(std::numeric_limits<VstInt32>::min());
  indices.push_back(std::numeric_limits<VstInt32>::max());
  return indices;
}

TEST_F(HostTest, AnyIndexAndValueStoresOnlyValuesWithin0And1InEitherDenormalMode) {
  for (bool flushToZero : {false, true}) {
    for (float value : AwkwardValues()) {
      for (VstInt32 index : AwkwardIndices()) {
        {
          // The inner braces end the mode right after the set, so the value is read back and
          // compared in the thread's usual mode.
          reliability::FlushToZeroScope mode(flushToZero);
          host->SetParameter(index, value);
        }
        const float stored = host->GetParameter(index);
        const bool isParameter = index >= 0 && index < kNumParams;
        // An index outside the table must read back as 0 whatever was set there, 999 included.
        ASSERT_EQ(Bits(stored), Bits(isParameter ? Clamped(value) : 0.f))
            << "index " << index << ", value bits 0x" << std::hex << Bits(value) << (flushToZero ? ", flush to zero" : "");
      }
      // Checked once per value, because the next value overwrites the same parameters. Looking at
      // all 16 programs also shows an out-of-range value that an odd index put into another
      // program.
      ASSERT_EQ(reliability::CheckEveryProgram(*host), "") << "value bits 0x" << std::hex << Bits(value);
    }
  }
  // Index 999 has been set once for each of the 23 values in both modes, 46 times in all.
  EXPECT_EQ(reliability::CheckMessages(host->MidiReceived()), "") << "index 999's All Notes Off";
}

TEST_F(HostTest, ProgramChangesOfAnyNumberKeepTheProgramWithinTheSixteen) {
  std::vector<VstIntPtr> numbers;
  for (VstIntPtr number = -10; number <= 1000; ++number) numbers.push_back(number);
  numbers.push_back(std::numeric_limits<VstInt32>::min());
  numbers.push_back(std::numeric_limits<VstInt32>::max());
  // Only a 64-bit VstIntPtr can hold these numbers. Their low halves are 0, 7 and 0, so a plug-in
  // that cut the number to 32 bits would take them for valid programs.
  if (sizeof(VstIntPtr) > 4) {
    numbers.push_back(static_cast<VstIntPtr>(std::int64_t{1} << 32));  // 0 in its low half
    numbers.push_back(static_cast<VstIntPtr>(std::int64_t{7} - (std::int64_t{1} << 40)));
    numbers.push_back(std::numeric_limits<VstIntPtr>::min());
  }
  for (VstIntPtr number : numbers) {
    // The program is read anew each round, since a refused number must leave the last accepted
    // one. After 0 to 1000 that is 15, so a wide number cut to 0 or 7 would show as a change.
    const VstIntPtr before = host->Dispatch(effGetProgram);
    host->Dispatch(effSetProgram, 0, number);
    const VstIntPtr after = host->Dispatch(effGetProgram);
    ASSERT_EQ(after, number >= 0 && number < kNumPrograms ? number : before) << "program " << number;
  }
  EXPECT_EQ(reliability::CheckEveryProgram(*host), "");
}

TEST_F(HostTest, ProgramNamesOfEveryLengthAreCutToTheFieldAndReadNoFurtherThanTheirZero) {
  // Room for the longest name of 10,000 bytes and its zero.
  GuardedBuffer text(10'001);
  GuardedBuffer answer(kVstMaxProgNameLen + 1);
  // Grows by one byte a round, so its size equals length. As 37 and 255 share no factor, 255
  // rounds in a row append each byte from 1 to 255 once.
  std::string name;
  for (std::size_t length = 0; length <= 10'000; ++length) {
    // Every byte value but the zero turns up, the top-bit ones too.
    if (length > 0) name.push_back(static_cast<char>(1 + (length * 37) % 255));
    host->Dispatch(effSetProgram, 0, static_cast<VstIntPtr>(length % kNumPrograms));
    ASSERT_EQ(host->Dispatch(effSetProgramName, 0, 0, text.Text(name)), 0);
    // Exactly the name field and its zero before the inaccessible page, so an answer one byte too
    // long faults instead of passing unseen.
    char* buffer = answer.Tail(kVstMaxProgNameLen + 1);
    host->Dispatch(effGetProgramName, 0, 0, buffer);
    ASSERT_EQ(std::string(buffer), name.substr(0, kVstMaxProgNameLen)) << "length " << length;
    buffer = answer.Tail(kVstMaxProgNameLen + 1);
    // The index is the program selected and named above, so both queries must give the same cut
    // name.
    ASSERT_EQ(host->Dispatch(effGetProgramNameIndexed, static_cast<VstInt32>(length % kNumPrograms), 0, buffer), 1);
    ASSERT_EQ(std::string(buffer), name.substr(0, kVstMaxProgNameLen)) << "length " << length;
  }
}

TEST_F(HostTest, TextQueriesWriteNothingPastTheirLimits) {
  GuardedBuffer fenced(4096);
  // The closest values to the two ends of the range, 0 and 1, are stored first, so that the
  // display queries have to print them too.
  host->SetParameter(66, std::numeric_limits<float>::denorm_min());
  host->SetParameter(67, std::nextafter(1.f, 0.f));
  for (bool flushToZero : {false, true}) {
    // Unlike in the parameter test, the mode stays on during the queries themselves, because the
    // display text is made from the stored value there.
    reliability::FlushToZeroScope mode(flushToZero);
    for (const reliability::TextQuery& query : reliability::kTextQueries)
      for (VstInt32 index : query.indexed ? AwkwardIndices() : std::vector<VstInt32>{0})
        ASSERT_EQ(reliability::CheckTextQuery(*host, query, index, fenced), "") << (flushToZero ? "flush to zero" : "");
  }
}

TEST_F(HostTest, RecordQueriesStayWithinTheirRecords) {
  GuardedBuffer fenced(4096);
  for (VstInt32 opcode : {effGetInputProperties, effGetOutputProperties}) {
    for (VstInt32 index : AwkwardIndices()) {
      // The record ends where the inaccessible page begins: a write past it faults, and one before
      // it shows in FrontUntouched.
      auto* pin = reinterpret_cast<VstPinProperties*>(fenced.Tail(sizeof(VstPinProperties)));
      const VstIntPtr answer = host->Dispatch(opcode, index, 0, pin);
      ASSERT_TRUE(fenced.FrontUntouched()) << "opcode " << opcode << ", pin " << index;
      // Pins 0 and 1 exist in each direction, and any other index must be refused with 0.
      ASSERT_EQ(answer, index == 0 || index == 1 ? 1 : 0) << "opcode " << opcode << ", pin " << index;
      if (answer) {
        // The label must hold its zero within the field, or a host reading it as text would run on
        // into the rest of the record.
        ASSERT_NE(std::memchr(pin->label, 0, sizeof pin->label), nullptr);
      }
    }
  }
  // The plug-in gets a slot for one pointer and may write no more than that.
  auto** rect = reinterpret_cast<ERect**>(fenced.Tail(sizeof(ERect*)));
  host->Dispatch(effEditGetRect, 0, 0, rect);
  EXPECT_TRUE(fenced.FrontUntouched());
  auto** chunk = reinterpret_cast<void**>(fenced.Tail(sizeof(void*)));
  EXPECT_EQ(host->Dispatch(effGetChunk, 0, 0, chunk), 0);
  EXPECT_TRUE(fenced.FrontUntouched());
}

TEST_F(HostTest, HostTextsAreReadNoFurtherThanTheirZero) {
  GuardedBuffer fenced(4096);
  const char* capabilities[] = {"receiveVstEvents", "receiveVstMidiEvent", "sendVstEvents", "sendVstMidiEvent",
                                "receiveVstTimeInfo"};
  // Each text must match whole. For example receiveVstEvents answers 1, but neither the same text
  // without its last letter nor with one more s does, so comparing only a prefix would fail here.
  for (const char* capability : capabilities) {
    const std::string text(capability);
    EXPECT_EQ(host->Dispatch(effCanDo, 0, 0, fenced.Text(text)), 1) << text;
    EXPECT_EQ(host->Dispatch(effCanDo, 0, 0, fenced.Text(text.substr(0, text.size() - 1))), -1) << text;
    EXPECT_EQ(host->Dispatch(effCanDo, 0, 0, fenced.Text(text + "s")), -1) << text;
  }
  EXPECT_EQ(host->Dispatch(effCanDo, 0, 0, fenced.Text("")), -1);
  // 4000 bytes and the zero still fit into the 4096 of the buffer.
  EXPECT_EQ(host->Dispatch(effCanDo, 0, 0, fenced.Text(std::string(4000, 'r'))), -1);
  // Setting a parameter from text is answered with 0 at valid indices such as 66 as well as at
  // those outside the table.
  for (VstInt32 index : {-1, 0, 66, 89, 90, 999})
    EXPECT_EQ(host->Dispatch(effString2Parameter, index, 0, fenced.Text("0.5")), 0) << "index " << index;
}

}  // namespace
