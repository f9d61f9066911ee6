// The parameter controls: knobs, switches, legato buttons, the note matrix, and the Updater
// that brings them to the engine's values. Each family is one behaviour over the rows of
// uEditorTables; the handlers turn a control into a value, the Updater a value into a
// control, through the same rows.
//
// The handlers of the parameter controls return at once while Updating is set, so the
// Updater's own moves report nothing back to the engine or the host.
#include "uEditorTables.h"
#include "uPlugin.h"

namespace {

float Mirrored(const TParameterMirror& mirror, int index) {
  return mirror[static_cast<std::size_t>(index)].load(std::memory_order_relaxed);
}

// Knobs ------------------------------------------------------------------------------------

void KnobChange(TPluginEditorWindow& window, const TKnobFamily& family, int step) {
  if (window.Updating) return;
  const int position = family.Knobs.In(window, step)->Position();
  const int index = family.FirstParameter + step;
  const float value = KnobValue(family, position);
  window.Parameters[static_cast<std::size_t>(index)].store(value, std::memory_order_relaxed);
  // The engine clamps, stores, refills the mirror through the bridge and tells the host.
  if (window.Effect) window.Effect->setParameterAutomated(index, value);
  // A global knob writes one message for the whole row.
  if (family.Count > 1 && window.SettingGlobal) return;
  window.WriteDisplay(family.Title, KnobLine2(family, step, position), KnobLine3(family, position));
}

void KnobChange(TPluginEditorWindow& window, tk::TDIBDial* knob) {
  for (const TKnobFamily& family : KnobFamilies())
    for (int step = 0; step < family.Count; ++step)
      if (family.Knobs.In(window, step) == knob) return KnobChange(window, family, step);
}

void GlobalKnobChange(TPluginEditorWindow& window, const TGlobalKnob& global) {
  window.SettingGlobal = true;
  const int position = (window.*global.Knob)->Position();
  const int spacing = (window.*global.Spacing)->Position() + 1;
  // Each chosen step knob's own handler sets and reports its parameter, in step order.
  for (int step = 1; step <= kSteps; ++step)
    if (step % spacing == 0) (window.*global.Steps)[static_cast<std::size_t>(step - 1)]->SetPosition(position);
  window.WriteDisplay(global.Title, "Steps :" + std::to_string(spacing), "Value :" + std::to_string(position));
  window.SettingGlobal = false;
}

void GlobalKnobChange(TPluginEditorWindow& window, tk::TDIBDial* knob) {
  if (window.Updating) return;
  for (const TGlobalKnob& global : GlobalKnobs())
    if (window.*global.Knob == knob) return GlobalKnobChange(window, global);
}

}  // namespace

void TPluginEditorWindow::InputModeKnobChange(tk::TObject*) { KnobChange(*this, InputModeKnob); }
void TPluginEditorWindow::OutputModeKnobChange(tk::TObject*) { KnobChange(*this, OutputModeKnob); }
void TPluginEditorWindow::SyncKnobChange(tk::TObject*) { KnobChange(*this, SyncKnob); }
void TPluginEditorWindow::TempoValueChange(tk::TObject*) { KnobChange(*this, TempoValue); }
void TPluginEditorWindow::StepKnobChange(tk::TDIBDial* knob) { KnobChange(*this, knob); }

void TPluginEditorWindow::GateValueChange(tk::TObject*) { GlobalKnobChange(*this, GateValue); }
void TPluginEditorWindow::VelocityValueChange(tk::TObject*) { GlobalKnobChange(*this, VelocityValue); }
void TPluginEditorWindow::SwingValueChange(tk::TObject*) { GlobalKnobChange(*this, SwingValue); }

// A spacing knob takes effect at the next turn of its row's global knob.
void TPluginEditorWindow::GateBeatChange(tk::TObject*) {}
void TPluginEditorWindow::VelocityBeatChange(tk::TObject*) {}

// Switches, legato buttons, note matrix ---------------------------------------------------

