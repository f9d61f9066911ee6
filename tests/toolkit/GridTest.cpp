// The string grid: current cell under the pointer, clicks on release and on moving keys,
// default drawing followed by OnDrawCell, lines and the focus rectangle.
#include <vector>

#include "ToolkitFixture.h"

namespace {

using namespace tktest;

// These are toolkit colours, not pixel values, so they go through ColorToPixel before they are
// compared with what was drawn.
constexpr std::uint32_t kOff = 0x121212;
constexpr std::uint32_t kOn = 0x5E1F00;

// The cells fill the grid exactly: 8 columns of 26 with 7 lines between them make 215, and 6 rows
// of 24 with 5 lines make 149. The form is larger, which leaves room for the mouse outside the
// grid. The grid starts without focus and with cell (0, 0) current.
class GridTest : public THeadlessFormTest {
 protected:
  GridTest() {
    Form->SetClientWidth(260);
    Form->SetClientHeight(180);
    Grid = Form->Make<tk::TStringGrid>("Grid", Form.get());
    Grid->SetColCount(8);
    Grid->SetRowCount(6);
    Grid->SetFixedCols(0);
    Grid->SetFixedRows(0);
    Grid->SetDefaultColWidth(26);
    Grid->SetDefaultRowHeight(24);
    Grid->SetBounds(10, 10, 215, 149);
    Grid->SetColor(kOff);
    // Records the cell that is current while the click is reported, so the tests also see that the
    // grid moves to the cell first and clicks afterwards.
    Grid->OnClick = [this](tk::TObject* sender) {
      EXPECT_EQ(sender, Grid);
      Clicks.push_back({Grid->Col(), Grid->Row()});
    };
    Form->Update();
  }

  // The centre of a cell in form coordinates.
  static int X(int col) { return 10 + 27 * col + 13; }
  // A row takes 25 pixels, 24 of the cell and one of the line below it; 12 more lead to the cell's
  // middle.
  static int Y(int row) { return 10 + 25 * row + 12; }

  struct Cell {
    int col, row;
    bool operator==(const Cell&) const = default;
  };
  // Lets a failed comparison print the cells as coordinates.
  friend std::ostream& operator<<(std::ostream& out, const Cell& c) { return out << "(" << c.col << "," << c.row << ")"; }

