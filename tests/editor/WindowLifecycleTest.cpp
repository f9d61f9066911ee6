// Creating and freeing the window: a fresh window each time, a picture of it, broken
// layouts that leave a window without a native one, and no leak over many windows.
#include <string>
#include <vector>

#include "Canvas.h"
#include "EditorFixture.h"
#include "PngWriter.h"
#ifndef _WIN32
#include "X11Backend.h"
#endif

namespace {

using namespace edtest;

// Drives the plug-in's editor window through its life on a headless backend, plus one run on an
// X11 backend whose display does not answer. A window is filled with unusual values and replaced,
// painted and sampled pixel by pixel, built from damaged resources, and created many times over
// one parameter mirror. The damaged bundles come from the editor's real resources with one entry
// dropped or substituted, so a failure can be traced to that entry. Headless time moves only when
// a test advances it, which makes timer deadlines exact numbers, and ProcessMessages has to follow
// for the window to act on what has come in.
TEST_F(EditorWindowTest, FreshWindowAfterFreeAndRecreate) {
  Mirror[kUnusedParameter].store(0.5f);  // no control writes this one
  // The values set from here on differ from those expected of the new window below, so state that
  // leaked across would show: VelocityValue gets 90 against a fresh 6, and SyncOnOff gets image 5
  // against 4.
  Window->WriteDisplay("Tempo", "140", "bpm");
  Window->VelocityValue->SetPosition(90);
  Window->GateBeat->SetPosition(3);
  Window->Gate[2]->SetPosition(77);
  Window->TempoValue->SetPosition(10);
  Window->LED[0]->SetIndexImage(2);
  Window->SyncOnOff->SetIndexImage(5);
  Window->MatrixGrid->SetCell(3, 2, "X");
  Window->MatrixGrid->SetCurrent(5, 4);
  Window->About1->SetVisible(true);
  Window->webtimer->SetInterval(1);
  Window->Updating = true;
  Window->SettingGlobal = true;
  RunUntil(2500);

  Create(7000);
  EXPECT_EQ(Window->Effect, nullptr);
  EXPECT_FALSE(Window->Updating);
  EXPECT_FALSE(Window->SettingGlobal);
  // Compares addresses: the window must refer to the creator's mirror itself, not to a copy with
  // equal contents.
  EXPECT_EQ(&Window->Parameters, &Mirror);
  EXPECT_EQ(Mirror[kUnusedParameter].load(), 0.5f) << "the mirror belongs to the window's creator";
  for (tk::TDIBDial* global : {Window->VelocityValue, Window->GateValue, Window->SwingValue})
    EXPECT_EQ(global->Position(), 6) << global->Name();
  for (tk::TDIBDial* spacing : {Window->VelocityBeat, Window->GateBeat, Window->SwingBeat})
    EXPECT_EQ(spacing->Position(), 0) << spacing->Name();
  EXPECT_EQ(Window->Gate[2]->Position(), 0);
  EXPECT_EQ(Window->TempoValue->Position(), 30);
  for (tk::TDIBFadeLabel* line : {Window->Display1, Window->Display2, Window->Display3}) EXPECT_EQ(line->Caption(), "");
  EXPECT_EQ(Window->LED[0]->IndexImage(), 1);
  EXPECT_EQ(Window->SyncOnOff->IndexImage(), 4);
  EXPECT_EQ(Window->MatrixGrid->Cell(3, 2), "");
  EXPECT_EQ(Window->MatrixGrid->Col(), 0);
  EXPECT_EQ(Window->MatrixGrid->Row(), 0);
  EXPECT_FALSE(Window->About1->Visible());
  EXPECT_FALSE(Window->webtimer->Running());
  EXPECT_EQ(Window->DisplayTimer->Interval(), 3000);
  // Creation at 7000 plus the 3000 ms interval gives 10000. The Updater's 8000 below likewise
  // means 1000 ms after creation; a deadline kept from the first window would give other numbers.
  EXPECT_EQ(Window->DisplayTimer->NextTick(), 10000u) << "the new window's timers count from its own creation";
  EXPECT_EQ(Window->Updater->NextTick(), 8000u);
}

// What the face shows right after creation, and a picture of it for a person to look at.
TEST_F(EditorWindowTest, FreshWindowOnScreen) {
  Window->ProcessMessages();
  const tk::TBitmap32& screen = Backend->Screen();
  // Written before the points are compared, so the picture is there to look at even when a point
  // is wrong.
  ASSERT_TRUE(tk::WritePng(screen, MOLTREVANIC_EDITOR_PNG)) << MOLTREVANIC_EDITOR_PNG;

  // The expected colour of a picture's pixel drawn over opaque black. A masked picture carries its
  // alpha in the top byte; any other counts as fully opaque, 255.
  auto onBlack = [](const tk::TDIBPicture& picture, int x, int y) {
    std::uint32_t p = picture.Pixels.Pixel(x, y);
    return tk::BlendPixel(0xFF000000, p, picture.Masked ? p >> 24 : 255);
  };
  const tk::TDIBPicture& face = *Window->GeneralPictures->Picture(5);
  const tk::TDIBPicture& lit = *Window->GeneralPictures->Picture(1);
  const tk::TDIBPicture& dark = *Window->GeneralPictures->Picture(2);
  const tk::TDIBPicture& switchOn = *Window->Knobs->Picture(4);
  const tk::TDIBPicture& legatoOn = *Window->Knobs->Picture(19);
  struct TPoint {
    const char* What;
    int X, Y;
    std::uint32_t Expected;
  };
  // Coordinates are the control's corner, plus the centring margin, plus a point inside the
  // picture. For LED1 the margin is (17 - 10) / 2 = 3, so x = 157 + 3 + 5 = 165 shows the
  // picture's column 5. Matrix columns repeat every 27 pixels, 26 of cell and 1 of line, so x =
  // 152 + 26 = 178 hits the first line.
  const TPoint points[] = {
      {"the face, top left", 2, 2, face.Pixels.Pixel(2, 2)},
      {"the face beside the display lines", 140, 250, face.Pixels.Pixel(140, 250)},
      {"black below the face", 10, 499, 0xFF000000},
      {"LED1 lit (10 x 10 centred in 17 x 17)", 157 + 3 + 5, 292 + 3 + 5, onBlack(lit, 5, 5)},
      {"LED2 dark", 184 + 3 + 5, 292 + 3 + 5, onBlack(dark, 5, 5)},
      {"LED1's black fill around its picture", 157, 292, 0xFF000000},
      {"MidiInLED lit", 28 + 3 + 5, 119 + 3 + 5, onBlack(lit, 5, 5)},
      {"SyncOnOff on (30 x 20 centred in 35 x 24)", 467 + 2 + 15, 289 + 2 + 10, switchOn.Pixels.Pixel(15, 10)},
      {"Legato1 on (20 x 13 centred in 20 x 16)", 157 + 10, 412 + 1 + 6, legatoOn.Pixels.Pixel(10, 6)},
      {"an empty matrix cell", 152 + 27 * 7 + 12, 126 + 25 * 5 + 12, 0xFF121212},
      {"a line between the matrix's columns", 152 + 26, 126 + 25 + 12, 0xFFC0C0C0},
  };
  for (const TPoint& point : points) EXPECT_EQ(screen.Pixel(point.X, point.Y), point.Expected) << point.What;
}

// A bundle like the window's own, with one file changed or left out.
class TAlteredResources {
 public:
  // A null replacement drops the named entry; otherwise the entry keeps its name and gets the new
  // bytes. A name that matches nothing leaves the bundle unaltered.
  TAlteredResources(const std::string& name, const std::string* replacement) {
    for (const tk::TResource& item : EditorResources().Items()) {
      if (name != item.Name) {
        items_.push_back(item);
      } else if (replacement) {
        text_ = *replacement;
        // The entry points into text_, so text_ must not change afterwards and the object must
        // stay where it was built: moving a short string moves its characters too.
        items_.push_back({item.Name, reinterpret_cast<const std::uint8_t*>(text_.data()), text_.size()});
      }
    }
    // Built only after the loop, because push_back may reallocate items_ and invalidate data().
    bundle_ = std::make_unique<tk::TResourceBundle>(items_.data(), items_.size());
  }
  const tk::TResourceBundle& Bundle() const { return *bundle_; }

