/*
 * Moves the focus over a page of cells in two stages: ArrowStep works out the target cell and
 * scroll step from numbers alone, then MoveFocusByArrow checks them against the real cells and the
 * bar's range before it changes anything.
 */
#include "base/ui/GridFocus.h"

#include <algorithm>

namespace vmb {

GridStep ArrowStep(const CellGrid& grid, int cells, int cell, int key) {
  // Rounded up, so that a last row only partly filled counts: 7 cells in 3 columns make 3 rows.
  const int rows = (cells + grid.columns - 1) / grid.columns;
  int row = cell / grid.columns;
  int column = cell % grid.columns;
  int dx = 0;
  int dy = 0;
  switch (key) {
    case Qt::Key_Left:
      dx = -1;
      break;
    case Qt::Key_Right:
      dx = 1;
      break;
    case Qt::Key_Up:
      dy = -1;
      break;
    case Qt::Key_Down:
      dy = 1;
      break;
    default:
      return {};
  }
  column += dx;
  row += dy;
  if (column >= 0 && column < grid.columns && row >= 0 && row < rows)
    return {row * grid.columns + column, 0};
  const int off = grid.axis == Qt::Horizontal ? dx : dy;
  if (off == 0) return {};
  // The neighbour lies one step of the scroll bar away; after the step it shows `shift` cells
  // nearer the page's start.
  const int beyond = cell + (grid.axis == Qt::Horizontal ? dx : dy * grid.columns);
  // With 4 columns, a vertical axis and a shift of 4, Down from cell 6 of 8 gives 10 - 4 = 6 and a
  // step of +1: the same cell, showing the next row.
  return {beyond - off * grid.shift, off};
}

bool MoveFocusByArrow(const CellGrid& grid, std::span<QWidget* const> cells, QScrollBar& bar,
                      int key) {
  const auto focused = std::find_if(cells.begin(), cells.end(),
                                    [](const QWidget* cell) { return cell->hasFocus(); });
  if (focused == cells.end()) return false;
  const GridStep step = ArrowStep(grid, int(cells.size()), int(focused - cells.begin()), key);
  if (step.cell < 0 || step.cell >= int(cells.size())) return false;
  if (step.scroll != 0) {
    const int value = bar.value() + step.scroll;
    // At the end of the bar the key counts as handled, though the focus stays.
    if (value < bar.minimum() || value > bar.maximum()) return true;
    bar.setValue(value);
  }
  cells[std::size_t(step.cell)]->setFocus(Qt::OtherFocusReason);
  return true;
}

}  // namespace vmb
