// Loading the library masks every floating-point exception of the loading thread and keeps
// the thread's rounding (and on 32-bit Windows its precision): hosts that unmask traps load
// plug-ins on such threads.
#include <algorithm>
#include <string>

#include "HostFixture.h"

#if defined(_WIN32)
#include <float.h>
#include <windows.h>
#else
#include <dlfcn.h>
#include <fenv.h>
#endif

namespace {

struct FloatingPointState {
  unsigned trapped;    // the exceptions that trap
  unsigned rounding;
  unsigned precision;  // x87 precision control where the C library exposes it, else 0
};

#if defined(_WIN32)
constexpr unsigned kTrapped = _EM_ZERODIVIDE | _EM_INVALID;
constexpr unsigned kRounding = _RC_CHOP;
#if defined(_M_IX86) || defined(__i386__)
constexpr unsigned kPrecision = _PC_53;
constexpr unsigned kControls = _MCW_EM | _MCW_RC | _MCW_PC;
#else
constexpr unsigned kPrecision = 0;
constexpr unsigned kControls = _MCW_EM | _MCW_RC;
#endif

FloatingPointState Read() {
  unsigned word = _controlfp(0, 0);
  return {~word & _MCW_EM, word & _MCW_RC, kPrecision ? word & _MCW_PC : 0};
}

void Write(const FloatingPointState& state) {
  _controlfp((~state.trapped & _MCW_EM) | state.rounding | state.precision, kControls);
}

bool AlreadyLoaded(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return GetModuleHandleA(path.c_str()) != nullptr;
}
#else
constexpr unsigned kTrapped = FE_DIVBYZERO | FE_INVALID;
constexpr unsigned kRounding = FE_TOWARDZERO;
constexpr unsigned kPrecision = 0;

FloatingPointState Read() {
  return {static_cast<unsigned>(fegetexcept()), static_cast<unsigned>(fegetround()), 0};
}

void Write(const FloatingPointState& state) {
  fedisableexcept(FE_ALL_EXCEPT);
  feenableexcept(static_cast<int>(state.trapped));
  fesetround(static_cast<int>(state.rounding));
}

bool AlreadyLoaded(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}
#endif

TEST(LoadTime, LoadingMasksTheThreadsTrapsAndKeepsItsRoundingAndPrecision) {
  const std::string path = PluginPath();
  if (AlreadyLoaded(path)) GTEST_SKIP() << path << " is loaded already: its load-time set-up has run";
  const FloatingPointState saved = Read();
  Write({kTrapped, kRounding, kPrecision});
  FloatingPointState before = Read();
  FloatingPointState after;
  bool loaded;
  std::string error;
  {
    mhost::Host host(path);
    after = Read();
    // The test thread's own settings come back before anything else can trap.
    Write(saved);
    loaded = host.Loaded();
    error = host.LoadError();
  }
  ASSERT_TRUE(loaded) << error;
  ASSERT_EQ(before.trapped, kTrapped) << "the test could not unmask the traps";
  EXPECT_EQ(after.trapped, 0u) << "still trapping after the load: " << std::hex << after.trapped;
  EXPECT_EQ(after.rounding, kRounding) << std::hex << after.rounding;
  EXPECT_EQ(after.precision, kPrecision) << std::hex << after.precision;
}

}  // namespace
