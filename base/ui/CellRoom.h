#pragma once

#include <QGridLayout>
#include <QSize>
#include <QWidget>

namespace vmb {

// The room of a panel's cells: a grid packed against its left edge that asks for no more room
// than the cells it held when KeepLeastSize was called, however many it holds later. The
// panel around it can thus shrink back, and its owner fills it with as many cells as fit.
class CellRoom : public QWidget {
  Q_OBJECT
 public:
  explicit CellRoom(QWidget* parent = nullptr);

  QGridLayout* grid() const { return grid_; }
  // From now on the room asks for the size its cells take now.
  void KeepLeastSize();

  QSize sizeHint() const override { return least_; }
  QSize minimumSizeHint() const override { return least_; }

 signals:
  void resized();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QGridLayout* grid_;
  QSize least_;
};

}  // namespace vmb
