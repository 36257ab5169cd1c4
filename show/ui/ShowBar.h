#pragma once

#include <QWidget>

#include "show/Timeline.h"

namespace vmb {

// The whole show at a glance, above the timeline's slots: each entry a block as wide as its
// share of the show's playing time, the entries on view marked. A click, or a drag, moves the
// strip to the page that shows the entry under the mouse.
class ShowBar : public QWidget {
  Q_OBJECT
 public:
  explicit ShowBar(QWidget* parent = nullptr);

  void SetOverview(const ShowOverview& overview);
  const ShowOverview& overview() const { return overview_; }

 signals:
  // The scroll position of the page chosen.
  void pageChosen(int position);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void ChooseAt(int x);

  ShowOverview overview_;
};

}  // namespace vmb
