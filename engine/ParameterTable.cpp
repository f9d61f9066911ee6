#include "ParameterTable.h"

#include <bit>

namespace {

enum class NameForm {
  Fixed,     // the name as it stands
  Indexed,   // the name, then the parameter index
  Stepped,   // the name, then the step 1..count
  Matrix,    // the name, the step, " Note ", the note
};

struct ParameterFamily {
  int first;
  int count;
  NameForm form;
  const char* name;
  float value;  // the default; matrix cells take theirs from kDefaultNoteMatrix
  int scale;    // knob position / scale = value; 0: no knob divides
};

// The names are the host's and the editor's vocabulary, typos and all.
constexpr ParameterFamily kParameterTable[] = {
    {kInputMode, 1, NameForm::Fixed, "Input Prioity", 0, 2},
    {kOutputOrder, 1, NameForm::Fixed, "Output Prioity", 0, 2},
    {kSync, 1, NameForm::Fixed, "Sync", 0.5f, 0},
    {kSyncOnOff, 1, NameForm::Fixed, "Sync On/Off", 1, 0},
    {kTempo, 1, NameForm::Fixed, "Tempo", 0, 250},
    {kSwingOnOff, 1, NameForm::Fixed, "Swing On/Off", 0, 0},
    {kVelocityOnOff, 1, NameForm::Fixed, "Velocity On/Off", 1, 0},
    {kGateOnOff, 1, NameForm::Fixed, "Gate On/Off", 1, 0},
    {kLegatoOnOff, 1, NameForm::Fixed, "Legato On/Off", 0, 0},
    {kUnusedParameter, 1, NameForm::Indexed, "par", 0, 0},
    {MatrixIndex(1, 1), 48, NameForm::Matrix, "Note Matrix Step ", 0, 0},
    {kGateStep, 8, NameForm::Stepped, "Gate Step ", 0, 100},
    {kVelocityStep, 8, NameForm::Stepped, "Velocity Step ", 1, 127},
    {kSwingStep, 8, NameForm::Stepped, "Swing Step ", 0, 100},
    {kLegatoStep, 8, NameForm::Stepped, "Legato Step ", 0, 0},
};

// Rows are notes 1..6, columns steps 1..8; the same in every new program.
constexpr std::uint8_t kDefaultNoteMatrix[6][8] = {
    {1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 0, 0, 0, 0, 0, 0},
    {1, 0, 0, 1, 0, 0, 0, 0},
    {1, 0, 0, 0, 0, 1, 0, 0},
    {0, 0, 0, 0, 1, 0, 0, 1},
    {0, 0, 0, 0, 1, 0, 0, 0},
};

constexpr bool TableCoversEveryParameterOnce() {
  int next = 0;
  for (const ParameterFamily& family : kParameterTable) {
    if (family.first != next || family.count < 1) return false;
    next += family.count;
  }
  return next == kNumParams;
}
static_assert(TableCoversEveryParameterOnce());

const ParameterFamily* FamilyOf(int index) {
  for (const ParameterFamily& family : kParameterTable)
    if (index >= family.first && index < family.first + family.count) return &family;
  return nullptr;
}

char* Append(char* out, const char* text) {
  while (*text) *out++ = *text++;
  return out;
}

// Decimal, with a minus sign when negative; wide enough for any 32-bit index.
char* Append(char* out, std::int64_t number) {
  if (number < 0) {
    *out++ = '-';
    number = -number;
  }
  char digits[20];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  while (count > 0) *out++ = digits[--count];
  return out;
}

}  // namespace

float ParameterDefault(int index) {
  const ParameterFamily* family = FamilyOf(index);
  if (!family) return 0;
  if (family->form != NameForm::Matrix) return family->value;
  const int cell = index - family->first;
  return kDefaultNoteMatrix[cell / 8][cell % 8];
}

int ParameterScale(int index) {
  const ParameterFamily* family = FamilyOf(index);
  return family ? family->scale : 0;
}

void WriteParameterName(std::int32_t index, char* text) {
  const ParameterFamily* family = index < 0 ? nullptr : FamilyOf(index);
  char* end = text;
  if (index < 0) {
    end = Append(Append(end, "par"), index);
  } else if (!family) {
    end = Append(end, kUndefinedParameter);
  } else {
    const int offset = index - family->first;
    end = Append(end, family->name);
    switch (family->form) {
      case NameForm::Fixed:
        break;
      case NameForm::Indexed:
        end = Append(end, index);
        break;
      case NameForm::Stepped:
        end = Append(end, offset + 1);
        break;
      case NameForm::Matrix:
        end = Append(Append(Append(end, offset % 8 + 1), " Note "), offset / 8 + 1);
        break;
    }
  }
  *end = 0;
}

float ClampParameterValue(float value) {
  constexpr std::uint32_t kSign = 0x80000000u, kOne = 0x3F800000u, kInfinity = 0x7F800000u;
  const auto bits = std::bit_cast<std::uint32_t>(value);
  if (bits == kSign) return value;  // -0
  if (bits & kSign) return 0;       // below 0, or a NaN with its sign bit
  if (bits <= kOne) return value;
  return bits <= kInfinity ? 1 : 0;  // above 1, or NaN
}

void WriteParameterValue(float value, char separator, char* text) {
  value = ClampParameterValue(value);
  // Integer arithmetic on the float's own bits, so that neither the thread's rounding mode
  // nor its denormal settings nor an extended-precision unit can move a value across a
  // half. The value is mantissa / 2^shift; the sign bit can only be that of -0.
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value) & 0x7FFFFFFFu;
  const std::uint32_t exponent = bits >> 23;
  const std::uint64_t mantissa = exponent != 0 ? (bits & 0x7FFFFFu) | 0x800000u : bits;
  const int shift = exponent != 0 ? 150 - static_cast<int>(exponent) : 149;  // 23 for 1.0
  // floor(100 * value + 1/2). 100 * mantissa is below 2^31, so from a shift of 32 on the
  // sum stays below 2^shift and the answer is 0.
  const std::uint64_t hundredths =
      shift >= 32 ? 0 : (100 * mantissa + (std::uint64_t{1} << (shift - 1))) >> shift;
  text[0] = static_cast<char>('0' + hundredths / 100);
  text[1] = separator;
  text[2] = static_cast<char>('0' + hundredths / 10 % 10);
  text[3] = static_cast<char>('0' + hundredths % 10);
  text[4] = 0;
}
