// The layout loader: components with their settings, handlers bound by name, the window's
// fields, no event while loading, and a clear error for everything it does not know.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PngWriter.h"
#include "ToolkitFixture.h"

namespace {

using namespace tktest;

// A window as the editor builds one: handlers by name, members filled from the layout.
class TTestWindow : public tk::TForm {
 public:
  // The loader finds handlers and fields through Bindings, so all names are registered here,
  // before a load can run. A handler the layout names but this list lacks makes the load fail.
  explicit TTestWindow(std::unique_ptr<tk::THeadlessBackend> backend) : TForm(kParent, std::move(backend)) {
    Bindings.Handler("TickerTimer", this, &TTestWindow::TickerTimer);
    Bindings.Handler("IconClick", this, &TTestWindow::IconClick);
    Bindings.Handler("KnobChange", this, &TTestWindow::KnobChange);
    Bindings.Handler("LightClick", this, &TTestWindow::LightClick);
    Bindings.Handler("GridClick", this, &TTestWindow::GridClick);
    // Cell-drawing handlers have their own signature and their own registration call. The loader
    // keeps the two sorts apart and refuses a click event bound to this one, or OnDrawCell bound
    // to a plain handler.
    Bindings.DrawCellHandler("GridDrawCell", this, &TTestWindow::GridDrawCell);
    // A registered field is a demand on the layout: a component of that name and of the pointer's
    // type must be there, or the load fails. With just a Knob in the layout, the expected error
    // names Light, the first one missing in this order.
    Bindings.Field("Knob", Knob);
    Bindings.Field("Light", Light);
    Bindings.Field("Display", Display);
    Bindings.Field("Ticker", Ticker);
    Bindings.Field("Grid", Grid);
  }

  void TickerTimer(tk::TObject*) { Calls.push_back("TickerTimer"); }
  void IconClick(tk::TObject*) { Calls.push_back("IconClick"); }
  // Reads the position back through the bound field, so the log shows both that Knob was filled
  // and that the new value was already in place when the event ran.
  void KnobChange(tk::TObject*) { Calls.push_back("KnobChange " + std::to_string(Knob->Position())); }
  void LightClick(tk::TObject*) { Calls.push_back("LightClick"); }
  void GridClick(tk::TObject*) { Calls.push_back("GridClick"); }
  // Counted apart from Calls: painting runs this per cell, and such entries would upset the exact
  // sequence the tests compare.
  void GridDrawCell(tk::TObject*, int, int, tk::TRect, tk::TGridDrawState) { ++CellsDrawn; }

  tk::TLayoutBindings Bindings;
  // These pointers stay null until a load binds them, so a handler that reads Knob must not run
  // before that.
  tk::TDIBDial* Knob = nullptr;
  tk::TDIBImageContainer* Light = nullptr;
  tk::TDIBFadeLabel* Display = nullptr;
  tk::TTimer* Ticker = nullptr;
  tk::TStringGrid* Grid = nullptr;
  std::vector<std::string> Calls;
  int CellsDrawn = 0;
};

class LayoutTest : public ::testing::Test {
 protected:
  LayoutTest() {
    auto backend = std::make_unique<tk::THeadlessBackend>();
    // The raw pointer has to be taken before the move, which empties the local one. From then on
    // the window holds the backend, so Backend is usable only as long as this Window lives.
    Backend = backend.get();
    Window = std::make_unique<TTestWindow>(std::move(backend));
  }

  // Loads into the fixture's one window with that window's own bindings, and leaves the loader's
  // message in Error.
  bool Load(std::string_view text) { return tk::LoadLayout(*Window, text, TestResources(), Window->Bindings, Error); }

