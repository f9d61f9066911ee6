// The fast float helpers.
#include "DVSTExtra.h"

#include <bit>
#include <cmath>
#include <limits>

namespace {

// x - 0.5 rounded half to even, taken exactly: the floor of x, one less for an odd
// integer. Built from floor and a parity test, never from the current rounding mode, and
// exact also where forming x - 0.5 in double would round (tiny negative x).
double RoundedFloor(float x) {
  const double value = x;
  double whole = std::floor(value);
  // Floats from 2^24 up are even integers, so only smaller ones need the parity test.
  if (whole == value && std::fabs(whole) < 16777216.0 && (static_cast<std::int32_t>(whole) & 1) != 0)
    whole -= 1.0;
  return whole;
}

}  // namespace

std::int32_t FastFloor(float x) {
  if (std::isnan(x)) return 0;
  const double whole = RoundedFloor(x);
  if (whole >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (whole <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(whole);
}

float FastFrac(float x) {
  if (std::isnan(x)) return x;
  if (std::isinf(x)) return 0.0f;
  // Exact in double; only the final narrowing to float rounds.
  return static_cast<float>(static_cast<double>(x) - RoundedFloor(x));
}

float FastLog2(float x) {
  const auto bits = std::bit_cast<std::uint32_t>(x);
  const auto exponent = static_cast<std::int32_t>((bits >> 23) & 0xFF) - 128;
  // x's sign and mantissa under the exponent of 1.0, so that 1 <= |mantissa| < 2.
  const auto mantissa = std::bit_cast<float>((bits & 0x807FFFFFu) + 0x3F800000u);
  return static_cast<float>(exponent + static_cast<double>(mantissa));
}
