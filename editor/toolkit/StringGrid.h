// The string grid: cells with text, drawn by default and then by OnDrawCell, with lines
// between the cells and a current cell.
//
// Clicks: a left press makes the cell under it current and gives the grid the keyboard
// focus; the current cell follows the pointer over the cells while the button is held; the
// release fires one OnClick wherever the pointer is, except for the second press of a
// double click. While focused, the arrow keys, Home, End, Page Up and Page Down move the
// current cell, and each key that moves it fires one OnClick.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Component.h"

namespace tk {

enum TGridOption : unsigned { goFixedVertLine = 1, goFixedHorzLine = 2, goVertLine = 4, goHorzLine = 8 };

struct TGridDrawState {
  bool Selected = false;  // the current cell
  bool Focused = false;   // the current cell of a grid that has the keyboard focus
  bool Fixed = false;
};

using TDrawCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State)>;

class TStringGrid : public TWinControl {
 public:
  static const char* KindName() { return "TStringGrid"; }
  TStringGrid(TForm* owner, TWinControl* parent);

  int ColCount() const { return colCount_; }
  int RowCount() const { return rowCount_; }
  void SetColCount(int count);
  void SetRowCount(int count);
  int FixedCols() const { return fixedCols_; }
  int FixedRows() const { return fixedRows_; }
  void SetFixedCols(int count);
  void SetFixedRows(int count);
  int DefaultColWidth() const { return colWidth_; }
  int DefaultRowHeight() const { return rowHeight_; }
  void SetDefaultColWidth(int width);
  void SetDefaultRowHeight(int height);
  int GridLineWidth() const { return lineWidth_; }
  void SetGridLineWidth(int width);
  unsigned Options() const { return options_; }
  void SetOptions(unsigned options);
  TColor FixedColor() const { return fixedColor_; }
  void SetFixedColor(TColor color);
  bool DefaultDrawing() const { return defaultDrawing_; }
  void SetDefaultDrawing(bool on);
  int TabOrder() const { return tabOrder_; }
  void SetTabOrder(int order) { tabOrder_ = order; }

  // Out of range: an empty text, and a write changes nothing. Writing a new text repaints
  // the cell.
  const std::string& Cell(int col, int row) const;
  void SetCell(int col, int row, const std::string& text);

  // The current cell; setting it from code fires nothing.
  int Col() const { return col_; }
  int Row() const { return row_; }
  void SetCurrent(int col, int row);

  TRect CellRect(int col, int row) const;
  // The cell under a point of the grid, the line after a cell counting as the cell's;
  // false beyond the last.
  bool CellAt(int x, int y, int& col, int& row) const;

  // The canvas that OnDrawCell draws on; bound only while the grid paints.
  TCanvas& Canvas() { return canvas_; }

  TDrawCellEvent OnDrawCell;

  static constexpr TColor kLineColor = clSilver;

  void Paint(TCanvas& canvas) override;
  void MouseDown(TMouseButton button, int x, int y, bool doubleClick) override;
  void MouseMove(int x, int y) override;
  void MouseUp(TMouseButton button, int x, int y) override;
  void KeyDown(int key) override;

 private:
  int VerticalLine() const;
  int HorizontalLine() const;
  int FullyVisibleRows() const;
  void Reshape();
  void DrawCell(int col, int row);

  int colCount_ = 5;
  int rowCount_ = 5;
  int fixedCols_ = 1;
  int fixedRows_ = 1;
  int colWidth_ = 64;
  int rowHeight_ = 24;
  int lineWidth_ = 1;
  unsigned options_ = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine;
  TColor fixedColor_ = clBtnFace;
  bool defaultDrawing_ = true;
  int tabOrder_ = 0;
  std::vector<std::vector<std::string>> cells_;  // [col][row]
  int col_ = 1;
  int row_ = 1;
  bool tracking_ = false;
  bool clickOnRelease_ = false;
  TCanvas canvas_;
};

}  // namespace tk
