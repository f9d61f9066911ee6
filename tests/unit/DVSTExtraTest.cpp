// The fast float helpers, to the bit, and their answers to arguments out of their range.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "DVSTExtra.h"

namespace {

// Compares the fast helpers with tables of exact expected values; there is no tolerance, though
// EXPECT_EQ counts 0 and -0 as equal. The floor and rounding tables run again under other rounding
// modes, which a RoundingMode guard sets for one pass of a loop. The last test looks at the
// floating-point exception flags instead of the results.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

struct FloorCase {
  float x;
  std::int32_t expected;
};

// The expected value is x - 0.5 rounded to the nearest integer, halves to even: 3.0 gives 2.5 and
// so 2, 2.0 gives 1.5 and so 2, -1.0 gives -1.5 and so -2.
const FloorCase kFloorCases[] = {
    {2.0f, 2}, {3.0f, 2}, {2.7f, 2}, {2.5f, 2}, {-0.25f, -1}, {-1.0f, -2}, {-0.5f, -1}, {0.5f, 0},
    {0.0f, 0}, {-0.0f, 0}, {1.0f, 0}, {-2.0f, -2}, {-2.5f, -3},
    // Tiny magnitudes: still the floor, also where x - 0.5 in double would round to -0.5.
    {1e-9f, 0}, {-1e-9f, -1}, {-1e-30f, -1}, {-1e-45f, -1},
    // The largest floats with unit spacing: an odd one goes to its even neighbour.
    {8388609.0f, 8388608}, {-8388609.0f, -8388610}, {16777216.0f, 16777216},
    // Beyond the 32-bit range the result is clamped; NaN gives 0.
    {2147483520.0f, 2147483520}, {2147483648.0f, kMax}, {-2147483648.0f, kMin},
    {1e30f, kMax}, {-1e30f, kMin}, {kInf, kMax}, {-kInf, kMin}, {kNaN, 0},
};

TEST(FastFloor, RoundsXMinusHalfToEven) {
  for (const auto& c : kFloorCases) EXPECT_EQ(FastFloor(c.x), c.expected) << "x = " << c.x;
}

// Restores the mode it found when the scope ends, so that no later test runs in a directed mode.
class RoundingMode {
 public:
  explicit RoundingMode(int mode) : saved_(std::fegetround()) { std::fesetround(mode); }
  ~RoundingMode() { std::fesetround(saved_); }

 private:
  int saved_;
};

TEST(FastFloor, IgnoresTheThreadsRoundingMode) {
  for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    RoundingMode guard(mode);
    for (const auto& c : kFloorCases)
      EXPECT_EQ(FastFloor(c.x), c.expected) << "x = " << c.x << ", rounding mode " << mode;
  }
}

struct FracCase {
  float x;
  float expected;
};

// The fraction can reach 1: 3.0 has the fast floor 2, and -1e-9 minus its floor -1 is so close to
// 1 that the float is 1.
TEST(FastFrac, IsXMinusFastFloorRoundedToFloat) {
  const FracCase cases[] = {
      {2.0f, 0.0f}, {3.0f, 1.0f}, {1.0f, 1.0f}, {5.75f, 0.75f}, {-0.25f, 0.75f}, {0.0f, 0.0f},
      {-1e-9f, 1.0f}, {2.5f, 0.5f}, {-3.0f, 1.0f}, {8388609.0f, 1.0f},
      // Floats beyond the 32-bit range are even integers; infinities follow them.
      {1e30f, 0.0f}, {-1e30f, 0.0f}, {2147483648.0f, 0.0f}, {kInf, 0.0f}, {-kInf, 0.0f},
  };
  for (const auto& c : cases) EXPECT_EQ(FastFrac(c.x), c.expected) << "x = " << c.x;
  EXPECT_TRUE(std::isnan(FastFrac(kNaN)));
}

TEST(FastFrac, StaysWithinZeroToOne) {
  for (float x : {-1e-30f, -1e-45f, -0.999999f, 0.999999f, -123456.7f, 7654321.5f, -16777215.0f}) {
    const float frac = FastFrac(x);
    EXPECT_GE(frac, 0.0f) << "x = " << x;
    EXPECT_LE(frac, 1.0f) << "x = " << x;
  }
}

// The table fits the biased exponent minus 128 plus the signed mantissa: 3.0 gives 128 - 128 +
// 1.5, 0.0 gives 0 - 128 + 1, and -1.0 gives 127 - 128 - 1.
TEST(FastLog2, ReadsExponentAndMantissaFromTheBits) {
  const FracCase cases[] = {
      {1.0f, 0.0f},   {0.5f, -1.0f},  {0.25f, -2.0f},    {0.125f, -3.0f}, {2.0f, 1.0f},
      {3.0f, 1.5f},   {0.75f, -0.5f}, {0.3f, -1.8f},     {0.0f, -127.0f}, {-1.0f, -2.0f},
      {-0.0f, -129.0f}, {-3.0f, -1.5f}, {kInf, 128.0f}, {-kInf, 126.0f},
  };
  for (const auto& c : cases) EXPECT_EQ(FastLog2(c.x), c.expected) << "x = " << c.x;
  EXPECT_TRUE(std::isfinite(FastLog2(kNaN)));
}

struct RoundCase {
  double x;
  double expected;
};

// 4503599627370495.5 is the last half below 2^52; from there on doubles are whole numbers and must
// come back unchanged.
const RoundCase kRoundCases[] = {
    {2.5, 2},   {3.5, 4},   {-2.5, -2}, {-3.5, -4}, {0.5, 0},   {-0.5, 0},  {1.5, 2},     {2.4999, 2},
    {2.5001, 3}, {-2.4999, -2}, {-2.5001, -3}, {0.3, 0}, {-0.3, 0}, {7, 7}, {-7, -7},     {5512.5, 5512},
    {4503599627370495.5, 4503599627370496}, {4503599627370496.0, 4503599627370496},
    {-4503599627370497.0, -4503599627370497}, {1e300, 1e300}, {-1e300, -1e300},
};

TEST(RoundHalfEven, RoundsToTheNearestAndHalvesToEvenInEveryRoundingMode) {
  for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    RoundingMode guard(mode);
    for (const auto& c : kRoundCases)
      EXPECT_EQ(RoundHalfEven(c.x), c.expected) << "x = " << c.x << ", rounding mode " << mode;
    // EXPECT_EQ cannot tell -0 from 0, so the sign has its own check.
    EXPECT_TRUE(std::signbit(RoundHalfEven(-0.0)));
  }
}

// Exception flags stay set until cleared, so the first x reported is the culprit. FE_INEXACT is
// left out because ordinary rounding raises it.
TEST(FastHelpers, BadArgumentsRaiseNoFloatingPointException) {
  std::feclearexcept(FE_ALL_EXCEPT);
  for (float x : {kNaN, -kNaN, kInf, -kInf, 1e30f, -1e30f, 3.4e38f, -3.4e38f}) {
    // volatile keeps the calls from being optimized away, as their results are not used.
    volatile std::int32_t floor = FastFloor(x);
    volatile float frac = FastFrac(x);
    volatile float log = FastLog2(x);
    (void)floor;
    (void)frac;
    (void)log;
    EXPECT_FALSE(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW)) << "x = " << x;
  }
}

}  // namespace
