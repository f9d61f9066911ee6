// Placeholder until the helpers land.
#include "DVSTExtra.h"

std::int32_t FastFloor(float) { return 0; }
float FastFrac(float) { return 0; }
float FastLog2(float) { return 0; }
