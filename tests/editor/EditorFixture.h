// The editor window on a headless backend: a fake clock that only the test moves, and the
// pixels the window presented.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "HeadlessBackend.h"
#include "uEditor.h"

namespace edtest {

// Stands for the host's window handle; the headless backend only keeps it.
inline tk::TNativeHandle const kParent = reinterpret_cast<tk::TNativeHandle>(std::uintptr_t{0x4242});

class EditorWindowTest : public ::testing::Test {
 protected:
  EditorWindowTest() { Create(); }

  // A new window, created at the given time on a backend of its own.
  void Create(std::uint64_t at = 0) {
    Window.reset();
    auto backend = std::make_unique<tk::THeadlessBackend>();
    backend->Advance(at);
    Backend = backend.get();
    Window = std::make_unique<TPluginEditorWindow>(kParent, Mirror, std::move(backend));
    ASSERT_TRUE(Window->LayoutLoaded()) << Window->LayoutError();
  }

  // Pumps every millisecond up to the given time, as a host's idle calls would.
  void RunUntil(std::uint64_t ms) {
    while (Backend->NowMs() < ms) {
      Backend->Advance(1);
      Window->ProcessMessages();
    }
  }

  TParameterMirror Mirror{};
  tk::THeadlessBackend* Backend = nullptr;
  std::unique_ptr<TPluginEditorWindow> Window;
};

}  // namespace edtest
