// The editor bridge: answers the host's four editor opcodes and is the engine's only way
// into the editor, through update.
//
// Threads. getRect, open, close and idle come from the host's user-interface thread, which
// also runs the window: its handlers, its timers and its native events, all pumped from
// idle (the toolkit has no thread of its own). update comes from whichever thread set a
// parameter or a program, the audio thread included, at any moment, also while the
// user-interface thread opens or closes the window.
//
// What two threads share, and how it stays consistent:
// - Mirror, the window's parameter copy: 90 atomics owned by the bridge for its whole
//   life; the window's Parameters refers to them. update stores into them and touches
//   nothing else of the bridge or the window, so closing can free the window at any time
//   without waiting for an update in flight. update allocates nothing, locks nothing and
//   makes no system call: one test of EditorClosed and 90 relaxed stores. It does not ask
//   whether a window exists (that is the user-interface thread's to know): with none, as
//   before the first open, the stores reach no window, and every new window gets a fresh
//   copy from open.
// - EditorClosed, CurrentStep and the two activity flags of APlugin: atomics. idle takes
//   each activity flag with an exchange, so a flag that the audio thread sets between the
//   test and the clear is kept for the next idle rather than lost.
// What a host can still observe: two copies running at once (two threads setting
// parameters, or an open copying while an update copies) may leave a value one change
// behind in the mirror until the next update; the window shows mirror values only.
// Everything else (WindowRect, UseCount, Window, ParentWindow) is the user-interface
// thread's alone.
#pragma once

#include <array>
#include <atomic>
#include <memory>

#include "../engine/ParameterTable.h"
#include "../engine/vst/AEffEditor.h"

class APlugin;
class TPluginEditorWindow;

class APluginEditor : public AEffEditor {
 public:
  // APlugin creates its bridge in its own constructor and hands itself over.
  explicit APluginEditor(APlugin* effect);
  ~APluginEditor() override;

  bool getRect(ERect** rect) override;
  bool open(void* parentWindow) override;
  void close() override;
  void idle() override;
  void update() override;

  APlugin* Plugin() const { return plugin_; }

  ERect WindowRect{};
  VstInt32 UseCount = 0;
  std::unique_ptr<TPluginEditorWindow> Window;
  void* ParentWindow = nullptr;

  // The window's TParameterMirror, indexed by parameter index.
  std::array<std::atomic<float>, kNumParams> Mirror{};

 private:
  void CopyParameters();
  // The effect, converted once: update runs on the audio thread.
  APlugin* const plugin_;
};