void TPluginEditorWindow::ToggleClick(tk::TDIBImageContainer* control) {
  if (Updating) return;
  for (const TToggle& toggle : Toggles()) {
    if (toggle.Slot.In(*this, toggle.Step) != control) continue;
    // The mirrored value decides, not the picture, which may still show an older value.
    const bool on = Mirrored(Parameters, toggle.Parameter) == 0;
    const float value = on ? 1.0f : 0.0f;
    control->SetIndexImage(on ? toggle.OnPicture : toggle.OffPicture);
    Parameters[static_cast<std::size_t>(toggle.Parameter)].store(value, std::memory_order_relaxed);
    WriteDisplay(toggle.Title, on ? "On" : "Off", "");
    if (Effect) Effect->setParameterAutomated(toggle.Parameter, value);
    return;
  }
}

void TPluginEditorWindow::MatrixGridClick(tk::TObject*) {
  if (Updating) return;
  const int col = MatrixGrid->Col(), row = MatrixGrid->Row();
  const int index = MatrixCellParameter(col, row);
  // The cell's text decides: a value the host set shows only after the next tick.
  const bool on = MatrixGrid->Cell(col, row).empty();
  const float value = on ? 1.0f : 0.0f;
  MatrixGrid->SetCell(col, row, on ? kCellOnText : "");
  Parameters[static_cast<std::size_t>(index)].store(value, std::memory_order_relaxed);
  WriteDisplay("Step :" + std::to_string(col + 1), "Note :" + std::to_string(kMatrixRows - row), on ? "On" : "Off");
  if (Effect) Effect->setParameterAutomated(index, value);
}

void TPluginEditorWindow::MatrixGridDrawCell(tk::TObject*, int col, int row, tk::TRect rect, tk::TGridDrawState) {
  // The text in the fill colour: an on cell is a solid dark-blue block, whatever the
  // grid's default drawing put there first.
  tk::TCanvas& canvas = MatrixGrid->Canvas();
  const std::string& text = MatrixGrid->Cell(col, row);
  const tk::TColor color = text == kCellOnText ? kCellOnColor : MatrixGrid->Color();
  canvas.Brush = tk::TBrush{color};
  canvas.Font.Color = color;
  canvas.TextRect(rect, rect.Left + 3, rect.Top + 2, text);
}

// Controls follow the engine ---------------------------------------------------------------

void TPluginEditorWindow::UpdaterTimer(tk::TObject*) {
  // A window whose layout did not load has no controls to move.
  if (!LayoutLoaded()) return;
  Updating = true;
  MidiInLED->SetIndexImage(kLightDark);
  MidiOutLED->SetIndexImage(kLightDark);

  for (const TKnobFamily& family : KnobFamilies()) {
    if (!family.FollowsEngine) continue;
    for (int step = 0; step < family.Count; ++step) {
      tk::TDIBDial* knob = family.Knobs.In(*this, step);
      const float value = Mirrored(Parameters, family.FirstParameter + step);
      // Compared as 32-bit floats, the very value the knob's handler would store: a knob
      // that already shows the mirrored value is left alone and not repainted. Formed any
      // wider, every position whose quotient is not exact in a float would differ at
      // every tick.
      if (KnobValue(family, knob->Position()) != value)
        knob->SetPosition(KnobPosition(family, value, knob->Min(), knob->Max()));
    }
  }

  // Values other than exactly 0 and 1 leave the control as it is.
  for (const TToggle& toggle : Toggles()) {
    tk::TDIBImageContainer* control = toggle.Slot.In(*this, toggle.Step);
    const float value = Mirrored(Parameters, toggle.Parameter);
    if (value == 1 && control->IndexImage() != toggle.OnPicture)
      control->SetIndexImage(toggle.OnPicture);
    else if (value == 0 && control->IndexImage() != toggle.OffPicture)
      control->SetIndexImage(toggle.OffPicture);
  }

  for (int row = 0; row < kMatrixRows; ++row)
    for (int col = 0; col < kMatrixColumns; ++col) {
      const float value = Mirrored(Parameters, MatrixCellParameter(col, row));
      const std::string& text = MatrixGrid->Cell(col, row);
      if (value == 1 && text.empty())
        MatrixGrid->SetCell(col, row, kCellOnText);
      else if (value == 0 && text == kCellOnText)
        MatrixGrid->SetCell(col, row, "");
    }

  Updating = false;
}
