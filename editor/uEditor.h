// The editor window: a form built entirely from its layout data (layout/PluginEditorWindow.layout,
// embedded at build time). It overrides nothing of the form; its behaviour is the handlers
// that the layout binds by name. Everything here runs on the host's user-interface thread,
// except that the bridge's update may refill the mirror that Parameters refers to from any
// thread (the mirror is atomics, owned by whoever created the window).
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "ParameterTable.h"
#include "Toolkit.h"

class APlugin;

// The window's layout (PluginEditorWindow.layout) and its pictures, embedded at build time.
const tk::TResourceBundle& EditorResources();

// The window's copy of the effect's 90 parameter values, indexed by parameter index.
using TParameterMirror = std::array<std::atomic<float>, kNumParams>;

constexpr int kSteps = 8;

class TPluginEditorWindow : public tk::TForm {
 public:
  // A child of the host's window on the platform's backend, or on the given one (tests),
  // built from EditorResources() or from another bundle that holds the same names (tests).
  // When the layout fails to load the window has no native window and runs no handler;
  // LayoutError says why.
  TPluginEditorWindow(tk::TNativeHandle parent, TParameterMirror& mirror);
  TPluginEditorWindow(tk::TNativeHandle parent, TParameterMirror& mirror, std::unique_ptr<tk::TBackend> backend);
  TPluginEditorWindow(tk::TNativeHandle parent, TParameterMirror& mirror, std::unique_ptr<tk::TBackend> backend,
                      const tk::TResourceBundle& resources);
  ~TPluginEditorWindow() override;

  bool LayoutLoaded() const { return layoutError_.empty(); }
  const std::string& LayoutError() const { return layoutError_; }

  // The window's own state; all zero, false or none in a new window.
  APlugin* Effect = nullptr;
  bool Updating = false;
  bool SettingGlobal = false;
  TParameterMirror& Parameters;

  // Display lines: a message shows until 5 s after the first one since the last clear.
  void WriteDisplay(const std::string& line1, const std::string& line2, const std::string& line3);
  void DisplayTimerTimer(tk::TObject* sender);

  // Knobs.
  void InputModeKnobChange(tk::TObject* sender);
  void OutputModeKnobChange(tk::TObject* sender);
  void SyncKnobChange(tk::TObject* sender);
  void TempoValueChange(tk::TObject* sender);
  void StepKnobChange(tk::TDIBDial* knob);  // Gate1Change ... Swing8Change
  void GateValueChange(tk::TObject* sender);
  void VelocityValueChange(tk::TObject* sender);
  void SwingValueChange(tk::TObject* sender);
  void GateBeatChange(tk::TObject* sender);
  void VelocityBeatChange(tk::TObject* sender);

  // Switches, legato buttons, note matrix.
  void ToggleClick(tk::TDIBImageContainer* control);  // SyncOnOffClick ... legato8Click
  void MatrixGridClick(tk::TObject* sender);
  void MatrixGridDrawCell(tk::TObject* sender, int col, int row, tk::TRect rect, tk::TGridDrawState state);

  // Controls follow the engine.
  void UpdaterTimer(tk::TObject* sender);

  // Lights and about panel.
  void StepCounterClick(tk::TObject* sender);
  void MidiInControlClick(tk::TObject* sender);
  void MidiOutControlClick(tk::TObject* sender);
  void DIBImage1Click(tk::TObject* sender);
  void About1Click(tk::TObject* sender);
  void about4Click(tk::TObject* sender);
  void webtimerTimer(tk::TObject* sender);

  // Components, under their layout names (Gate[0] is Gate1, and so on).
  tk::TDIBImageList* GeneralPictures = nullptr;
  tk::TDIBImageList* Knobs = nullptr;
  tk::TDIBImageContainer* MainDisplay = nullptr;
  tk::TDIBImage* BackGround = nullptr;
  tk::TDIBImage* DIBImage1 = nullptr;
  std::array<tk::TDIBImageContainer*, kSteps> LED{};
  tk::TDIBImageContainer* MidiInLED = nullptr;
  tk::TDIBImageContainer* MidiOutLED = nullptr;
  tk::TDIBImageContainer* VelocityOnOff = nullptr;
  tk::TDIBImageContainer* SwingOnOff = nullptr;
  tk::TDIBImageContainer* SyncOnOff = nullptr;
  tk::TDIBImageContainer* GateOnOff = nullptr;
  tk::TDIBImageContainer* LegatoOnOff = nullptr;
  std::array<tk::TDIBImageContainer*, kSteps> Legato{};
  tk::TDIBDial* InputModeKnob = nullptr;
  tk::TDIBDial* OutputModeKnob = nullptr;
  tk::TDIBDial* SyncKnob = nullptr;
  tk::TDIBDial* TempoValue = nullptr;
  tk::TDIBDial* VelocityValue = nullptr;
  tk::TDIBDial* VelocityBeat = nullptr;
  tk::TDIBDial* GateValue = nullptr;
  tk::TDIBDial* GateBeat = nullptr;
  tk::TDIBDial* SwingValue = nullptr;
  tk::TDIBDial* SwingBeat = nullptr;
  std::array<tk::TDIBDial*, kSteps> Velocity{};
  std::array<tk::TDIBDial*, kSteps> Gate{};
  std::array<tk::TDIBDial*, kSteps> Swing{};
  tk::TDIBFadeLabel* Display1 = nullptr;
  tk::TDIBFadeLabel* Display2 = nullptr;
  tk::TDIBFadeLabel* Display3 = nullptr;
  tk::TDIBFadeLabel* About1 = nullptr;
  tk::TDIBFadeLabel* About2 = nullptr;
  tk::TDIBFadeLabel* About3 = nullptr;
  tk::TDIBFadeLabel* about4 = nullptr;
  tk::TLabel* StepCounter = nullptr;
  tk::TLabel* MidiInControl = nullptr;
  tk::TLabel* MidiOutControl = nullptr;
  tk::TStringGrid* MatrixGrid = nullptr;
  tk::TTimer* Updater = nullptr;
  tk::TTimer* DisplayTimer = nullptr;
  tk::TTimer* webtimer = nullptr;

 private:
  void Build(const tk::TResourceBundle& resources);
  void BindHandlers(tk::TLayoutBindings& bindings);
  void BindFields(tk::TLayoutBindings& bindings);
  // A handler that runs only in a window whose layout loaded.
  void Bind(tk::TLayoutBindings& bindings, std::string name, std::function<void(tk::TObject*)> handler);

  std::string layoutError_;
};
