/*
 * Keeps a table of texts with one current cell, paints it and moves that cell by mouse and
 * keyboard. Setters that change the table's shape store the raw value and let Reshape bring
 * counts, cells and current position back into agreement. Mouse and key input goes through
 * SetCurrent, which clamps and repaints but fires nothing; the input handlers decide themselves
 * when to call Click. CellRect and CellAt share one column and row step, so painting and hit
 * testing agree.
 */
#include "StringGrid.h"

#include <algorithm>

namespace tk {

namespace {

// A lasting object, because Cell returns a reference even for a position outside the grid.
const std::string kNoText;
// Bounds the cell store and keeps every cell's position within int.
constexpr int kMaxCells = 4096;

}  // namespace

TStringGrid::TStringGrid(TForm* owner, TWinControl* parent) : TWinControl(owner, parent) {
  SetColor(clWindow);
  Reshape();
}

// Each clamp relies on the ones before it, so the order matters: counts, then fixed counts, then
// the current cell. At least one column and row stay unfixed if there are any: with 5 columns,
// SetFixedCols(9) leaves 4 fixed and column 4 current. A fixed count cut down here does not grow
// back, so set the counts first. Shrinking drops the texts cut off.
void TStringGrid::Reshape() {
  colCount_ = std::clamp(colCount_, 0, kMaxCells);
  rowCount_ = std::clamp(rowCount_, 0, kMaxCells);
  fixedCols_ = std::clamp(fixedCols_, 0, std::max(colCount_ - 1, 0));
  fixedRows_ = std::clamp(fixedRows_, 0, std::max(rowCount_ - 1, 0));
  cells_.resize(static_cast<std::size_t>(colCount_));
  for (auto& column : cells_) column.resize(static_cast<std::size_t>(rowCount_));
  // With no columns colCount_ - 1 is -1; the max keeps the upper bound from falling below the
  // lower, which std::clamp does not allow.
  col_ = std::clamp(col_, fixedCols_, std::max(colCount_ - 1, fixedCols_));
  row_ = std::clamp(row_, fixedRows_, std::max(rowCount_ - 1, fixedRows_));
  Invalidate();
}

void TStringGrid::SetColCount(int count) {
  colCount_ = count;
  Reshape();
}

void TStringGrid::SetRowCount(int count) {
  rowCount_ = count;
  Reshape();
}

// The current cell starts at the first cell that is not fixed.
void TStringGrid::SetFixedCols(int count) {
  fixedCols_ = count;
  col_ = count;
  Reshape();
}

void TStringGrid::SetFixedRows(int count) {
  fixedRows_ = count;
  row_ = count;
  Reshape();
}

void TStringGrid::SetDefaultColWidth(int width) {
  colWidth_ = std::clamp(width, 0, kMaxCoordinate);
  Invalidate();
}

void TStringGrid::SetDefaultRowHeight(int height) {
  rowHeight_ = std::clamp(height, 0, kMaxCoordinate);
  Invalidate();
}

void TStringGrid::SetGridLineWidth(int width) {
  lineWidth_ = std::clamp(width, 0, kMaxCoordinate);
  Invalidate();
}

void TStringGrid::SetOptions(unsigned options) {
  options_ = options;
  Invalidate();
}

void TStringGrid::SetFixedColor(TColor color) {
  fixedColor_ = color;
  Invalidate();
}

void TStringGrid::SetDefaultDrawing(bool on) {
  defaultDrawing_ = on;
  Invalidate();
}

// One vertical option is enough to reserve the line's width after all columns, which keeps the
// step uniform; Paint decides which lines show.
int TStringGrid::VerticalLine() const { return options_ & (goVertLine | goFixedVertLine) ? lineWidth_ : 0; }

int TStringGrid::HorizontalLine() const { return options_ & (goHorzLine | goFixedHorzLine) ? lineWidth_ : 0; }

const std::string& TStringGrid::Cell(int col, int row) const {
  if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_) return kNoText;
  return cells_[static_cast<std::size_t>(col)][static_cast<std::size_t>(row)];
}

void TStringGrid::SetCell(int col, int row, const std::string& text) {
  if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_) return;
  std::string& cell = cells_[static_cast<std::size_t>(col)][static_cast<std::size_t>(row)];
  if (cell == text) return;
  cell = text;
  InvalidateRect(CellRect(col, row));
}

// Fixed cells cannot become current: with one fixed column, asking for column 0 gives column 1.
// Both the old and the new cell are repainted, as the highlight or focus frame moves.
void TStringGrid::SetCurrent(int col, int row) {
  col = std::clamp(col, fixedCols_, std::max(colCount_ - 1, fixedCols_));
  row = std::clamp(row, fixedRows_, std::max(rowCount_ - 1, fixedRows_));
  if (col == col_ && row == row_) return;
  InvalidateRect(CellRect(col_, row_));
  col_ = col;
  row_ = row;
  InvalidateRect(CellRect(col_, row_));
}

TRect TStringGrid::CellRect(int col, int row) const {
  // With the default sizes column 2 starts at 2 * (64 + 1) = 130 and ends at 194, where its line
  // is drawn.
  return Bounds(col * (colWidth_ + VerticalLine()), row * (rowHeight_ + HorizontalLine()), colWidth_, rowHeight_);
}

