// The window's layout as a table of expectations: every component where it belongs,
// with its pictures, settings and event bindings, and both picture lists.
#include <string>
#include <vector>

#include "EditorFixture.h"

namespace {

using namespace edtest;

// Also the parent's name in the rows of controls that lie directly on the form.
constexpr const char* kForm = "PluginEditorWindow";
constexpr const char* kLayoutName = "PluginEditorWindow.layout";

// One control's expected kind, parent and bounds. Nearly all of them lie on MainDisplay, which is
// at 0, 0, so their places are the same counted from the form.
struct TPlaced {
  std::string Name;
  const char* Kind;
  const char* Parent;
  int Left, Top, Width, Height;
};

// Lefts of the eight columns of a per-step row.
using TColumns = std::array<int, kSteps>;

// Gives 71 rows: 31 single controls and five families of eight. Timers and picture lists have no
// place on the form and are checked by tests of their own.
std::vector<TPlaced> Placement() {
  std::vector<TPlaced> rows = {
      {"MainDisplay", "TDIBImageContainer", kForm, 0, 0, 513, 553},
      {"MatrixGrid", "TStringGrid", kForm, 152, 126, 215, 149},
      {"BackGround", "TDIBImage", "MainDisplay", 0, 0, 520, 496},
      {"DIBImage1", "TDIBImage", "MainDisplay", 18, 424, 16, 16},
      {"MidiInLED", "TDIBImageContainer", "MainDisplay", 28, 119, 17, 17},
      {"MidiOutLED", "TDIBImageContainer", "MainDisplay", 392, 119, 17, 17},
      {"VelocityOnOff", "TDIBImageContainer", "MainDisplay", 20, 319, 36, 24},
      {"SwingOnOff", "TDIBImageContainer", "MainDisplay", 20, 379, 36, 24},
      {"SyncOnOff", "TDIBImageContainer", "MainDisplay", 467, 289, 35, 24},
      {"GateOnOff", "TDIBImageContainer", "MainDisplay", 467, 349, 34, 24},
      {"LegatoOnOff", "TDIBImageContainer", "MainDisplay", 387, 410, 34, 24},
      {"InputModeKnob", "TDIBDial", "MainDisplay", 29, 179, 30, 30},
      {"OutputModeKnob", "TDIBDial", "MainDisplay", 394, 179, 30, 30},
      {"SyncKnob", "TDIBDial", "MainDisplay", 420, 286, 30, 30},
      {"TempoValue", "TDIBDial", "MainDisplay", 385, 286, 30, 30},
      {"VelocityValue", "TDIBDial", "MainDisplay", 74, 316, 30, 30},
      {"VelocityBeat", "TDIBDial", "MainDisplay", 108, 316, 30, 30},
      {"GateValue", "TDIBDial", "MainDisplay", 385, 346, 30, 30},
      {"GateBeat", "TDIBDial", "MainDisplay", 418, 346, 30, 30},
      {"SwingValue", "TDIBDial", "MainDisplay", 73, 376, 30, 30},
      {"SwingBeat", "TDIBDial", "MainDisplay", 108, 376, 30, 30},
      {"Display1", "TDIBFadeLabel", "MainDisplay", 28, 243, 100, 16},
      {"Display2", "TDIBFadeLabel", "MainDisplay", 28, 258, 100, 16},
      {"Display3", "TDIBFadeLabel", "MainDisplay", 28, 273, 100, 16},
      {"About1", "TDIBFadeLabel", "MainDisplay", 19, 441, 310, 17},
      {"About2", "TDIBFadeLabel", "MainDisplay", 19, 453, 310, 17},
      {"About3", "TDIBFadeLabel", "MainDisplay", 19, 465, 310, 13},
      {"about4", "TDIBFadeLabel", "MainDisplay", 322, 465, 180, 16},
      {"StepCounter", "TLabel", "MainDisplay", 18, 34, 15, 31},
      {"MidiInControl", "TLabel", "MainDisplay", 16, 80, 3, 13},
      {"MidiOutControl", "TLabel", "MainDisplay", 402, 80, 30, 13},
  };
  // Adds eight rows whose names count from 1 while the columns count from 0: lefts[0] belongs to
  // LED1.
  auto family = [&rows](const char* stem, const char* kind, const TColumns& lefts, const TColumns& tops, int width,
                        int height) {
    for (int s = 0; s < kSteps; ++s)
      rows.push_back({stem + std::to_string(s + 1), kind, "MainDisplay", lefts[s], tops[s], width, height});
  };
  const TColumns ledTops{292, 292, 292, 292, 292, 292, 292, 292};
  // The gaps between columns are 27 or 28 pixels in no regular pattern, so the lefts are listed
  // and not computed.
  family("LED", "TDIBImageContainer", {157, 184, 212, 239, 266, 293, 321, 348}, ledTops, 17, 17);
  // Has to follow the LED family at once, because it changes the last row added. LED8 is 15 wide
  // where its neighbours are 17.
  rows[rows.size() - 1].Width = 15;  // LED8
  family("Legato", "TDIBImageContainer", {157, 184, 211, 238, 265, 292, 319, 346},
         {412, 412, 412, 412, 412, 412, 412, 412}, 20, 16);
  // Shared by the velocity and gate rows. The swing row needs its own list, since its first and
  // fifth knobs stand one pixel further right.
  const TColumns knobLefts{158, 185, 212, 239, 265, 292, 319, 346};
  family("Velocity", "TDIBDial", knobLefts, {321, 321, 321, 321, 321, 321, 321, 321}, 20, 20);
  // Gate8 stands one pixel higher than the rest of its row, and Swing1 below one pixel lower; both
  // are expected as they are, so evening them out would fail the test.
  family("Gate", "TDIBDial", knobLefts, {352, 352, 352, 352, 352, 352, 352, 351}, 20, 20);
  family("Swing", "TDIBDial", {159, 185, 212, 239, 266, 292, 319, 346}, {382, 381, 381, 381, 381, 381, 381, 381},
         20, 20);
  return rows;
}

// Picture shown at creation: the list and index of an image or a skinned container.
struct TShows {
  std::string Name;
  const char* List;
  // For a container this is IndexImage, for an image IndexMain. MainDisplay has a list but index
  // -1, as its face is the BackGround image lying on it.
  int Index;
};

// BackGround shows index 5, the picture of 519 x 496, and not index 0, which has nearly the same
// name but is 400 x 400. Both MIDI lights start with the lit picture, 1, and go dark when the
// Updater's handler first runs.
std::vector<TShows> PicturesAtCreation() {
  std::vector<TShows> rows = {
      {"MainDisplay", "GeneralPictures", -1},  {"BackGround", "GeneralPictures", 5},
      {"DIBImage1", "GeneralPictures", 6},     {"MidiInLED", "GeneralPictures", 1},
      {"MidiOutLED", "GeneralPictures", 1},    {"VelocityOnOff", "Knobs", 4},
      {"SwingOnOff", "Knobs", 4},              {"SyncOnOff", "Knobs", 4},
      {"GateOnOff", "Knobs", 4},               {"LegatoOnOff", "Knobs", 4},
  };
  // The step lights start as if step 1 were current: LED1 gets the lit picture and the other seven
  // the dark one.
  for (int s = 1; s <= kSteps; ++s) {
    rows.push_back({"LED" + std::to_string(s), "GeneralPictures", s == 1 ? 1 : 2});
    rows.push_back({"Legato" + std::to_string(s), "Knobs", 19});
  }
  return rows;
}

struct TKnob {
  std::string Name;
  // Body and Pointer are indices into the window's Knobs list. Start and Range describe the
  // pointer's travel: for a selector of three positions the range 90 makes two steps of 45, for
  // one of four the range 108 makes three steps of 36.
  int Body, Pointer, Min, Max, Position, Start, Range, Radius;
};

// Ten single knobs and three for each step, 34 in all. GateBeat uses pictures 0 and 1 where the
// other two beat knobs use 12 and 13. The pixels are the same, but the test compares indices, so
// the difference has to stay in the table.
std::vector<TKnob> Knobs() {
  std::vector<TKnob> rows = {
      {"InputModeKnob", 2, 3, 0, 2, 0, 45, 90, 10},    {"OutputModeKnob", 2, 3, 0, 2, 0, 45, 90, 10},
      {"SyncKnob", 2, 3, 0, 3, 0, 36, 108, 10},        {"TempoValue", 0, 1, 30, 250, 30, 225, 270, 10},
      {"VelocityValue", 0, 1, 0, 100, 6, 225, 270, 10}, {"VelocityBeat", 12, 13, 0, 3, 0, 36, 108, 10},
      {"GateValue", 0, 1, 0, 100, 6, 225, 270, 10},    {"GateBeat", 0, 1, 0, 3, 0, 36, 108, 10},
      {"SwingValue", 0, 1, 0, 100, 6, 225, 270, 10},   {"SwingBeat", 12, 13, 0, 3, 0, 36, 108, 10},
  };
  for (int s = 1; s <= kSteps; ++s) {
    // Velocity runs to 127, gate and swing to 100; apart from that the three kinds of step knob
    // are alike.
    rows.push_back({"Velocity" + std::to_string(s), 17, 18, 0, 127, 0, 225, 270, 6});
    rows.push_back({"Gate" + std::to_string(s), 17, 18, 0, 100, 0, 225, 270, 6});
    rows.push_back({"Swing" + std::to_string(s), 17, 18, 0, 100, 0, 225, 270, 6});
  }
  return rows;
}

struct TEvent {
  std::string Component;
  const char* Event;  // OnClick, OnChange, OnTimer, OnDrawCell
  // The name under which the layout looks up the handler. Several components may share one: three
  // about lines name About1Click.
  std::string Handler;
};

// The full list of bindings, 26 single ones and four for each step. A control that is left out is
// expected to have no handler, so SwingBeat is missing on purpose.
std::vector<TEvent> Events() {
  std::vector<TEvent> rows = {
      {"DIBImage1", "OnClick", "DIBImage1Click"},
      {"VelocityOnOff", "OnClick", "VelocityOnOffClick"},
      {"SwingOnOff", "OnClick", "SwingOnOffClick"},
      {"SyncOnOff", "OnClick", "SyncOnOffClick"},
      {"GateOnOff", "OnClick", "GateOnOffClick"},
      {"LegatoOnOff", "OnClick", "LegatoOnOffClick"},
      {"InputModeKnob", "OnChange", "InputModeKnobChange"},
      {"OutputModeKnob", "OnChange", "OutputModeKnobChange"},
      {"SyncKnob", "OnChange", "SyncKnobChange"},
      {"TempoValue", "OnChange", "TempoValueChange"},
      {"VelocityValue", "OnChange", "VelocityValueChange"},
      {"VelocityBeat", "OnChange", "VelocityBeatChange"},
      {"GateValue", "OnChange", "GateValueChange"},
      {"GateBeat", "OnChange", "GateBeatChange"},
      {"SwingValue", "OnChange", "SwingValueChange"},
      {"About1", "OnClick", "About1Click"},
      {"About2", "OnClick", "About1Click"},
      {"About3", "OnClick", "About1Click"},
      {"about4", "OnClick", "about4Click"},
      {"MidiInControl", "OnClick", "MidiInControlClick"},
      {"MidiOutControl", "OnClick", "MidiOutControlClick"},
      {"MatrixGrid", "OnClick", "MatrixGridClick"},
      {"MatrixGrid", "OnDrawCell", "MatrixGridDrawCell"},
      {"Updater", "OnTimer", "UpdaterTimer"},
      {"DisplayTimer", "OnTimer", "DisplayTimerTimer"},
      {"webtimer", "OnTimer", "webtimerTimer"},
  };
  for (int s = 1; s <= kSteps; ++s) {
    std::string n = std::to_string(s);
    // The component's name begins with a capital and the handler's with a small letter: Legato1 is
    // bound to legato1Click. The lookup goes by name, so the spelling matters.
    rows.push_back({"Legato" + n, "OnClick", "legato" + n + "Click"});
    for (const char* stem : {"Gate", "Velocity", "Swing"}) rows.push_back({stem + n, "OnChange", stem + n + "Change"});
  }
  return rows;
}

// Fires the event as its component would; false when the component has no such event set.
bool Fire(tk::TComponent* component, const std::string& event) {
  if (event == "OnTimer") {
    auto* timer = dynamic_cast<tk::TTimer*>(component);
    if (!timer || !timer->OnTimer) return false;
    // Called directly with the timer as sender, so neither the clock nor the interval plays a
    // part.
    timer->OnTimer(timer);
  } else if (event == "OnChange") {
    auto* dial = dynamic_cast<tk::TDIBDial*>(component);
    if (!dial || !dial->OnChange) return false;
    // Setting the position it already has still runs OnChange, so the event fires without moving
    // the knob.
    dial->SetPosition(dial->Position());
  } else if (event == "OnDrawCell") {
    auto* grid = dynamic_cast<tk::TStringGrid*>(component);
    if (!grid || !grid->OnDrawCell) return false;
    grid->OnDrawCell(grid, 0, 0, grid->CellRect(0, 0), {});
  } else {
    // Every event name not handled above ends here and is treated as a click, so a new kind of
    // event in the table needs a branch of its own.
    auto* control = dynamic_cast<tk::TControl*>(component);
    if (!control || !control->OnClick) return false;
    control->OnClick(control);
  }
  return true;
}

// The most derived kind of the toolkit's that the component is.
const char* KindOf(tk::TComponent* c) {
  // The order matters: dynamic_cast also succeeds for a base class, so a derived kind has to be
  // asked for before the kind it derives from, or it would be reported as its base.
  if (dynamic_cast<tk::TDIBFadeLabel*>(c)) return tk::TDIBFadeLabel::KindName();
  if (dynamic_cast<tk::TLabel*>(c)) return tk::TLabel::KindName();
  if (dynamic_cast<tk::TDIBImageContainer*>(c)) return tk::TDIBImageContainer::KindName();
  if (dynamic_cast<tk::TDIBImage*>(c)) return tk::TDIBImage::KindName();
  if (dynamic_cast<tk::TDIBDial*>(c)) return tk::TDIBDial::KindName();
  if (dynamic_cast<tk::TStringGrid*>(c)) return tk::TStringGrid::KindName();
  if (dynamic_cast<tk::TTimer*>(c)) return tk::TTimer::KindName();
  if (dynamic_cast<tk::TDIBImageList*>(c)) return tk::TDIBImageList::KindName();
  // Matches no kind in the table, so an unexpected or missing component fails the comparison
  // instead of passing a null string to it.
  return "(another kind)";
}

// Both branches yield a std::string, and a control without a parent gets a text that no row
// expects.
std::string ParentName(const tk::TControl& control) {
  return control.Parent() ? control.Parent()->Name() : std::string("(none)");
}

using EditorLayoutTest = EditorWindowTest;

TEST_F(EditorLayoutTest, FormSettings) {
  EXPECT_EQ(Window->Name(), kForm);
  EXPECT_EQ(Window->ClientWidth(), 513);
  // Less than MainDisplay's height of 553, so the form cuts off the lowest part of its face. The
  // backend's screen below has to have the client size, not the size of the face.
  EXPECT_EQ(Window->ClientHeight(), 502);
  EXPECT_EQ(Window->Color(), tk::clSilver);
  EXPECT_EQ(Window->Caption(), "Moltrevanic");
  EXPECT_EQ(Window->Font().Name, "MS Sans Serif");
  EXPECT_EQ(Window->Font().Height, 11);
  EXPECT_EQ(Window->Font().Color, tk::clBlack);
  EXPECT_TRUE(Window->Visible());
  EXPECT_TRUE(Backend->Created()) << "the window shows from its creation on";
  EXPECT_EQ(Backend->Parent(), kParent);
  EXPECT_EQ(Backend->Screen().Width(), 513);
  EXPECT_EQ(Backend->Screen().Height(), 502);
}

TEST_F(EditorLayoutTest, EveryComponentAtItsPlaceAndSize) {
  for (const TPlaced& row : Placement()) {
    SCOPED_TRACE(row.Name);
    tk::TComponent* component = Window->FindComponent(row.Name);
    // Stops the whole test at the first missing component, since the lines below use the pointer;
    // the trace tells which row it was.
    ASSERT_NE(component, nullptr);
    // Compares the characters, as the two names are separate C strings whose addresses say
    // nothing.
    EXPECT_STREQ(KindOf(component), row.Kind);
    auto* control = dynamic_cast<tk::TControl*>(component);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(ParentName(*control), row.Parent);
    EXPECT_EQ(control->Left(), row.Left);
    EXPECT_EQ(control->Top(), row.Top);
    EXPECT_EQ(control->Width(), row.Width);
    EXPECT_EQ(control->Height(), row.Height);
  }
}

TEST_F(EditorLayoutTest, EveryWindowMemberIsItsComponent) {
  // The fields the handlers use are the components of the layout, not leftovers.
  for (const TPlaced& row : Placement()) {
    SCOPED_TRACE(row.Name);
    EXPECT_NE(Window->FindComponent(row.Name), nullptr);
  }
  for (int s = 0; s < kSteps; ++s) {
    std::string n = std::to_string(s + 1);
    // The arrays count from 0 and the names from 1. Comparing names catches a member that was
    // bound to its neighbour, which a check for null would miss.
    EXPECT_EQ(Window->LED[s]->Name(), "LED" + n);
    EXPECT_EQ(Window->Legato[s]->Name(), "Legato" + n);
    EXPECT_EQ(Window->Gate[s]->Name(), "Gate" + n);
    EXPECT_EQ(Window->Velocity[s]->Name(), "Velocity" + n);
    EXPECT_EQ(Window->Swing[s]->Name(), "Swing" + n);
  }
  // Held as pointers to the common base, so that picture lists, controls and timers fit in one
  // table.
  const std::pair<tk::TComponent*, const char*> singles[] = {
      {Window->GeneralPictures, "GeneralPictures"}, {Window->Knobs, "Knobs"},
      {Window->MainDisplay, "MainDisplay"},         {Window->BackGround, "BackGround"},
      {Window->DIBImage1, "DIBImage1"},             {Window->MidiInLED, "MidiInLED"},
      {Window->MidiOutLED, "MidiOutLED"},           {Window->VelocityOnOff, "VelocityOnOff"},
      {Window->SwingOnOff, "SwingOnOff"},           {Window->SyncOnOff, "SyncOnOff"},
      {Window->GateOnOff, "GateOnOff"},             {Window->LegatoOnOff, "LegatoOnOff"},
      {Window->InputModeKnob, "InputModeKnob"},     {Window->OutputModeKnob, "OutputModeKnob"},
      {Window->SyncKnob, "SyncKnob"},               {Window->TempoValue, "TempoValue"},
      {Window->VelocityValue, "VelocityValue"},     {Window->VelocityBeat, "VelocityBeat"},
      {Window->GateValue, "GateValue"},             {Window->GateBeat, "GateBeat"},
      {Window->SwingValue, "SwingValue"},           {Window->SwingBeat, "SwingBeat"},
      {Window->Display1, "Display1"},               {Window->Display2, "Display2"},
      {Window->Display3, "Display3"},               {Window->About1, "About1"},
      {Window->About2, "About2"},                   {Window->About3, "About3"},
      {Window->about4, "about4"},                   {Window->StepCounter, "StepCounter"},
      {Window->MidiInControl, "MidiInControl"},     {Window->MidiOutControl, "MidiOutControl"},
      {Window->MatrixGrid, "MatrixGrid"},           {Window->Updater, "Updater"},
      {Window->DisplayTimer, "DisplayTimer"},       {Window->webtimer, "webtimer"},
  };
  for (const auto& [member, name] : singles) {
    ASSERT_NE(member, nullptr) << name;
    EXPECT_EQ(member->Name(), name);
  }
}

TEST_F(EditorLayoutTest, PicturesShownAtCreation) {
  for (const TShows& row : PicturesAtCreation()) {
    SCOPED_TRACE(row.Name);
    tk::TComponent* component = Window->FindComponent(row.Name);
    // A name that is not found gives a null component, for which both casts yield null, so it ends
    // in the failure branch as well.
    if (auto* container = dynamic_cast<tk::TDIBImageContainer*>(component)) {
      ASSERT_NE(container->ImageList(), nullptr);
      EXPECT_EQ(container->ImageList()->Name(), row.List);
      EXPECT_EQ(container->IndexImage(), row.Index);
      EXPECT_EQ(container->Color(), tk::clBlack) << "skinned containers fill themselves black";
      EXPECT_EQ(container->TileMethod(), tk::TTileMethod::tmCenter);
    } else if (auto* image = dynamic_cast<tk::TDIBImage*>(component)) {
      ASSERT_NE(image->ImageList(), nullptr);
      EXPECT_EQ(image->ImageList()->Name(), row.List);
      EXPECT_EQ(image->IndexMain(), row.Index);
    } else {
      ADD_FAILURE() << "no image or skinned container";
    }
  }
}

TEST_F(EditorLayoutTest, KnobsWithTheirPicturesRangesAndPointers) {
  for (const TKnob& row : Knobs()) {
    SCOPED_TRACE(row.Name);
    auto* knob = dynamic_cast<tk::TDIBDial*>(Window->FindComponent(row.Name));
    ASSERT_NE(knob, nullptr);
    // Compared by address: the body and pointer indices mean something just within this list.
    ASSERT_EQ(knob->ImageList(), Window->Knobs);
    EXPECT_EQ(knob->IndexMain(), row.Body);
    EXPECT_EQ(knob->IndexPointer(), row.Pointer);
    EXPECT_EQ(knob->Min(), row.Min);
    EXPECT_EQ(knob->Max(), row.Max);
    EXPECT_EQ(knob->Position(), row.Position);
    EXPECT_EQ(knob->PointerStart(), row.Start);
    EXPECT_EQ(knob->PointerRange(), row.Range);
    EXPECT_EQ(knob->PointerRadius(), row.Radius);
    EXPECT_TRUE(knob->PointerRotate());
    // Ties two tables together: body 0 is 30 x 30 and body 17 is 20 x 20, the very sizes that
    // Placement expects of the large and small knobs. A change of picture therefore changes the
    // knob's size too.
    const tk::TDIBPicture* body = Window->Knobs->Picture(row.Body);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(knob->Width(), body->Width()) << "a knob takes the size of its body picture";
    EXPECT_EQ(knob->Height(), body->Height());
  }
}

TEST_F(EditorLayoutTest, TextLines) {
  struct TText {
    tk::TDIBFadeLabel* Label;
    const char* Font;
    int Height;
    tk::TColor FontColor, Color;
    bool Transparent;
    int Opacity;
    bool Visible, Underlined;
  };
  // The display lines are visible from the start but empty and partly see-through, so the face
  // shows until a message comes. The about lines are the reverse: filled and opaque, but hidden at
  // first, and about4 alone is underlined.
  const TText rows[] = {
      {Window->Display1, "Arial", 13, tk::clBlack, tk::clNone, true, 180, true, false},
      {Window->Display2, "Arial", 13, tk::clBlack, tk::clNone, true, 180, true, false},
      {Window->Display3, "Arial", 13, tk::clBlack, tk::clNone, true, 180, true, false},
      {Window->About1, "MS Sans Serif", 11, tk::clBtnHighlight, tk::clBlack, false, 255, false, false},
      {Window->About2, "MS Sans Serif", 11, tk::clBtnHighlight, tk::clBlack, false, 255, false, false},
      {Window->About3, "MS Sans Serif", 11, tk::clBtnHighlight, tk::clBlack, false, 255, false, false},
      {Window->about4, "MS Sans Serif", 11, tk::clBtnHighlight, tk::clBlack, false, 255, false, true},
  };
  for (const TText& row : rows) {
    SCOPED_TRACE(row.Label->Name());
    EXPECT_EQ(row.Label->Font().Name, row.Font);
    EXPECT_EQ(row.Label->Font().Height, row.Height);
    EXPECT_EQ(row.Label->Font().Color, row.FontColor);
    // Tests the underline bit alone; other style bits would go unnoticed here.
    EXPECT_EQ((row.Label->Font().Style & tk::fsUnderline) != 0, row.Underlined);
    EXPECT_EQ(row.Label->Color(), row.Color);
    EXPECT_EQ(row.Label->Transparent(), row.Transparent);
    EXPECT_EQ(row.Label->Opacity(), row.Opacity);
    EXPECT_EQ(row.Label->Visible(), row.Visible);
    EXPECT_EQ(row.Label->ColorHighlighted(), tk::clWhite);
    EXPECT_EQ(row.Label->FrameCount(), 10);
    EXPECT_EQ(row.Label->FrameDelay(), 50);
  }
  for (tk::TDIBFadeLabel* line : {Window->Display1, Window->Display2, Window->Display3}) EXPECT_EQ(line->Caption(), "");
  for (tk::TDIBFadeLabel* line : {Window->About1, Window->About2, Window->About3, Window->about4})
    EXPECT_NE(line->Caption(), "") << line->Name() << " has its text from the start";

  // These labels are not for the eye: the bridge's idle passes the current step and the MIDI
  // activity on through their captions. StepCounter starts at 1 while the other two start empty,
  // which means no activity.
  const std::pair<tk::TLabel*, const char*> hidden[] = {
      {Window->StepCounter, "1"}, {Window->MidiInControl, ""}, {Window->MidiOutControl, ""}};
  for (const auto& [label, caption] : hidden) {
    EXPECT_FALSE(label->Visible()) << label->Name();
    EXPECT_EQ(label->Caption(), caption) << label->Name();
  }
}

TEST_F(EditorLayoutTest, MatrixGridSettings) {
  tk::TStringGrid& grid = *Window->MatrixGrid;
  // The sizes agree with the grid's bounds: 8 columns of 26 with 7 lines of 1 between them make
  // 215, and 6 rows of 24 with 5 lines make 149, so no strip is left over at the right or below.
  EXPECT_EQ(grid.ColCount(), 8);
  EXPECT_EQ(grid.RowCount(), 6);
  EXPECT_EQ(grid.FixedCols(), 0);
  EXPECT_EQ(grid.FixedRows(), 0);
  EXPECT_EQ(grid.DefaultColWidth(), 26);
  EXPECT_EQ(grid.DefaultRowHeight(), 24);
  EXPECT_EQ(grid.GridLineWidth(), 1);
  // Equality, not a test of single bits: an option added to the layout fails here as well.
  EXPECT_EQ(grid.Options(), unsigned{tk::goFixedVertLine | tk::goFixedHorzLine | tk::goVertLine | tk::goHorzLine});
  EXPECT_EQ(grid.Color(), 0x121212u);
  EXPECT_EQ(grid.FixedColor(), 0x121212u);
  EXPECT_EQ(grid.Font().Name, "Arial Black");
  EXPECT_EQ(grid.Font().Height, 11);
  // Colour values are 0x00BBGGRR, so this one has blue 0x40, green 0x22 and red 0x16.
  EXPECT_EQ(grid.Font().Color, 0x402216u);
  EXPECT_TRUE(grid.DefaultDrawing());
  EXPECT_EQ(grid.TabOrder(), 1);
  EXPECT_EQ(grid.Col(), 0) << "the current cell is the top-left one";
  EXPECT_EQ(grid.Row(), 0);
  for (int c = 0; c < 8; ++c)
    for (int r = 0; r < 6; ++r) EXPECT_EQ(grid.Cell(c, r), "") << c << ", " << r;
  // Cell (c, r) covers x 27c .. 27c + 25 and y 25r .. 25r + 23.
  EXPECT_EQ(grid.CellRect(7, 5), (tk::TRect{189, 125, 215, 149}));
}

TEST_F(EditorLayoutTest, Timers) {
  struct TTimerRow {
    tk::TTimer* Timer;
    int Interval;
    bool Running;
  };
  // An interval of 0 keeps a timer from running although it is enabled, which is how webtimer
  // waits. The other two are already counting when the window is made.
  const TTimerRow rows[] = {{Window->Updater, 1000, true}, {Window->DisplayTimer, 3000, true}, {Window->webtimer, 0, false}};
  for (const TTimerRow& row : rows) {
    SCOPED_TRACE(row.Timer->Name());
    EXPECT_EQ(row.Timer->Interval(), row.Interval);
    EXPECT_TRUE(row.Timer->Enabled());
    EXPECT_EQ(row.Timer->Running(), row.Running);
    if (row.Running) {
      // The fixture makes the window at time 0, so the time of the first tick equals the interval.
      EXPECT_EQ(row.Timer->NextTick(), static_cast<std::uint64_t>(row.Interval)) << "counts from creation";
    }
  }
}

TEST_F(EditorLayoutTest, PaintingOrder) {
  // Child windows lie above their parent's face: the grid above MainDisplay.
  const auto& top = Window->Controls();
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[0], Window->MainDisplay);
  EXPECT_EQ(top[1], Window->MatrixGrid);
  EXPECT_TRUE(Window->MatrixGrid->Windowed());
  // On MainDisplay's face everything is drawn over BackGround, and each opaque about line
  // over the strip it shares with the lines before it.
  const auto& face = Window->MainDisplay->Controls();
  // Position in painting order: a control with a higher index is drawn later and covers those
  // before it.
  auto at = [&face](const tk::TControl* c) { return std::find(face.begin(), face.end(), c) - face.begin(); };
  EXPECT_EQ(at(Window->BackGround), 0);
  // The strips overlap, so the order decides which text stays whole: About1 covers rows 441 to
  // 457, About2 begins at 453, and About3 begins at 465 while About2 reaches down to 469.
  EXPECT_LT(at(Window->About1), at(Window->About2));
  EXPECT_LT(at(Window->About2), at(Window->About3));
  EXPECT_LT(at(Window->About3), at(Window->about4));
}

