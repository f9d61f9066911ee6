/*
 * Counts the host's open and close calls and publishes the result in the plugin's EditorClosed
 * flag: 0 after any open, 1 once a close brings the count to zero.
 */
#include "APluginEditor.h"

#include "../engine/uPlugin.h"

APluginEditor::APluginEditor(APlugin* effect) : AEffEditor(effect) {}

APluginEditor::~APluginEditor() {
  if (Window) {
    Plugin()->EditorClosed.store(1, std::memory_order_relaxed);
    Window = nullptr;
    ParentWindow = nullptr;
  }
}

APlugin* APluginEditor::Plugin() const { return dynamic_cast<APlugin*>(effect); }

bool APluginEditor::getRect(ERect** rect) {
  WindowRect.top = 0;
  WindowRect.left = 0;
  *rect = &WindowRect;
  return true;
}

bool APluginEditor::open(void* parentWindow) {
  ParentWindow = parentWindow;
  ++UseCount;
  Plugin()->EditorClosed.store(0, std::memory_order_relaxed);
  return true;
}

void APluginEditor::close() {
  // A close without a matching open would leave -1 here; holding at zero lets the next open count
  // from one.
  if (--UseCount < 0) UseCount = 0;
  if (UseCount == 0) {
    Plugin()->EditorClosed.store(1, std::memory_order_relaxed);
    Window = nullptr;
    ParentWindow = nullptr;
  }
}

void APluginEditor::idle() {}

void APluginEditor::update() { UpdateCalls.fetch_add(1, std::memory_order_relaxed); }
