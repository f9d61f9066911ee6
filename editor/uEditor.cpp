// The window's construction from its layout, and the display lines.
#include "uEditor.h"

#include "uEditorTables.h"

namespace {

using W = TPluginEditorWindow;

// The key under which Build asks the resource bundle for the layout; a test bundle has to use the
// same one.
constexpr const char* kLayoutName = "PluginEditorWindow.layout";
// How long the display lines show a message; the layout starts DisplayTimer at 3000.
constexpr int kDisplayHoldMs = 5000;

// Handlers whose layout name is the method's own name.
struct THandlerRow {
  // Must match the handler name in the layout letter for letter, including the lower-case first
  // letters of some names.
  const char* Name;
  void (W::*Method)(tk::TObject*);
};
constexpr THandlerRow kHandlers[] = {
    {"DisplayTimerTimer", &W::DisplayTimerTimer},
    {"InputModeKnobChange", &W::InputModeKnobChange},
    {"OutputModeKnobChange", &W::OutputModeKnobChange},
    {"SyncKnobChange", &W::SyncKnobChange},
    {"TempoValueChange", &W::TempoValueChange},
    {"GateValueChange", &W::GateValueChange},
    {"VelocityValueChange", &W::VelocityValueChange},
    {"SwingValueChange", &W::SwingValueChange},
    {"GateBeatChange", &W::GateBeatChange},
    {"VelocityBeatChange", &W::VelocityBeatChange},
    {"MatrixGridClick", &W::MatrixGridClick},
    {"UpdaterTimer", &W::UpdaterTimer},
    {"StepCounterClick", &W::StepCounterClick},
    {"MidiInControlClick", &W::MidiInControlClick},
    {"MidiOutControlClick", &W::MidiOutControlClick},
    {"DIBImage1Click", &W::DIBImage1Click},
    {"About1Click", &W::About1Click},
    {"about4Click", &W::about4Click},
    {"webtimerTimer", &W::webtimerTimer},
};

template <class T>
struct TFieldRow {
  // The component's name in the layout; Member is the window's field for it. T ties a row to one
  // component type, so a field of another type does not compile in the table.
  const char* Name;
  T* W::*Member;
};
constexpr TFieldRow<tk::TDIBImageList> kPictureLists[] = {{"GeneralPictures", &W::GeneralPictures}, {"Knobs", &W::Knobs}};
// The parameter controls' fields and handlers come from their rows in uEditorTables.
constexpr TFieldRow<tk::TDIBImageContainer> kContainers[] = {
    {"MainDisplay", &W::MainDisplay}, {"MidiInLED", &W::MidiInLED}, {"MidiOutLED", &W::MidiOutLED}};
constexpr TFieldRow<tk::TDIBImage> kImages[] = {{"BackGround", &W::BackGround}, {"DIBImage1", &W::DIBImage1}};
constexpr TFieldRow<tk::TDIBDial> kKnobs[] = {
    {"VelocityValue", &W::VelocityValue}, {"VelocityBeat", &W::VelocityBeat}, {"GateValue", &W::GateValue},
    {"GateBeat", &W::GateBeat},           {"SwingValue", &W::SwingValue},     {"SwingBeat", &W::SwingBeat},
};
constexpr TFieldRow<tk::TDIBFadeLabel> kFadeLabels[] = {
    {"Display1", &W::Display1}, {"Display2", &W::Display2}, {"Display3", &W::Display3}, {"About1", &W::About1},
    {"About2", &W::About2},     {"About3", &W::About3},     {"about4", &W::about4},
};
constexpr TFieldRow<tk::TLabel> kLabels[] = {
    {"StepCounter", &W::StepCounter}, {"MidiInControl", &W::MidiInControl}, {"MidiOutControl", &W::MidiOutControl}};
constexpr TFieldRow<tk::TStringGrid> kGrids[] = {{"MatrixGrid", &W::MatrixGrid}};
constexpr TFieldRow<tk::TTimer> kTimers[] = {
    {"Updater", &W::Updater}, {"DisplayTimer", &W::DisplayTimer}, {"webtimer", &W::webtimer}};

// Passes the window's member itself, not a copy of its value: the fields are still null when the
// bindings are made. N is deduced from the table, so a new row needs no count changed.
template <class T, std::size_t N>
void BindRows(tk::TLayoutBindings& bindings, W& window, const TFieldRow<T> (&rows)[N]) {
  for (const TFieldRow<T>& row : rows) bindings.Field(row.Name, window.*row.Member);
}

// Layout names count from 1 and array slots from 0: with the stem LED, n = 1 binds LED1 to
// members[0] and n = 8 binds LED8 to members[7].
template <class T>
void BindFamily(tk::TLayoutBindings& bindings, const std::string& stem, std::array<T*, kSteps>& members) {
  for (int n = 1; n <= kSteps; ++n) bindings.Field(stem + std::to_string(n), members[n - 1]);
}

}  // namespace

TPluginEditorWindow::TPluginEditorWindow(tk::TNativeHandle parent, TParameterMirror& mirror)
    : TPluginEditorWindow(parent, mirror, tk::CreateBackend()) {}

TPluginEditorWindow::TPluginEditorWindow(tk::TNativeHandle parent, TParameterMirror& mirror,
                                         std::unique_ptr<tk::TBackend> backend)
    : TPluginEditorWindow(parent, mirror, std::move(backend), EditorResources()) {}

