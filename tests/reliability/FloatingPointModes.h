// The floating-point modes that hosts run their threads in, set on the calling thread for
// as long as a scope lives: traps for invalid operations, division by zero and overflow,
// and the flush-to-zero / denormals-are-zero mode of audio threads.
#pragma once

#include <cfenv>

#if defined(_WIN32)
#include <float.h>
#endif

namespace reliability {

class TrapScope {
 public:
#if defined(_WIN32)
  TrapScope() : saved_(_controlfp(0, 0)) {
    _clearfp();
    _controlfp(saved_ & ~static_cast<unsigned>(_EM_INVALID | _EM_ZERODIVIDE | _EM_OVERFLOW), _MCW_EM);
  }
  ~TrapScope() {
    _clearfp();
    _controlfp(saved_, _MCW_EM);
  }
#elif defined(__GLIBC__)
  TrapScope() : saved_(static_cast<unsigned>(fegetexcept())) {
    std::feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  }
  ~TrapScope() {
    fedisableexcept(FE_ALL_EXCEPT);
    std::feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(static_cast<int>(saved_));
  }
#else
  TrapScope() : saved_(0) {}
#endif
  TrapScope(const TrapScope&) = delete;
  TrapScope& operator=(const TrapScope&) = delete;

  static constexpr bool Available() {
#if defined(_WIN32) || defined(__GLIBC__)
    return true;
#else
    return false;
#endif
  }

 private:
  unsigned saved_;
};

// MXCSR's flush-to-zero (bit 15) and denormals-are-zero (bit 6), through the instructions
// themselves: the 32-bit build's compiler flags do not enable the SSE intrinsics.
class FlushToZeroScope {
 public:
  explicit FlushToZeroScope(bool on) {
#if defined(__i386__) || defined(__x86_64__)
    __asm__ volatile("stmxcsr %0" : "=m"(saved_));
    unsigned mode = on ? saved_ | 0x8040u : saved_ & ~0x8040u;
    __asm__ volatile("ldmxcsr %0" : : "m"(mode));
#else
    (void)on;
#endif
  }
  ~FlushToZeroScope() {
#if defined(__i386__) || defined(__x86_64__)
    __asm__ volatile("ldmxcsr %0" : : "m"(saved_));
#endif
  }
  FlushToZeroScope(const FlushToZeroScope&) = delete;
  FlushToZeroScope& operator=(const FlushToZeroScope&) = delete;

 private:
  unsigned saved_ = 0;
};

}  // namespace reliability
