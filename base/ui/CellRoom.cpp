#include "base/ui/CellRoom.h"

#include <QHBoxLayout>
#include <QStyle>

namespace vmb {

CellRoom::CellRoom(QWidget* parent) : QWidget(parent), grid_(new QGridLayout) {
  // The gaps a panel's own layout has, whatever layout holds the grid.
  grid_->setHorizontalSpacing(style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing));
  grid_->setVerticalSpacing(style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing));
  // The cells keep their size: the width left over stays empty at the right, the height is
  // shared among the rows, as between the least grid's two rows.
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(grid_);
  layout->addStretch(1);
}

void CellRoom::KeepLeastSize() {
  least_ = grid_->sizeHint();
  updateGeometry();
}

void CellRoom::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  emit resized();
}

}  // namespace vmb