bool TStringGrid::CellAt(int x, int y, int& col, int& row) const {
  int stepX = colWidth_ + VerticalLine(), stepY = rowHeight_ + HorizontalLine();
  // A zero width without lines makes the step 0, which must not reach the division below.
  if (x < 0 || y < 0 || stepX <= 0 || stepY <= 0) return false;
  // The line after a cell belongs to it: a press that lands on a line picks a cell too,
  // never none (whose release would click whatever cell was current before).
  int c = x / stepX, r = y / stepY;
  if (c >= colCount_ || r >= rowCount_) return false;
  col = c;
  row = r;
  return true;
}

int TStringGrid::FullyVisibleRows() const {
  int visible = 0;
  for (int r = fixedRows_; r < rowCount_; ++r)
    if (CellRect(0, r).Bottom <= Height()) ++visible;
  // At least 1, so that Page Up and Page Down still move in a grid too low for a whole row.
  return std::max(visible, 1);
}

void TStringGrid::Paint(TCanvas& canvas) {
  canvas.FillRect(ClientRect(), Color());
  int vertical = VerticalLine(), horizontal = HorizontalLine();
  int right = colCount_ * (colWidth_ + vertical), bottom = rowCount_ * (rowHeight_ + horizontal);
  for (int c = 0; c < colCount_ && vertical > 0; ++c) {
    bool drawn = options_ & (c < fixedCols_ ? goFixedVertLine : goVertLine);
    if (drawn) canvas.FillRect(Bounds(CellRect(c, 0).Right, 0, vertical, bottom), kLineColor);
  }
  for (int r = 0; r < rowCount_ && horizontal > 0; ++r) {
    bool drawn = options_ & (r < fixedRows_ ? goFixedHorzLine : goHorzLine);
    if (drawn) canvas.FillRect(Bounds(0, CellRect(0, r).Bottom, right, horizontal), kLineColor);
  }
  // DrawCell and the OnDrawCell handler draw through this member, so it must be set before the
  // loop; it is reset afterwards.
  canvas_ = canvas;
  TRect clip = canvas.ClipRect();
  for (int c = 0; c < colCount_; ++c)
    for (int r = 0; r < rowCount_; ++r)
      if (!CellRect(c, r).Intersect(clip).Empty()) DrawCell(c, r);
  canvas_ = TCanvas();
}

void TStringGrid::DrawCell(int col, int row) {
  TRect rect = CellRect(col, row);
  TGridDrawState state;
  state.Fixed = col < fixedCols_ || row < fixedRows_;
  state.Selected = !state.Fixed && col == col_ && row == row_;
  state.Focused = state.Selected && Focused();
  // Set anew for each cell, so colours left by the previous cell or its handler do not carry over.
  canvas_.Font = Font();
  canvas_.Brush = TBrush{Color()};
  if (defaultDrawing_) {
    if (state.Fixed) {
      canvas_.Brush.Color = fixedColor_;
    } else if (state.Selected && !state.Focused) {
      // Only an unfocused grid highlights its current cell; a focused one keeps the normal colours
      // and gets the frame below.
      canvas_.Brush.Color = clHighlight;
      canvas_.Font.Color = clHighlightText;
    }
    canvas_.TextRect(rect, rect.Left + 2, rect.Top + 2, Cell(col, row));
  }
  if (OnDrawCell && !Loading()) OnDrawCell(this, col, row, rect, state);
  // Drawn last, so the handler's painting cannot cover it.
  if (state.Focused) canvas_.DrawFocusRect(rect);
}

void TStringGrid::MouseDown(TMouseButton button, int x, int y, bool doubleClick) {
  if (button != TMouseButton::Left) return;
  // Comes before the hit test, so a press beyond the cells still takes the focus.
  SetFocus();
  int col = 0, row = 0;
  // A press beyond the last column or row picks no cell and clicks none.
  if (!CellAt(x, y, col, row)) return;
  SetCurrent(col, row);
  tracking_ = true;
  clickOnRelease_ = !doubleClick;
}

void TStringGrid::MouseMove(int x, int y) {
  int col = 0, row = 0;
  if (tracking_ && CellAt(x, y, col, row)) SetCurrent(col, row);
}

void TStringGrid::MouseUp(TMouseButton button, int, int) {
  if (button != TMouseButton::Left || !tracking_) return;
  // Cleared before Click, so a mouse move arriving while the handler runs no longer changes the
  // current cell.
  tracking_ = false;
  if (clickOnRelease_) Click();
  clickOnRelease_ = false;
}

void TStringGrid::KeyDown(int key) {
  int col = col_, row = row_;
  switch (key) {
    case VK_LEFT: --col; break;
    case VK_RIGHT: ++col; break;
    case VK_UP: --row; break;
    case VK_DOWN: ++row; break;
    case VK_HOME: col = fixedCols_; break;
    case VK_END: col = colCount_ - 1; break;
    case VK_PRIOR: row -= FullyVisibleRows(); break;
    case VK_NEXT: row += FullyVisibleRows(); break;
    default: return;
  }
  int oldCol = col_, oldRow = row_;
  SetCurrent(col, row);
  // Compares the clamped result, not the requested cell: Right in the last column asks for one
  // more, stays put and fires no click.
  if (col_ != oldCol || row_ != oldRow) Click();
}

}  // namespace tk