// The face's wells are black like the controls that show their pictures in them: around
// each picture the black reaches as far on one side as on the other.
TEST_F(EditorLayoutTest, EveryWellIsCentredOnThePictureItHolds) {
  // The pump makes the form paint itself; the surface read below has to hold the finished picture.
  Window->ProcessMessages();
  const tk::TBitmap32& surface = Window->Surface();
  // Seven single containers and the sixteen step lights and legato buttons. MainDisplay is left
  // out, as it shows no picture of its own.
  std::vector<const tk::TDIBImageContainer*> wells = {Window->MidiInLED, Window->MidiOutLED, Window->VelocityOnOff,
                                                      Window->SwingOnOff, Window->SyncOnOff, Window->GateOnOff,
                                                      Window->LegatoOnOff};
  for (int i = 0; i < kSteps; ++i) {
    wells.push_back(Window->LED[static_cast<std::size_t>(i)]);
    wells.push_back(Window->Legato[static_cast<std::size_t>(i)]);
  }
  // Black pixels from (x, y) on in steps of (dx, dy).
  auto black = [&](int x, int y, int dx, int dy) {
    // Counts until the first pixel that is not opaque black, so the result is the width of the
    // black margin in that direction. A start on a coloured pixel gives 0.
    int n = 0;
    while (surface.Pixel(x + n * dx, y + n * dy) == 0xFF000000u) ++n;
    return n;
  };
  for (const tk::TDIBImageContainer* well : wells) {
    const tk::TDIBPicture* picture = well->ImageList()->Picture(well->IndexImage());
    ASSERT_NE(picture, nullptr) << well->Name();
    const tk::TRect r = well->FormRect();
    // Works out where the centred picture lies. MidiInLED is 17 wide at x 28 with a picture of 10:
    // (17 - 10) / 2 = 3, so the picture covers x 31 to 40, and right is 41, one past it.
    const int left = r.Left + (r.Width() - picture->Width()) / 2, top = r.Top + (r.Height() - picture->Height()) / 2;
    const int right = left + picture->Width(), bottom = top + picture->Height();
    const int midX = (left + right) / 2, midY = (top + bottom) / 2;
    // The counts begin just outside the picture, along the lines through its middle: left - 1 on
    // one side, but right itself on the other, because right is already one past the picture.
    EXPECT_EQ(black(left - 1, midY, -1, 0), black(right, midY, 1, 0)) << well->Name() << ": left and right";
    EXPECT_EQ(black(midX, top - 1, 0, -1), black(midX, bottom, 0, 1)) << well->Name() << ": above and below";
  }
}

