// Fast helpers on 32-bit floats, exact to the bit (callers depend on their quirks), and the
// rounding rule they and their callers share.
// None of them faults or depends on the thread's rounding mode for its integer rounding;
// NaN, infinities and values beyond the 32-bit integer range give defined results.
#pragma once

#include <cmath>
#include <cstdint>

// Floor by rounding x - 0.5 to the nearest integer, halves to even: an odd integer x gives
// x - 1. Clamped to the int32 range; NaN gives 0.
std::int32_t FastFloor(float x);
// x - FastFloor(x) as a float, in 0..1: 1.0 for an odd integer x. Beyond the int32 range
// every float is an even integer and gives 0; infinities give 0, NaN gives NaN.
float FastFrac(float x);
// Base-2 logarithm from the float's bits: exact at powers of two, linear between.
float FastLog2(float x);

// x rounded to the nearest integer, halves to the even one, whatever the thread's rounding
// mode; the engine's conversions to whole numbers round so. x must be finite: the
// comparisons inside would raise the invalid exception on NaN. Inline, with the floor
// taken through a 64-bit integer rather than the library's floor: the audio thread rounds
// a few times a block. From 2^52 on every double is an integer, and 0 keeps its sign.
inline double RoundHalfEven(double x) {
  if (!(std::fabs(x) < 4503599627370496.0) || x == 0) return x;
  double below = static_cast<double>(static_cast<std::int64_t>(x));
  if (below > x) below -= 1;
  double fraction = x - below;
  if (fraction > 0.5) return below + 1;
  if (fraction < 0.5) return below;
  return (static_cast<std::int64_t>(below) & 1) == 0 ? below : below + 1;
}