  tk::TStringGrid* Grid;
  std::vector<Cell> Clicks;
};

TEST_F(GridTest, CellsAndLinesLieWhereTheGeometrySays) {
  EXPECT_EQ(Grid->CellRect(0, 0), (tk::TRect{0, 0, 26, 24}));
  // Right and bottom are exclusive: column 7 starts at 7 * 27 = 189 and ends before 215, row 5
  // starts at 5 * 25 = 125 and ends before 149.
  EXPECT_EQ(Grid->CellRect(7, 5), (tk::TRect{189, 125, 215, 149}));
  // Starting from -1, outside the grid, shows that CellAt really fills in both values.
  int col = -1, row = -1;
  EXPECT_TRUE(Grid->CellAt(26, 24, col, row)) << "on the lines after a cell";
  EXPECT_EQ(col, 0);
  EXPECT_EQ(row, 0);
  EXPECT_TRUE(Grid->CellAt(214, 148, col, row));
  EXPECT_EQ(col, 7);
  EXPECT_EQ(row, 5);
  EXPECT_EQ(Pixel(10 + 26, 10 + 5), tk::ColorToPixel(tk::clSilver));
  EXPECT_EQ(Pixel(10 + 5, 10 + 24), tk::ColorToPixel(tk::clSilver));
  // Offset 30 lies in cell (1, 1). Cell (0, 0) would not do, because the current cell is
  // highlighted while the grid has no focus.
  EXPECT_EQ(Pixel(10 + 30, 10 + 30), tk::ColorToPixel(kOff));
}

TEST_F(GridTest, PressDragReleaseMakesTheLastCellCurrentAndClicksOnce) {
  Backend->MouseDown(X(1), Y(1));
  Pump();
  EXPECT_EQ((Cell{Grid->Col(), Grid->Row()}), (Cell{1, 1}));
  EXPECT_TRUE(Clicks.empty()) << "the press alone does not click";
  Backend->MouseMove(X(2), Y(1));
  // The drag crosses into a third cell before the release, yet only the last one may be clicked,
  // and once.
  Backend->MouseMove(X(3), Y(2));
  Pump();
  EXPECT_EQ((Cell{Grid->Col(), Grid->Row()}), (Cell{3, 2})) << "the current cell follows the pointer";
  EXPECT_TRUE(Clicks.empty());
  Backend->MouseUp(X(3), Y(2));
  Pump();
  EXPECT_EQ(Clicks, (std::vector<Cell>{{3, 2}}));
}

TEST_F(GridTest, ReleaseOutsideTheGridStillClicks) {
  Backend->MouseDown(X(4), Y(0));
  // The grid ends at (225, 159). The release out there must still reach it, or the press would end
  // without a click.
  Backend->MouseMove(250, 170);  // off the cells: the current cell stays
  Backend->MouseUp(250, 170);
  Pump();
  EXPECT_EQ(Clicks, (std::vector<Cell>{{4, 0}}));
}

// Clicked on a line, the grid toggles the cell before it, not the one that happened to be
// current.
TEST_F(GridTest, AClickOnALineClicksTheCellBeforeIt) {
  // A current cell that none of the cases expects: a click that fails to move it first would
  // report (6, 4).
  Grid->SetCurrent(6, 4);
  struct Case {
    int x, y;
    Cell expected;
  } cases[] = {
      {10 + 27 * 3 - 1, Y(1), {2, 1}},  // the line right of column 2
      {X(5), 10 + 25 * 3 - 1, {5, 2}},  // the line below row 2
      {10 + 27 - 1, 10 + 25 - 1, {0, 0}},  // where the lines cross
  };
  for (const Case& c : cases) {
    Clicks.clear();
    // Keeps each click from being taken as the second half of a double click with the one before.
    Backend->Advance(1000);
    Backend->Click(c.x, c.y);
    Pump();
    EXPECT_EQ(Clicks, (std::vector<Cell>{c.expected})) << c.x << ", " << c.y;
  }
  // A grid wider than its columns: a press beyond the last one picks and clicks nothing.
  Grid->SetBounds(10, 10, 240, 149);
  Clicks.clear();
  Backend->Advance(1000);
  Backend->Click(10 + 230, Y(1));
  Pump();
  EXPECT_TRUE(Clicks.empty());
  EXPECT_EQ((Cell{Grid->Col(), Grid->Row()}), (Cell{0, 0}));
}

TEST_F(GridTest, DoubleClickTogglesOnce) {
  Backend->Click(X(5), Y(5));
  Backend->Advance(100);
  // This press comes within the double click time and must not click: a handler that toggles the
  // cell would undo its own change.
  Backend->Click(X(5), Y(5));
  Pump();
  EXPECT_EQ(Clicks, (std::vector<Cell>{{5, 5}}));
}

TEST_F(GridTest, MovingKeysMoveTheCurrentCellAndClickOnceEach) {
  Backend->KeyDown(tk::VK_RIGHT);
  Pump();
  EXPECT_TRUE(Clicks.empty()) << "keys reach the grid only once it has the focus";
  // Cell (0, 0) is already current, so this click only brings the focus. Its entry is cleared
  // below, before the keys are counted.
  Backend->Click(X(0), Y(0));
  Pump();
  ASSERT_TRUE(Grid->Focused());
  Clicks.clear();
  struct Step {
    int key;
    Cell expected;
    // False where the key cannot move the cell, at an edge or because it is no moving key. The
    // steps build on each other: each starts from the cell the one before it reached.
    bool clicks;
  } steps[] = {
      {tk::VK_RIGHT, {1, 0}, true}, {tk::VK_DOWN, {1, 1}, true},  {tk::VK_END, {7, 1}, true},
      {tk::VK_RIGHT, {7, 1}, false}, {tk::VK_NEXT, {7, 5}, true}, {tk::VK_DOWN, {7, 5}, false},
      {tk::VK_HOME, {0, 5}, true},  {tk::VK_PRIOR, {0, 0}, true}, {tk::VK_UP, {0, 0}, false},
      {tk::VK_LEFT, {0, 0}, false}, {0x41, {0, 0}, false},
  };
  for (const Step& s : steps) {
    std::size_t before = Clicks.size();
    Backend->KeyDown(s.key);
    Pump();
    EXPECT_EQ((Cell{Grid->Col(), Grid->Row()}), s.expected) << "key " << s.key;
    EXPECT_EQ(Clicks.size(), before + (s.clicks ? 1 : 0)) << "key " << s.key;
  }
}

TEST_F(GridTest, OwnerDrawingComesAfterTheDefaultDrawing) {
  std::vector<Cell> drawn;
  Grid->SetCell(2, 3, "X");
  Grid->OnDrawCell = [&](tk::TObject*, int col, int row, tk::TRect rect, tk::TGridDrawState) {
    drawn.push_back({col, row});
    tk::TCanvas& canvas = Grid->Canvas();
    // Brush and text get the same colour, so the text vanishes into its background and the cell
    // becomes one solid block that can be checked pixel by pixel.
    tk::TColor colour = Grid->Cell(col, row) == "X" ? kOn : kOff;
    canvas.Brush.Color = colour;
    canvas.Font.Color = colour;
    canvas.TextRect(rect, rect.Left + 3, rect.Top + 2, Grid->Cell(col, row));
  };
  // A changed cell repaints only itself, so without this the handler would run for (2, 3) alone
  // and not for all 8 * 6 = 48 cells.
  Grid->Invalidate();
  Form->Update();
  EXPECT_EQ(drawn.size(), 48u);
  // The handler's solid blocks cover the default text and the highlight of the current cell.
  for (int dy = 0; dy < 24; ++dy)
    for (int dx = 0; dx < 26; ++dx) {
      ASSERT_EQ(Pixel(10 + 27 * 2 + dx, 10 + 25 * 3 + dy), tk::ColorToPixel(kOn)) << dx << ", " << dy;
      ASSERT_EQ(Pixel(10 + dx, 10 + dy), tk::ColorToPixel(kOff)) << dx << ", " << dy;
    }
  drawn.clear();
  // The text is already X, so this asks for nothing; the assignment after it is the one that
  // repaints the cell.
  Grid->SetCell(2, 3, "X");
  Grid->SetCell(2, 3, "");
  Form->Update();
  EXPECT_EQ(drawn, (std::vector<Cell>{{2, 3}})) << "a changed cell repaints only itself";
}

TEST_F(GridTest, DefaultDrawingHighlightsTheCurrentCellUntilTheGridHasTheFocus) {
  Grid->SetCell(1, 0, "X");
  Form->Update();
  EXPECT_EQ((Cell{Grid->Col(), Grid->Row()}), (Cell{0, 0})) << "the current cell starts at the top left";
  EXPECT_EQ(Pixel(10 + 20, 10 + 20), tk::ColorToPixel(tk::clHighlight)) << "current cell of a grid without focus";
  Backend->Click(X(1), Y(0));
  Pump();
  // Nothing calls Update after the click, so the repaint must have come with Pump. Both the old
  // and the new current cell have to lose the highlight.
  EXPECT_EQ(Pixel(10 + 20, 10 + 20), tk::ColorToPixel(kOff));
  EXPECT_EQ(Pixel(10 + 27 + 20, 10 + 20), tk::ColorToPixel(kOff)) << "focused: plain colours";
  // The focus rectangle: every other pixel of the cell's outline inverted.
  std::uint32_t inverted = tk::ColorToPixel(kOff) ^ 0x00FFFFFF;
  // The pattern starts at the cell's corner, offset 27: that pixel is inverted, 28 is not, and 29
  // is again.
  EXPECT_EQ(Pixel(10 + 27, 10), inverted);
  EXPECT_EQ(Pixel(10 + 28, 10), tk::ColorToPixel(kOff));
  EXPECT_EQ(Pixel(10 + 29, 10), inverted);
  bool text = false;
  // Leaves out the two outermost pixels on each side, so the inverted outline cannot pass for
  // text.
  for (int dy = 2; dy < 22; ++dy)
    for (int dx = 2; dx < 24; ++dx) text = text || Pixel(10 + 27 + dx, 10 + dy) != tk::ColorToPixel(kOff);
  EXPECT_TRUE(text) << "the cell's text, 2 pixels in";
}

}  // namespace