  tk::THeadlessBackend* Backend;
  std::unique_ptr<TTestWindow> Window;
  std::string Error;
};

TEST_F(LayoutTest, BuildsEveryComponentWithItsSettings) {
  // An ASSERT, because the lines below dereference fields that a failed load may have left null.
  ASSERT_TRUE(tk::LoadLayoutResource(*Window, TestResources(), "test.layout", Window->Bindings, Error)) << Error;
  EXPECT_EQ(Window->Name(), "TestWindow");
  EXPECT_EQ(Window->ClientWidth(), 240);
  EXPECT_EQ(Window->ClientHeight(), 160);
  EXPECT_EQ(Window->Caption(), "Test");
  EXPECT_TRUE(Window->HandleAllocated()) << "a visible form shows once it is built";
  EXPECT_EQ(Backend->Parent(), kParent);

  auto* pictures = dynamic_cast<tk::TDIBImageList*>(Window->FindComponent("Pictures"));
  ASSERT_NE(pictures, nullptr);
  // Also an ASSERT: the indexes used next exist only if the list has its four pictures.
  ASSERT_EQ(pictures->Count(), 4);
  EXPECT_EQ(pictures->Picture(1)->Name, "Disc");
  EXPECT_TRUE(pictures->Picture(1)->Masked);
  EXPECT_EQ(pictures->Picture(0)->Pixels.Pixel(0, 0), Rgb(255, 0, 0)) << "unmasked: the file's alpha is ignored";

  ASSERT_NE(Window->Knob, nullptr);
  // The knob sits inside Panel in the layout, so its parent must be the panel and not the form.
  EXPECT_EQ(Window->Knob->Parent(), Window->FindComponent("Panel"));
  EXPECT_EQ(Window->Knob->Position(), 100) << "clamped to the range read after it";
  EXPECT_EQ(Window->Knob->Width(), 20) << "the knob takes its body's size";
  EXPECT_EQ(Window->Knob->Height(), 20);
  EXPECT_EQ(Window->Knob->PointerStart(), 225);
  EXPECT_EQ(Window->Knob->PointerRange(), 270);
  EXPECT_EQ(Window->Knob->PointerRadius(), 6);
  EXPECT_TRUE(Window->Knob->PointerRotate());
  EXPECT_EQ(Window->Display->Caption(), "Hello");
  EXPECT_EQ(Window->Display->Font(), (tk::TFont{"Arial", 13, tk::clWhite, tk::fsUnderline}));
  EXPECT_EQ(Window->Display->Opacity(), 180);
  EXPECT_EQ(Window->Display->Color(), tk::clNone);
  EXPECT_FALSE(dynamic_cast<tk::TLabel*>(Window->FindComponent("Hidden"))->Visible());
  EXPECT_EQ(Window->Light->IndexImage(), 0);
  EXPECT_EQ(Window->Grid->ColCount(), 3);
  EXPECT_EQ(Window->Grid->Color(), 0x121212u);
  EXPECT_EQ(Window->Grid->Font().Color, 0x402216u);
  // Compares the whole option set, so an option too many fails as well as one too few.
  EXPECT_EQ(Window->Grid->Options(), unsigned{tk::goFixedVertLine | tk::goFixedHorzLine | tk::goVertLine | tk::goHorzLine});
  EXPECT_EQ(Window->Ticker->Interval(), 1000);
  // The layout both sets the knob's position and binds its change event, so a loader that let
  // events through would have logged a KnobChange by now.
  EXPECT_TRUE(Window->Calls.empty()) << "building fires no handler";
}

TEST_F(LayoutTest, BoundHandlersRunOnTheirEvents) {
  ASSERT_TRUE(tk::LoadLayoutResource(*Window, TestResources(), "test.layout", Window->Bindings, Error)) << Error;
  // Painting is what calls the cell-drawing handler, so the count below needs this Update first.
  Window->Update();
  EXPECT_GT(Window->CellsDrawn, 0);
  Window->Knob->SetPosition(40);
  // A click is only queued here; its handler runs in the ProcessMessages that follows. The three
  // pumps come at 600, 1200 and 1800 ms, so the 1000 ms ticker fires once, in the second pump and
  // after that pump's IconClick. Its next tick, at 2000, lies beyond the last pump.
  Backend->Click(205, 85);  // Light
  Backend->Advance(600);
  Window->ProcessMessages();
  Backend->Click(5, 5);  // Icon
  Backend->Advance(600);
  Window->ProcessMessages();
  Backend->Click(110, 70);  // the grid, above the panel
  Backend->Advance(600);
  Window->ProcessMessages();
  // Each pump delivers the input first, then the due ticks (the ticker's first at 1000 ms).
  EXPECT_EQ(Window->Calls,
            (std::vector<std::string>{"KnobChange 40", "LightClick", "IconClick", "TickerTimer", "GridClick"}));
}

TEST_F(LayoutTest, DrawsTheWindowFace) {
  ASSERT_TRUE(tk::LoadLayoutResource(*Window, TestResources(), "test.layout", Window->Bindings, Error)) << Error;
  // Paints the face without a pump, so the pixels can be read straight away.
  Window->Update();
  const tk::TBitmap32& screen = Backend->Screen();
  EXPECT_EQ(screen.Pixel(5, 5), Rgb(255, 0, 0)) << "Icon";
  EXPECT_EQ(screen.Pixel(30, 60), Rgb(0, 0, 0)) << "Panel";
  EXPECT_EQ(screen.Pixel(50, 20), Rgb(0, 200, 0)) << "the knob's body";
  // The layout's grid colour is 0x121212; each byte is 0x12, which is 18. With three equal
  // channels the check does not depend on their order.
  EXPECT_EQ(screen.Pixel(140, 70), Rgb(18, 18, 18)) << "the grid above the panel";
  // A toolkit colour and a screen pixel are different encodings, so the constant is converted
  // before the comparison.
  EXPECT_EQ(screen.Pixel(10, 140), tk::ColorToPixel(tk::clSilver)) << "the form below the panel";
}

TEST_F(LayoutTest, WindowFaceWritesAsAPngThatReadsBack) {
  ASSERT_TRUE(tk::LoadLayoutResource(*Window, TestResources(), "test.layout", Window->Bindings, Error)) << Error;
  Window->Update();
  std::string path = ::testing::TempDir() + "toolkit-test-window.png";
  ASSERT_TRUE(tk::WritePng(Backend->Screen(), path)) << path;
  std::ifstream file(path, std::ios::binary);
  // The extra parentheses around the first argument are needed: without them the line would
  // declare a function named bytes. Stream buffer iterators also keep whitespace bytes, which
  // formatted reading would skip and so spoil the picture data.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  tk::TDIBPicture back;
  ASSERT_TRUE(tk::DecodePng(bytes, false, back));
  // The sizes are asserted first so that the loop stays inside the decoded picture. The ASSERT in
  // the loop stops at the first differing pixel instead of reporting up to 38400 of them.
  ASSERT_EQ(back.Width(), 240);
  ASSERT_EQ(back.Height(), 160);
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 240; ++x) ASSERT_EQ(back.Pixels.Pixel(x, y), Backend->Screen().Pixel(x, y)) << x << ", " << y;
}