// Both picture lists: every index with its name, size and mask, and the indices that hold
// the same picture as another.
TEST_F(EditorLayoutTest, PictureLists) {
  // A row's position in the table is the picture's index. Names cannot serve as keys, since some
  // are empty and others repeat, such as Knob at 0, 2 and 12.
  struct TPictureRow {
    const char* Name;
    int Width, Height;
    bool Masked;
  };
  const TPictureRow general[] = {
      {"BackGround", 400, 400, false}, {"LED ON", 10, 10, true}, {"LED OFF", 10, 10, true}, {"Flames", 399, 101, false},
      {"", 200, 85, false},            {"Background", 519, 496, false}, {"", 15, 15, true},
  };
  // Expected for all 23 indices, including those the knobs and buttons do not use: the layout
  // refers to pictures by number, so taking one out would shift all that follow.
  const TPictureRow knobs[] = {
      {"Knob", 30, 30, true},         {"Pointer", 5, 5, true},         {"Knob", 30, 30, true},
      {"Pointer", 5, 5, true},        {"GridButtonOn", 30, 20, false}, {"GridButtonOff", 30, 20, false},
      {"SmallKnob", 15, 15, true},    {"SmallKnobPointer", 2, 2, true}, {"", 15, 15, true},
      {"", 2, 2, true},               {"", 2, 4, true},                {"", 2, 4, true},
      {"Knob", 30, 30, true},         {"Pointer", 5, 5, true},         {"MediumKnob", 20, 20, true},
      {"MediumKnob", 20, 20, true},   {"", 2, 4, true},                {"MediumKnob", 20, 20, true},
      {"", 2, 4, true},               {"ButtonOn", 20, 13, false},     {"ButtonOff", 20, 13, false},
      {"SilverKnob", 50, 50, true},   {"KnobMarker", 8, 8, true},
  };
  auto check = [](const tk::TDIBImageList& list, const auto& rows) {
    // Equal counts come first, as the loop uses one index for both the list and the table. A
    // failure here leaves just this lambda, and the test goes on with the next list.
    ASSERT_EQ(list.Count(), static_cast<int>(std::size(rows)));
    for (int i = 0; i < list.Count(); ++i) {
      SCOPED_TRACE(list.Name() + " " + std::to_string(i));
      const tk::TDIBPicture& picture = *list.Picture(i);
      EXPECT_EQ(picture.Name, rows[i].Name);
      EXPECT_EQ(picture.Width(), rows[i].Width);
      EXPECT_EQ(picture.Height(), rows[i].Height);
      EXPECT_EQ(picture.Masked, rows[i].Masked);
      EXPECT_EQ(picture.Opacity, 255);
    }
  };
  check(*Window->GeneralPictures, general);
  check(*Window->Knobs, knobs);

  // Each pair names an index and the one whose pixels it repeats; this is why knobs with bodies 0,
  // 2 and 12 look the same.
  const std::pair<int, int> same[] = {{2, 0}, {3, 1}, {12, 0}, {13, 1}, {15, 14}, {17, 14}, {11, 18}, {16, 18}};
  for (const auto& [index, original] : same) {
    const tk::TBitmap32& a = Window->Knobs->Picture(index)->Pixels;
    const tk::TBitmap32& b = Window->Knobs->Picture(original)->Pixels;
    // The sizes have to agree before the pixels are compared, because std::equal reads as many
    // pixels from the second picture as the first one has.
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    EXPECT_TRUE(std::equal(a.Data(), a.Data() + a.Width() * a.Height(), b.Data()))
        << "Knobs " << index << " is the picture of index " << original;
  }
}

