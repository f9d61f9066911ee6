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
