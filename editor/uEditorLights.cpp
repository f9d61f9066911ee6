// The step and MIDI lights and the about panel.
#include "uEditor.h"

void TPluginEditorWindow::StepCounterClick(tk::TObject*) {}
void TPluginEditorWindow::MidiInControlClick(tk::TObject*) {}
void TPluginEditorWindow::MidiOutControlClick(tk::TObject*) {}
void TPluginEditorWindow::DIBImage1Click(tk::TObject*) {}
void TPluginEditorWindow::About1Click(tk::TObject*) {}
void TPluginEditorWindow::about4Click(tk::TObject*) {}
void TPluginEditorWindow::webtimerTimer(tk::TObject*) {}
