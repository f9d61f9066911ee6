#include "APluginEditor.h"

#include <cstdint>
#include <string>
#include <type_traits>

#include "../engine/uPlugin.h"
#include "uEditor.h"

static_assert(std::is_same_v<decltype(APluginEditor::Mirror), TParameterMirror>,
              "the bridge owns the window's mirror");
// update runs on the audio thread too: every atomic it touches must be a plain store or
// load on each target, never a hidden lock.
static_assert(std::atomic<float>::is_always_lock_free && std::atomic<std::uint8_t>::is_always_lock_free,
              "update locks nothing");

APluginEditor::APluginEditor(APlugin* effect) : AEffEditor(effect), plugin_(effect) {}

APluginEditor::~APluginEditor() {
  if (Window) {
    plugin_->EditorClosed.store(1, std::memory_order_relaxed);
    Window.reset();
    ParentWindow = nullptr;
  }
}

bool APluginEditor::getRect(ERect** rect) {
  WindowRect.top = 0;
  WindowRect.left = 0;
  if (Window) {
    WindowRect.bottom = static_cast<VstInt16>(Window->ClientHeight());
    WindowRect.right = static_cast<VstInt16>(Window->ClientWidth());
  }
  *rect = &WindowRect;
  return true;
}

void APluginEditor::CopyParameters() {
  for (int k = 0; k < kNumParams; ++k)
    Mirror[k].store(plugin_->Parameters[k].load(std::memory_order_relaxed), std::memory_order_relaxed);
}

bool APluginEditor::open(void* parentWindow) {
  ParentWindow = parentWindow;
  ++UseCount;
  if (UseCount == 1 || !Window) {
    // The host's window handle goes to the toolkit as it came: on X11 the window id.
    Window = std::make_unique<TPluginEditorWindow>(parentWindow, Mirror);
    Window->MoveTo(0, 0);
    CopyParameters();
    Window->Effect = plugin_;
  }
  plugin_->EditorClosed.store(0, std::memory_order_relaxed);
  Window->Update();
  // A window whose layout failed has no timer; it still answers as an open editor.
  if (Window->Updater) {
    Window->Updater->SetEnabled(true);
    Window->UpdaterTimer(Window->Updater);
  }
  return true;
}

void APluginEditor::close() {
  if (--UseCount < 0) UseCount = 0;
  if (UseCount == 0) {
    plugin_->EditorClosed.store(1, std::memory_order_relaxed);
    Window.reset();
    ParentWindow = nullptr;
  }
}

void APluginEditor::idle() {
  if (plugin_->EditorClosed.load(std::memory_order_relaxed) || !Window) return;
  TPluginEditorWindow& window = *Window;
  // The platform's part first: native input, due timers (the Updater darkens the MIDI
  // lights here) and painting; then the lights of this idle, painted at once.
  window.ProcessMessages();
  if (window.StepCounter) {
    window.StepCounter->SetCaption(std::to_string(plugin_->CurrentStep.load(std::memory_order_relaxed)));
    window.StepCounterClick(window.StepCounter);
  }
  if (plugin_->MidiInActivity.exchange(0, std::memory_order_relaxed) && window.MidiInControl) {
    window.MidiInControl->SetCaption("1");
    window.MidiInControlClick(window.MidiInControl);
  }
  if (plugin_->MidiOutActivity.exchange(0, std::memory_order_relaxed) && window.MidiOutControl) {
    window.MidiOutControl->SetCaption("1");
    window.MidiOutControlClick(window.MidiOutControl);
  }
  window.Update();
}

void APluginEditor::update() {
  if (plugin_->EditorClosed.load(std::memory_order_relaxed)) return;
  CopyParameters();
}
