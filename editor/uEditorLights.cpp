// The step and MIDI lights and the about panel. The bridge's idle hands the current step
// and each activity flag over as the caption of a hidden label and then calls its handler;
// the Updater turns the MIDI lights dark again.
#include <charconv>

#include "WebPage.h"
#include "uEditorTables.h"

namespace {

// The caption as a decimal integer; anything else counts as no step.
int StepOfCaption(const std::string& caption) {
  int step = -1;
  const char* end = caption.data() + caption.size();
  auto [last, error] = std::from_chars(caption.data(), end, step);
  return error == std::errc() && last == end ? step : -1;
}

// The light's picture goes lit when the hidden label carries "1", which it then gives back.
void LightOnActivity(tk::TLabel* control, tk::TDIBImageContainer* light) {
  if (!control || !light || control->Caption() != "1") return;
  control->SetCaption("");
  light->SetIndexImage(kLightLit);
}

}  // namespace

void TPluginEditorWindow::StepCounterClick(tk::TObject*) {
  if (!StepCounter) return;
  const int step = StepOfCaption(StepCounter->Caption());
  // Each light takes its picture once: the current one lit, the others dark. Nothing paints
  // in between, so this shows what turning all dark and then the current one lit shows,
  // without repainting the lit light at every idle.
  for (int i = 0; i < kSteps; ++i)
    if (LED[i]) LED[i]->SetIndexImage(i == step ? kLightLit : kLightDark);
}

void TPluginEditorWindow::MidiInControlClick(tk::TObject*) { LightOnActivity(MidiInControl, MidiInLED); }

void TPluginEditorWindow::MidiOutControlClick(tk::TObject*) { LightOnActivity(MidiOutControl, MidiOutLED); }

void TPluginEditorWindow::DIBImage1Click(tk::TObject* sender) {
  if (About1 && About1->Visible()) {
    About1Click(sender);
    return;
  }
  for (tk::TDIBFadeLabel* line : {About1, About2, About3, about4})
    if (line) line->SetVisible(true);
}

void TPluginEditorWindow::About1Click(tk::TObject*) {
  for (tk::TDIBFadeLabel* line : {About1, About2, About3, about4})
    if (line) line->SetVisible(false);
}

// Opening a browser can take a while: the click only arms the timer, whose first tick opens
// the page outside the click. Clicks while armed find the interval at 1 and change nothing.
void TPluginEditorWindow::about4Click(tk::TObject*) {
  if (webtimer) webtimer->SetInterval(1);
}

void TPluginEditorWindow::webtimerTimer(tk::TObject*) {
  OpenWebPage(kWebAddress);  // a failure to start the browser is not reported
  if (webtimer) webtimer->SetInterval(0);
}
