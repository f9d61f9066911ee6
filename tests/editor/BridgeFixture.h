// The editor bridge from inside: a real APlugin behind its real bridge, whose windows come on a
// headless backend with a fake clock (installed as the toolkit's backend factory), and a
// bridge that counts the engine's calls of update.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "APluginEditor.h"
#include "HeadlessBackend.h"
#include "uEditor.h"
#include "uPlugin.h"

namespace bridgetest {

inline VstIntPtr VSTCALLBACK SilentHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

// The real bridge, counting the engine's calls of its update.
class CountingBridge : public APluginEditor {
 public:
  using APluginEditor::APluginEditor;
  void update() override {
    Updates.fetch_add(1, std::memory_order_relaxed);
    APluginEditor::update();
  }
  std::atomic<int> Updates{0};
};

// A headless window that records where it was moved and tells when it is freed.
class RecordingBackend : public tk::THeadlessBackend {
 public:
  ~RecordingBackend() override {
    if (OnFreed) OnFreed();
  }
  void Move(int left, int top) override {
    Moves.push_back({left, top});
    THeadlessBackend::Move(left, top);
  }
  std::vector<tk::TPoint> Moves;
  std::function<void()> OnFreed;
};

// Installs RecordingBackend as the factory of every window made while it lives; Last is
// the backend of the newest window. One at a time, on the test's thread.
class HeadlessWindows {
 public:
  HeadlessWindows() : previous_(tk::SetBackendFactory(&Make)) { Last = nullptr; }
  ~HeadlessWindows() { tk::SetBackendFactory(previous_); }
  HeadlessWindows(const HeadlessWindows&) = delete;
  HeadlessWindows& operator=(const HeadlessWindows&) = delete;

  static inline RecordingBackend* Last = nullptr;

 private:
  static std::unique_ptr<tk::TBackend> Make() {
    auto backend = std::make_unique<RecordingBackend>();
    Last = backend.get();
    return backend;
  }
  tk::TBackendFactory previous_;
};

// Stands for the host's parent window; the headless backend only keeps it.
inline void* const kParent = reinterpret_cast<void*>(std::uintptr_t{0x4242});
inline void* const kOtherParent = reinterpret_cast<void*>(std::uintptr_t{0x4343});

class BridgeTest : public ::testing::Test {
 protected:
  BridgeTest() {
    delete plugin.getEditor();
    bridge = new CountingBridge(&plugin);
    plugin.setEditor(bridge);
  }

  // The host's four editor opcodes, through the effect's dispatcher.
  VstIntPtr Dispatch(VstInt32 opcode, void* ptr = nullptr) {
    AEffect* effect = plugin.getAeffect();
    return effect->dispatcher(effect, opcode, 0, 0, ptr, 0);
  }
  VstIntPtr Open(void* parent = kParent) { return Dispatch(effEditOpen, parent); }
  void Close() { Dispatch(effEditClose); }
  void Idle() { Dispatch(effEditIdle); }
  ERect Rect() {
    ERect* rect = nullptr;
    EXPECT_EQ(Dispatch(effEditGetRect, &rect), 1);
    EXPECT_EQ(rect, &bridge->WindowRect) << "the host gets the bridge's own rectangle";
    return rect ? *rect : ERect{-1, -1, -1, -1};
  }
  TPluginEditorWindow& Window() { return *bridge->Window; }
  int UpdatesOf(const std::function<void()>& action) {
    const int before = bridge->Updates.load();
    action();
    return bridge->Updates.load() - before;
  }

  HeadlessWindows windows;
  APlugin plugin{SilentHost};
  CountingBridge* bridge = nullptr;
};

}  // namespace bridgetest
