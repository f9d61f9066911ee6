// The 90 parameters as data: their names and defaults, and the text of a value. Nothing
// here touches an effect; APlugin and the tests read it alike.
#pragma once

#include <cstdint>

constexpr int kNumParams = 90;

constexpr const char* kUndefinedParameter = "undefined";

// Parameter indices: the single parameters, and the first index of each per-step family
// (step s of a family is its first index + s - 1).
enum TParameterIndex : int {
  kInputMode = 0,
  kOutputOrder = 1,
  kSync = 2,
  kSyncOnOff = 3,
  kTempo = 4,
  kSwingOnOff = 5,
  kVelocityOnOff = 6,
  kGateOnOff = 7,
  kLegatoOnOff = 8,
  kUnusedParameter = 9,
  kNoteMatrix = 10,
  kGateStep = 58,
  kVelocityStep = 66,
  kSwingStep = 74,
  kLegatoStep = 82,
};

// Index of matrix cell note n (1..6) at step s (1..8).
constexpr int MatrixIndex(int note, int step) { return kNoteMatrix + 8 * (note - 1) + (step - 1); }

// What a knob position is divided by to give the parameter's value (the tempo knob's
// position is the tempo in beats per minute, a step velocity knob's the MIDI velocity);
// 0 for a parameter that no knob sets by division (switches, cells, legato steps, Sync).
int ParameterScale(int index);

// The value as stored: above 1 (+infinity too) gives 1, below 0 and NaN give 0, anything
// else stays as it is (-0 among them). Decided on the float's bits, so that a thread whose
// denormals-are-zero mode would compare a negative subnormal equal to 0 stores 0 all the
// same, not a value with its sign bit set.
float ClampParameterValue(float value);

// The value a new program holds; 0 outside 0..89.
float ParameterDefault(int index);

// The zero-terminated name: the table's name for 0..89, "par" and the index for 9 and for
// every negative index, "undefined" above 89.
void WriteParameterName(std::int32_t index, char* text);

// The value setParameter stores: above 1 (and +infinity) 1; below 0, -infinity and NaN 0;
// anything else, -0 and the subnormals among it, as it is. Decided on the float's bits, so
// that neither a thread that traps invalid operations (an ordered comparison with NaN
// raises one) nor denormals-are-zero mode (which reads a negative subnormal as 0) changes
// the answer.
float ClampParameterValue(float value);

// The value as one digit, the separator and two digits, zero-terminated (5 bytes): the
// float's exact value rounded to the nearest hundredth, halves up. The value is clamped
// first, as setParameter clamps.
void WriteParameterValue(float value, char separator, char* text);