TEST_F(LayoutTest, EveryUnknownOrMisplacedThingIsAnError) {
  // Each case replaces one line of a small valid layout.
  const std::string head = "TForm W\n  ClientWidth = 50\n  TDIBImageList Pictures\n    Picture = \"Red\" \"red.png\"\n  end\n";
  struct Case {
    const char* what;
    std::string body;
    // A part of the error is enough, since it is searched for and not compared whole. Cases with
    // "layout line" also pin the line number.
    const char* message;
  } cases[] = {
      {"unknown kind", "  TDIBSlider S\n  end\n", "layout line 6: unknown component kind 'TDIBSlider'"},
      {"unknown setting", "  TDIBDial D\n    Colour = clBlack\n  end\n",
       "layout line 7: unknown setting 'Colour' for TDIBDial 'D'"},
      {"setting of another kind", "  TTimer T\n    Caption = \"x\"\n  end\n", "unknown setting 'Caption' for TTimer 'T'"},
      {"unknown handler", "  TDIBDial D\n    OnChange = DChange\n  end\n", "layout line 7: OnChange of 'D': unknown handler 'DChange'"},
      {"event the kind lacks", "  TDIBImage I\n    OnChange = IconClick\n  end\n", "unknown setting 'OnChange'"},
      {"notify handler for cells", "  TStringGrid G\n    OnDrawCell = GridClick\n  end\n",
       "handler 'GridClick' is not a cell-drawing handler"},
      {"cell handler for a click", "  TStringGrid G\n    OnClick = GridDrawCell\n  end\n",
       "handler 'GridDrawCell' is a cell-drawing handler"},
      {"not a number", "  TDIBDial D\n    Min = low\n  end\n", "Min of 'D': expected a number, not 'low'"},
      {"unknown colour", "  TDIBImageContainer C\n    Color = clPink\n  end\n", "unknown colour 'clPink'"},
      {"not a boolean", "  TTimer T\n    Enabled = yes\n  end\n", "expected True or False, not 'yes'"},
      {"too many values", "  TDIBDial D\n    Min = 1 2\n  end\n", "Min of 'D': too many values"},
      {"too few values", "  TDIBDial D\n    Bounds = 1 2 3\n  end\n", "expected a number after the others"},
      {"unknown picture list", "  TDIBDial D\n    ImageList = Knobs\n  end\n", "no picture list 'Knobs' before this line"},
      {"missing resource", "  TDIBImageList More\n    Picture = \"A\" \"a.png\"\n  end\n", "no resource 'a.png'"},
      {"resource that is no PNG", "  TDIBImageList More\n    Picture = \"A\" \"test.layout\"\n  end\n",
       "resource 'test.layout' is not a PNG picture"},
      {"unknown font", "  TLabel L\n    Font.Name = \"Comic Sans MS\"\n  end\n", "unknown font 'Comic Sans MS'"},
      {"unsupported value", "  TDIBImageContainer C\n    TileMethod = tmTile\n  end\n", "'tmTile' is not supported (only tmCenter)"},
      {"timer inside a container", "  TDIBImageContainer C\n    TTimer T\n    end\n  end\n",
       "layout line 7: a TTimer belongs to the form itself, not inside 'C'"},
      {"control inside a knob", "  TDIBDial D\n    TLabel L\n    end\n  end\n", "layout line 7: a TDIBDial holds no components"},
      {"second form", "  TForm F\n  end\n", "a TForm can only be the root"},
      {"duplicate name", "  TLabel Pictures\n  end\n", "layout line 6: a second component named 'Pictures'"},
      {"missing end", "  TLabel L\n", "'W' has no 'end'"},
      {"end too many", "end\n", "'end' without a component"},
      {"text without quote", "  TLabel L\n    Caption = \"open\n  end\n", "layout line 7: text without its closing quote"},
      {"stray character", "  TLabel L\n    Caption = @\n  end\n", "unexpected character '@'"},
      {"bad number", "  TLabel L\n    Left = 12px\n  end\n", "bad number '12px'"},
      {"number too large", "  TLabel L\n    Left = 99999999999\n  end\n", "bad number"},
      {"setting without value", "  TLabel L\n    Left =\n  end\n", "setting 'Left' without a value"},
      {"line of no known form", "  TLabel L Extra\n  end\n", "expected 'Kind Name', 'Setting = value' or 'end'"},
  };
  for (const Case& c : cases) {
    // A new window for each case, so no component or state from one failed load can reach the
    // next.
    auto backend = std::make_unique<tk::THeadlessBackend>();
    TTestWindow window(std::move(backend));
    std::string error;
    // The added line closes the form. In "missing end" it closes label L instead, which leaves W
    // open; in "end too many" the body has already closed W, so this one has nothing to close.
    std::string text = head + c.body + "end\n";
    // The texts hold none of the fields TTestWindow demands, so a load would fail even with a
    // harmless body. The message check on the next line is what proves the intended reason.
    EXPECT_FALSE(tk::LoadLayout(window, text, TestResources(), window.Bindings, error)) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": got \"" << error << "\" for\n" << text;
    EXPECT_FALSE(window.HandleAllocated()) << c.what << ": a failed layout shows no window";
    // The failing paths must end the loading state too, not just the successful one.
    EXPECT_FALSE(window.Loading()) << c.what;
  }
}

