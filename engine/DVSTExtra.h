// Fast helpers on 32-bit floats, exact to the bit (callers depend on their quirks).
#pragma once

#include <cstdint>

// Floor by one rounding of x - 0.5, halves to even: an odd integer x gives x - 1.
std::int32_t FastFloor(float x);
// x - FastFloor(x) as a float: 1.0 for an odd integer x.
float FastFrac(float x);
// Base-2 logarithm from the float's bits: exact at powers of two, linear between.
float FastLog2(float x);
