// The editor bridge: answers the host's editor opcodes (user-interface thread) and is the
// engine's only way into the editor, through update (any thread that sets a parameter).
#pragma once

#include <atomic>

#include "../engine/vst/AEffEditor.h"

class APlugin;
class TPluginEditorWindow;

class APluginEditor : public AEffEditor {
 public:
  explicit APluginEditor(APlugin* effect);
  ~APluginEditor() override;

  bool getRect(ERect** rect) override;
  bool open(void* parentWindow) override;
  void close() override;
  void idle() override;
  void update() override;

  APlugin* Plugin() const;

  ERect WindowRect{};
  VstInt32 UseCount = 0;
  TPluginEditorWindow* Window = nullptr;
  void* ParentWindow = nullptr;

  // Calls of update since creation, for diagnostics and tests.
  std::atomic<int> UpdateCalls{0};
};
