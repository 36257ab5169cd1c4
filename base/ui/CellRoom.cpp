#include "base/ui/CellRoom.h"

namespace vmb {

CellRoom::CellRoom(QWidget* parent) : QWidget(parent), grid_(new QGridLayout(this)) {
  grid_->setContentsMargins(0, 0, 0, 0);
  // The cells keep their size: the width left over stays empty at the right, the height is
  // shared among the rows, as between the least grid's two rows.
  grid_->setAlignment(Qt::AlignLeft);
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