// The other constructors end up here. The mirror is held by reference and must outlive the window.
// A layout that fails to load is not reported by an exception from Build, so callers check
// LayoutLoaded afterwards.
TPluginEditorWindow::TPluginEditorWindow(tk::TNativeHandle parent, TParameterMirror& mirror,
                                         std::unique_ptr<tk::TBackend> backend, const tk::TResourceBundle& resources)
    : TForm(parent, std::move(backend)), Parameters(mirror) {
  Build(resources);
}

TPluginEditorWindow::~TPluginEditorWindow() = default;

// Bindings come first because the loader resolves the layout's names through them. LayoutLoaded
// takes an empty layoutError_ as success, so a failure that brings no text is given one; otherwise
// the handlers would run on null fields.
void TPluginEditorWindow::Build(const tk::TResourceBundle& resources) {
  tk::TLayoutBindings bindings;
  BindHandlers(bindings);
  BindFields(bindings);
  // On failure the loader has made no native window; the components made so far stay
  // with the form, and the guard in Bind keeps their events from reaching the handlers.
  if (!tk::LoadLayoutResource(*this, resources, kLayoutName, bindings, layoutError_) && layoutError_.empty())
    layoutError_ = "layout: not loaded";
}

// Wraps the handler so that the check happens at each event and not when it is bound, as the
// outcome of the load is not known yet at that point.
void TPluginEditorWindow::Bind(tk::TLayoutBindings& bindings, std::string name,
                               std::function<void(tk::TObject*)> handler) {
  bindings.Handler(std::move(name), [this, handler = std::move(handler)](tk::TObject* sender) {
    if (LayoutLoaded()) handler(sender);
  });
}

// Registers handlers from three sources: the fixed table, the knob families and the toggles. Each
// goes through Bind except the grid's cell drawing.
void TPluginEditorWindow::BindHandlers(tk::TLayoutBindings& bindings) {
  for (const THandlerRow& row : kHandlers)
    Bind(bindings, row.Name, [this, method = row.Method](tk::TObject* sender) { (this->*method)(sender); });
  // The single knobs' handlers bear their own names (above); a row's are Stem + N + "Change".
  for (const TKnobFamily& family : KnobFamilies()) {
    // A family of one knob already has its handler in kHandlers; going on would bind that name a
    // second time.
    if (family.Count == 1) continue;
    for (int step = 0; step < family.Count; ++step) {
      // A reference to the window's field, which is still null here. The lambda captures the field
      // through it and reads the pointer when the event comes, so it gets the knob the loader
      // made. A copied pointer would stay null. For the Gate family, step 0 binds Gate1Change to
      // the field Gate[0].
      tk::TDIBDial*& knob = family.Knobs.In(*this, step);
      Bind(bindings, KnobName(family, step) + "Change", [this, &knob](tk::TObject*) { StepKnobChange(knob); });
    }
  }
  for (const TToggle& toggle : Toggles()) {
    // Captured by reference for the same reason as the knobs. ToggleClick receives the control
    // already typed, so the sender is not needed.
    tk::TDIBImageContainer*& control = toggle.Slot.In(*this, toggle.Step);
    Bind(bindings, toggle.Handler, [this, &control](tk::TObject*) { ToggleClick(control); });
  }
  // Cell drawing takes more arguments than Bind's handlers do, so it is bound directly and repeats
  // the layout check itself.
  bindings.DrawCellHandler("MatrixGridDrawCell", [this](tk::TObject* sender, int col, int row, tk::TRect rect,
                                                        tk::TGridDrawState state) {
    if (LayoutLoaded()) MatrixGridDrawCell(sender, col, row, rect, state);
  });
}

// Gives every component field used by the handlers its layout name. A component added to the
// layout and the class also needs a row here or in uEditorTables, or its field stays null.
void TPluginEditorWindow::BindFields(tk::TLayoutBindings& bindings) {
  BindRows(bindings, *this, kPictureLists);
  BindRows(bindings, *this, kContainers);
  BindRows(bindings, *this, kImages);
  BindRows(bindings, *this, kKnobs);
  BindRows(bindings, *this, kFadeLabels);
  BindRows(bindings, *this, kLabels);
  BindRows(bindings, *this, kGrids);
  BindRows(bindings, *this, kTimers);
  BindFamily(bindings, "LED", LED);
  // Unlike BindHandlers, this includes the families of one knob: their fields have no row in
  // kKnobs.
  for (const TKnobFamily& family : KnobFamilies())
    for (int step = 0; step < family.Count; ++step) bindings.Field(KnobName(family, step), family.Knobs.In(*this, step));
  for (const TToggle& toggle : Toggles()) bindings.Field(toggle.Control, toggle.Slot.In(*this, toggle.Step));
}

// Can be called directly, outside Bind's check, so it tests the layout itself before touching the
// labels, which are null if the load failed.
void TPluginEditorWindow::WriteDisplay(const std::string& line1, const std::string& line2, const std::string& line3) {
  if (!LayoutLoaded()) return;
  Display1->SetCaption(line1);
  Display2->SetCaption(line2);
  Display3->SetCaption(line3);
  // Only a new interval restarts the countdown: while a message shows (5000) a further one
  // replaces the texts without postponing the clear.
  DisplayTimer->SetInterval(kDisplayHoldMs);
}

void TPluginEditorWindow::DisplayTimerTimer(tk::TObject*) {
  if (!LayoutLoaded()) return;
  // The order matters: WriteDisplay sets the interval to 5000 even for blank lines, and the 0 must
  // come after it. Left at 5000, the next message would bring no new interval and so no fresh
  // countdown. With 0, a message at any later time changes 0 to 5000 and gets its full five
  // seconds.
  WriteDisplay("", "", "");
  DisplayTimer->SetInterval(0);
}