// The real window: an event where the layout binds one, none elsewhere.
TEST_F(EditorLayoutTest, EventsBoundWhereTheLayoutNamesThem) {
  std::vector<TEvent> events = Events();
  auto bound = [&events](const std::string& component, const char* event) {
    for (const TEvent& e : events)
      if (e.Component == component && e.Event == std::string(event)) return true;
    return false;
  };
  for (const TPlaced& row : Placement()) {
    SCOPED_TRACE(row.Name);
    auto* control = dynamic_cast<tk::TControl*>(Window->FindComponent(row.Name));
    // Checks both directions: a handler that is missing and one that the table does not name both
    // fail.
    EXPECT_EQ(static_cast<bool>(control->OnClick), bound(row.Name, "OnClick"));
    if (auto* knob = dynamic_cast<tk::TDIBDial*>(control)) {
      EXPECT_EQ(static_cast<bool>(knob->OnChange), bound(row.Name, "OnChange"));
    }
  }
  EXPECT_FALSE(Window->SwingBeat->OnChange) << "SwingBeat has no handler";
  // The loop above covers clicks and knob changes; the grid's drawing and the timers, which are
  // not in Placement, are checked here.
  EXPECT_TRUE(Window->MatrixGrid->OnDrawCell);
  for (tk::TTimer* timer : {Window->Updater, Window->DisplayTimer, Window->webtimer}) EXPECT_TRUE(timer->OnTimer);
}

