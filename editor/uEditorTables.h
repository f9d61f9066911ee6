// The parameter controls as data: one row per knob family, global knob and on/off control,
// read by the handlers (control to value), by the Updater (value to control) and by the
// window's layout bindings (names to fields and handlers). The scales come from the
// engine's parameter table, so the editor and the engine divide by the same numbers.
#pragma once

#include <array>
#include <span>
#include <string>

#include "uEditor.h"

// Where a row's component lives in the window: a field of its own, or step `step` of a
// row of eight.
template <class T>
struct TWindowSlot {
  T* TPluginEditorWindow::*Single = nullptr;
  std::array<T*, kSteps> TPluginEditorWindow::*Row = nullptr;

  T*& In(TPluginEditorWindow& window, int step) const {
    return Single ? window.*Single : (window.*Row)[static_cast<std::size_t>(step)];
  }
};

// How a knob position becomes its parameter's value.
enum class TKnobMapping {
  Scaled,      // position / ParameterScale(parameter)
  PowerOfTwo,  // 2 to the minus position: the sync knob's step length in beats
};

struct TKnobFamily {
  const char* Stem;  // the knob's name, or the name that the step number follows
  int Count;         // 1, or kSteps knobs with consecutive parameters
  TWindowSlot<tk::TDIBDial> Knobs;
  int FirstParameter;
  TKnobMapping Mapping;
  const char* Title;  // display line 1
  // Display line 2 by position, for the knobs that name their positions.
  std::array<const char*, 4> PositionNames;
  bool FollowsEngine;  // the Updater moves it to its parameter's value
};

// A global knob pushes its position to every n-th knob of its row, n being its spacing
// knob's position plus 1.
struct TGlobalKnob {
  const char* Control;
  tk::TDIBDial* TPluginEditorWindow::*Knob;
  tk::TDIBDial* TPluginEditorWindow::*Spacing;
  std::array<tk::TDIBDial*, kSteps> TPluginEditorWindow::*Steps;
  const char* Title;
};

// An on/off switch or legato button: it flips its parameter between exactly 0 and 1.
struct TToggle {
  const char* Control;
  const char* Handler;
  TWindowSlot<tk::TDIBImageContainer> Slot;
  int Step;  // which of the row's eight, for a control in a row
  int Parameter;
  int OnPicture;  // in the Knobs picture list
  int OffPicture;
  const char* Title;
};

// In the order in which the Updater visits them.
std::span<const TKnobFamily> KnobFamilies();
std::span<const TGlobalKnob> GlobalKnobs();
std::span<const TToggle> Toggles();

// Forward: the value the knob's handler stores for a position, formed at full precision
// and rounded once to a 32-bit float.
float KnobValue(const TKnobFamily& family, int position);
// Reverse: the position that shows the value, rounded to the nearest integer (halves to
// even) and kept within min..max.
int KnobPosition(const TKnobFamily& family, float value, int min, int max);
// The layout name of the family's knob of a step (0..Count-1): Stem, or Stem and step + 1.
std::string KnobName(const TKnobFamily& family, int step);
// Display lines 2 and 3 for a knob of the family at a position.
std::string KnobLine2(const TKnobFamily& family, int step, int position);
std::string KnobLine3(const TKnobFamily& family, int position);

// The note matrix: column c is step c + 1, row r (0 at the top) is note 6 - r.
constexpr int kMatrixColumns = 8;
constexpr int kMatrixRows = 6;
constexpr int MatrixCellParameter(int col, int row) { return MatrixIndex(kMatrixRows - row, col + 1); }
constexpr const char* kCellOnText = "X";
// An on cell's fill; an off cell takes the grid's own colour.
constexpr tk::TColor kCellOnColor = 0x5E1F00;  // dark blue

// GeneralPictures indices of the step and MIDI lights.
constexpr int kLightLit = 1;
constexpr int kLightDark = 2;