TEST_F(LayoutTest, TheRootMustBeAForm) {
  EXPECT_FALSE(Load("TDIBImageContainer C\nend\n"));
  EXPECT_EQ(Error, "layout line 1: the root is a 'TDIBImageContainer', not a TForm");
  // Empty text has no root to complain about, so it gets an error of its own.
  EXPECT_FALSE(Load(""));
  EXPECT_NE(Error.find("no component"), std::string::npos) << Error;
}

TEST_F(LayoutTest, WindowFieldsMustBeInTheLayoutWithTheirKind) {
  // Here the name matches and the kind does not; the second layout below gets the kind right and
  // then lacks the next field. Both messages start with "layout:" and carry no line number.
  EXPECT_FALSE(Load("TForm W\n  TDIBImageContainer Knob\n  end\nend\n"));
  EXPECT_EQ(Error, "layout: 'Knob' is a TDIBImageContainer, the window wants a TDIBDial");
  auto backend = std::make_unique<tk::THeadlessBackend>();
  // A new window, so the second load meets nothing the first one left behind.
  Window = std::make_unique<TTestWindow>(std::move(backend));
  EXPECT_FALSE(Load("TForm W\n  TDIBDial Knob\n  end\nend\n"));
  EXPECT_EQ(Error, "layout: no component 'Light' for the window's TDIBImageContainer");
}

TEST_F(LayoutTest, CommentsHexNumbersAndEscapesAreRead) {
  // Empty bindings demand no fields, so a plain TForm with a single label can load.
  tk::TLayoutBindings none;
  tk::TForm form(kParent, std::make_unique<tk::THeadlessBackend>());
  ASSERT_TRUE(tk::LoadLayout(form,
                             "# comment\nTForm W   # the root\n  Color = 0x5E1F00\n"
                             "  TLabel L\n    Caption = \"say \\\"#1\\\" \\\\ done\"\n    Left = -3\n  end\nend",
                             TestResources(), none, Error))
      << Error;
  EXPECT_EQ(form.Color(), 0x5E1F00u);
  auto* label = dynamic_cast<tk::TLabel*>(form.FindComponent("L"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Caption(), "say \"#1\" \\ done");
  EXPECT_EQ(label->Left(), -3);
}

TEST(Resources, FoundByFileName) {
  EXPECT_EQ(TestResources().Find("red.png").size(), 77u);
  // A name that is not in the bundle gives empty data instead of a failure, so callers have to
  // check for it.
  EXPECT_TRUE(TestResources().Find("missing.png").empty());
  EXPECT_TRUE(TestResources().Contains("test.layout"));
  // A lower bound rather than an exact size: it shows the font's data is really built in, whatever
  // its precise length.
  EXPECT_GT(tk::ToolkitResources().Find("LiberationSans-Bold.ttf").size(), 100000u);
}

}  // namespace
