#include "uEditor.h"

TPluginEditorWindow::TPluginEditorWindow(tk::TNativeHandle parent, TParameterMirror& mirror)
    : TPluginEditorWindow(parent, mirror, tk::CreateBackend()) {}

TPluginEditorWindow::TPluginEditorWindow(tk::TNativeHandle parent, TParameterMirror& mirror,
                                         std::unique_ptr<tk::TBackend> backend)
    : TForm(parent, std::move(backend)), Parameters(mirror) {
  Build();
}

TPluginEditorWindow::~TPluginEditorWindow() = default;

void TPluginEditorWindow::Build() { layoutError_ = "the layout is not built yet"; }

void TPluginEditorWindow::WriteDisplay(const std::string&, const std::string&, const std::string&) {}
void TPluginEditorWindow::DisplayTimerTimer(tk::TObject*) {}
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
void TPluginEditorWindow::StepCounterClick(tk::TObject*) {}
void TPluginEditorWindow::MidiInControlClick(tk::TObject*) {}
void TPluginEditorWindow::MidiOutControlClick(tk::TObject*) {}
void TPluginEditorWindow::DIBImage1Click(tk::TObject*) {}
void TPluginEditorWindow::About1Click(tk::TObject*) {}
void TPluginEditorWindow::about4Click(tk::TObject*) {}
void TPluginEditorWindow::webtimerTimer(tk::TObject*) {}
