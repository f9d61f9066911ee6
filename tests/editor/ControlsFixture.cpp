/*
 * Opens the editor through the effect's own bridge, keeps pointers to the window and its headless
 * backend, and drives both on a fake clock. The constructor opens, SetUp reports a failed open,
 * and Reopen closes and fetches fresh pointers, since the old ones die with the old window. Clicks
 * go to the backend and take effect when the window is pumped. The host callback adds automation
 * reports to one list shared by all tests, which the constructor clears and TakeAutomation
 * empties.
 */
#include "ControlsFixture.h"

#include <ostream>
#include <utility>

namespace controls_test {

namespace {

// The tests run on one thread, one open editor at a time.
std::vector<TAutomation> reported;

VstIntPtr VSTCALLBACK RecordingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt) {
  if (opcode == audioMasterAutomate) reported.push_back({index, opt});
  return opcode == audioMasterVersion ? 2400 : 0;
}

}  // namespace

void PrintTo(const TAutomation& a, std::ostream* os) { *os << "{index " << a.Index << ", value " << a.Value << "}"; }

TOpenEditor::TOpenEditor() : Plugin(RecordingHost) {
  reported.clear();
  Bridge = dynamic_cast<APluginEditor*>(Plugin.getEditor());
  if (Bridge) Open();
}

void TOpenEditor::Reopen() {
  Bridge->close();
  Open();
}

void TOpenEditor::Open() {
  // Cleared first, so that an open that makes no window leaves Backend null instead of pointing at
  // the freed backend of the window before.
  bridgetest::HeadlessWindows::Last = nullptr;
  Bridge->open(bridgetest::kParent);
  Window = Bridge->Window.get();
  Backend = bridgetest::HeadlessWindows::Last;
  if (Opened()) Window->Update();
}

bool TOpenEditor::Opened() const { return Window && Backend && Window->LayoutLoaded(); }

void TOpenEditor::SetUp() {
  ASSERT_TRUE(Opened()) << "the editor did not open: " << (Window ? Window->LayoutError() : "no window");
}

TOpenEditor::~TOpenEditor() {
  if (Bridge) Bridge->close();
}

std::vector<TAutomation> TOpenEditor::TakeAutomation() { return std::exchange(reported, {}); }

TLines TOpenEditor::Lines() const {
  return {Window->Display1->Caption(), Window->Display2->Caption(), Window->Display3->Caption()};
}

void TOpenEditor::Run(std::uint64_t ms) {
  // Steps of 1 ms let each timer fire at its exact time, where one large step would pump just
  // once.
  for (std::uint64_t i = 0; i < ms; ++i) {
    Backend->Advance(1);
    Pump();
  }
}

void TOpenEditor::RunToNextTick() { Run(Window->Updater->NextTick() - Backend->NowMs()); }

void TOpenEditor::ClickOn(const tk::TControl& control) {
  tk::TRect r = control.FormRect();
  Backend->Click((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  Pump();
}

// The cell's rectangle counts from the grid's corner, so the grid's place is added. Cell (1, 0)
// spans x 27 to 53 and y 0 to 24; with the grid at 152, 126 its centre is 192, 138.
tk::TPoint TOpenEditor::CellCentre(int col, int row) const {
  tk::TRect grid = Window->MatrixGrid->FormRect();
  tk::TRect cell = Window->MatrixGrid->CellRect(col, row);
  return {grid.Left + (cell.Left + cell.Right) / 2, grid.Top + (cell.Top + cell.Bottom) / 2};
}

void TOpenEditor::ClickCell(int col, int row) {
  tk::TPoint p = CellCentre(col, row);
  Backend->Click(p.X, p.Y);
  Pump();
}

// Swaps the red and blue bytes and drops alpha: pixel 0xFF112233 gives 0x332211.
tk::TColor ColorAt(const tk::TForm& form, int x, int y) {
  std::uint32_t argb = form.Surface().Pixel(x, y);
  return (argb & 0xFF) << 16 | (argb & 0xFF00) | (argb >> 16 & 0xFF);
}

}  // namespace controls_test
