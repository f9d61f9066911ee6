/*
 * Chooses the platform's backend at compile time and keeps one process-wide, replaceable factory
 * through which new backends are made.
 */
#include "Backend.h"

#include <atomic>

#include "HeadlessBackend.h"
#ifdef MOLTREVANIC_TOOLKIT_X11
#include "X11Backend.h"
#endif
#ifdef _WIN32
#include "Win32Backend.h"
#endif

namespace tk {

namespace {

std::atomic<TBackendFactory> installed{&CreateNativeBackend};

}  // namespace

std::unique_ptr<TBackend> CreateNativeBackend() {
#ifdef MOLTREVANIC_TOOLKIT_X11
  return std::make_unique<TX11Backend>();
#elif defined(_WIN32)
  return std::make_unique<TWin32Backend>();
#else
  return std::make_unique<THeadlessBackend>(true);
#endif
}

TBackendFactory SetBackendFactory(TBackendFactory factory) {
  // Null puts the native factory back, so the stored pointer can be called, as CreateBackend does
  // without a test.
  return installed.exchange(factory ? factory : &CreateNativeBackend);
}

std::unique_ptr<TBackend> CreateBackend() { return installed.load()(); }

}  // namespace tk