// The layout on a plain form whose handlers record their names: every event reaches the
// handler of the name in the table, and building fires none of them.
TEST(EditorLayoutEventsTest, EveryEventReachesTheHandlerOfItsName) {
  std::vector<std::string> calls;
  tk::TLayoutBindings bindings;
  std::vector<TEvent> events = Events();
  for (const TEvent& e : events) {
    // A handler shared by several components appears in the table more than once but is registered
    // once; About1Click comes up three times.
    if (bindings.FindHandler(e.Handler) || bindings.FindDrawCellHandler(e.Handler)) continue;
    if (e.Event == std::string("OnDrawCell"))
      bindings.DrawCellHandler(e.Handler, [&calls, name = e.Handler](tk::TObject*, int, int, tk::TRect, tk::TGridDrawState) {
        calls.push_back(name);
      });
    else
      bindings.Handler(e.Handler, [&calls, name = e.Handler](tk::TObject*) { calls.push_back(name); });
  }
  // A plain form without the window's own handlers, so each event can reach nothing but the
  // recorders.
  tk::TForm form(kParent, std::make_unique<tk::THeadlessBackend>());
  std::string error;
  // Loading fails on a handler name that the table does not hold.
  ASSERT_TRUE(tk::LoadLayoutResource(form, EditorResources(), kLayoutName, bindings, error)) << error;
  // The front is read just when the expectation fails, and then the list is not empty.
  EXPECT_TRUE(calls.empty()) << "building fired " << calls.front();

  for (const TEvent& e : events) {
    SCOPED_TRACE(e.Component + "." + e.Event);
    calls.clear();
    ASSERT_TRUE(Fire(form.FindComponent(e.Component), e.Event)) << "no handler bound";
    // Exactly one call: firing one component's event must not set off another's, and a handler
    // must not run twice.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], e.Handler);
  }

  // The first paint draws the matrix's cells through its handler and fires nothing else.
  calls.clear();
  form.ProcessMessages();
  // One call for each cell, 8 columns x 6 rows = 48. Together with the count below this shows that
  // no other handler ran during the paint.
  EXPECT_EQ(calls.size(), 48u);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "MatrixGridDrawCell"), 48);
}

}  // namespace