 private:
  std::vector<tk::TResource> items_;
  std::string text_;
  // Declared last and so destroyed first, before the entries and the text it was built from.
  std::unique_ptr<tk::TResourceBundle> bundle_;
};

std::string Layout() {
  auto bytes = EditorResources().Find("PluginEditorWindow.layout");
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Changes the first occurrence only. Text that is not found fails the test, so a case whose search
// string no longer matches the layout is reported as such. An empty search string matches at 0
// and, with an empty replacement, changes nothing, which the "no layout" case relies on.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// From and To matter only when File is the layout and Remove is false; another file that is kept
// gets bytes that are not a picture.
struct TBrokenCase {
  const char* What;
  std::string File;
  bool Remove;                 // leave the file out
  std::string From, To;        // else: replace in the layout
  std::string Error;           // part of the message
};

TEST(EditorBrokenLayoutTest, WindowWithoutNativeWindowAndNoCrash) {
  const std::string layout = "PluginEditorWindow.layout";
  const TBrokenCase cases[] = {
      {"a missing picture", "knob.png", true, "", "", "knob.png"},
      {"a picture that is no PNG", "face.png", false, "", "", "face.png"},
      {"no layout", layout, true, "", "", "no resource"},
      {"a misspelt handler", layout, false, "OnClick = legato3Click", "OnClick = legato3Clik", "legato3Clik"},
      {"a component the window needs, missing", layout, false, "TDIBDial Gate8", "TDIBDial Gate9", "Gate8"},
      {"a syntax error late in the file", layout, false, "OnDrawCell = MatrixGridDrawCell",
       "OnDrawCell = MatrixGridDrawCell extra", "too many values"},
  };
  for (const TBrokenCase& c : cases) {
    SCOPED_TRACE(c.What);
    std::string replacement = c.File == layout ? Replaced(Layout(), c.From, c.To) : std::string("not a picture");
    TAlteredResources resources(c.File, c.Remove ? nullptr : &replacement);
    TParameterMirror mirror{};
    auto backend = std::make_unique<tk::THeadlessBackend>();
    // Taken before the move empties backend, and usable only while the window keeps the backend
    // alive.
    tk::THeadlessBackend* screen = backend.get();
    auto window = std::make_unique<TPluginEditorWindow>(kParent, mirror, std::move(backend), resources.Bundle());
    EXPECT_FALSE(window->LayoutLoaded());
    EXPECT_NE(window->LayoutError().find(c.Error), std::string::npos) << window->LayoutError();
    EXPECT_FALSE(window->HandleAllocated());
    EXPECT_FALSE(screen->Created());
    // Whatever was built runs no handler: timers tick, input and direct calls come, and
    // nothing reaches a component that is not there.
    window->WriteDisplay("Tempo", "120", "");
    window->DisplayTimerTimer(nullptr);
    screen->Click(250, 250);
    // 400 steps of 10 ms, long enough to pass both the 1000 ms and the 3000 ms timer periods of an
    // intact window.
    for (int ms = 0; ms < 4000; ms += 10) {
      screen->Advance(10);
      window->ProcessMessages();
    }
    window.reset();
  }
}

#ifndef _WIN32
// A host that scans plug-ins without a display: the window builds, has no native window and
// keeps working.
TEST(EditorNoDisplayTest, WindowBuildsWithoutADisplay) {
  TParameterMirror mirror{};
  TPluginEditorWindow window(kParent, mirror, std::make_unique<tk::TX11Backend>(":987"));
  EXPECT_TRUE(window.LayoutLoaded()) << window.LayoutError();
  // Unlike a broken layout, the components are all built here; only the native window is absent,
  // so the caption below can still change.
  EXPECT_FALSE(window.HandleAllocated());
  window.WriteDisplay("Tempo", "120", "");
  window.ProcessMessages();
  EXPECT_EQ(window.Display1->Caption(), "Tempo");
}
#endif

// Under LeakSanitizer (the address-sanitizer build) any memory a window leaves behind fails
// the run.
TEST(EditorManyWindowsTest, TwoHundredWindowsComeAndGo) {
  // Outlives the windows, which are destroyed at the end of each pass, so one mirror serves them
  // one after another.
  TParameterMirror mirror{};
  for (int i = 0; i < 200; ++i) {
    auto backend = std::make_unique<tk::THeadlessBackend>();
    tk::THeadlessBackend* screen = backend.get();
    TPluginEditorWindow window(kParent, mirror, std::move(backend));
    ASSERT_TRUE(window.LayoutLoaded()) << window.LayoutError();
    window.WriteDisplay("Window", std::to_string(i), "");
    // One Updater period, so that each window has timer work behind it before it is destroyed.
    screen->Advance(1000);
    window.ProcessMessages();
  }
}

}  // namespace
