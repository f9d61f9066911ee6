// The parameter controls: knobs, switches, legato buttons, the note matrix, and the Updater
// that brings them to the engine's values.
#include "uEditor.h"

void TPluginEditorWindow::InputModeKnobChange(tk::TObject*) {}
void TPluginEditorWindow::OutputModeKnobChange(tk::TObject*) {}
void TPluginEditorWindow::SyncKnobChange(tk::TObject*) {}
void TPluginEditorWindow::TempoValueChange(tk::TObject*) {}
void TPluginEditorWindow::StepKnobChange(tk::TDIBDial*) {}
void TPluginEditorWindow::GateValueChange(tk::TObject*) {}
void TPluginEditorWindow::VelocityValueChange(tk::TObject*) {}
void TPluginEditorWindow::SwingValueChange(tk::TObject*) {}
void TPluginEditorWindow::GateBeatChange(tk::TObject*) {}
void TPluginEditorWindow::VelocityBeatChange(tk::TObject*) {}
void TPluginEditorWindow::ToggleClick(tk::TDIBImageContainer*) {}
void TPluginEditorWindow::MatrixGridClick(tk::TObject*) {}
void TPluginEditorWindow::MatrixGridDrawCell(tk::TObject*, int, int, tk::TRect, tk::TGridDrawState) {}
void TPluginEditorWindow::UpdaterTimer(tk::TObject*) {}
