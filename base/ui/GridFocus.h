#pragma once

#include <QScrollBar>
#include <QWidget>
#include <span>

namespace vmb {

// A page of cells laid out in rows of `columns` whose contents a scroll bar moves by `shift`
// cells a step, along `axis`.
struct CellGrid {
  int columns;
  Qt::Orientation axis;
  int shift;
};

// Where an arrow key takes the focus from `cell`: the cell that shows the neighbour in the
// key's direction, and the scroll bar's step (-1, 0 or +1) that brings it on view when it lies
// off the page. No cell (-1) for another key, or a direction that leaves the page across the
// scroll axis.
struct GridStep {
  int cell = -1;
  int scroll = 0;
};
GridStep ArrowStep(const CellGrid& grid, int cells, int cell, int key);

// Moves the focus among `cells` for an arrow key pressed while one of them has it, scrolling
// `bar` when the neighbour lies off the page; false when the key is not handled.
bool MoveFocusByArrow(const CellGrid& grid, std::span<QWidget* const> cells, QScrollBar& bar,
                      int key);

}  // namespace vmb
