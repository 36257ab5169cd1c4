/*
 * Paints a slider in layers so that a selected range shows as a band between groove and handle.
 * setSelection stores the range and asks for a repaint; paintEvent maps its ends to pixels the way
 * the style places the handle.
 */
#include "show/ui/SelectionSlider.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>

namespace vmb {

SelectionSlider::SelectionSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  setTickPosition(QSlider::TicksBelow);
}

void SelectionSlider::setSelection(int start, int length) {
  selectionStart_ = start;
  selectionLength_ = std::max(0, length);
  hasSelection_ = true;
  update();
}

void SelectionSlider::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOptionSlider option;
  initStyleOption(&option);

  // Groove and ticks first, then the band, then the handle on top of it.
  QStyleOptionSlider under = option;
  under.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderTickmarks;
  style()->drawComplexControl(QStyle::CC_Slider, &under, &painter, this);

  // With an empty value range there is nothing to map, so only the slider itself is drawn.
  if (hasSelection_ && maximum() > minimum()) {
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // The handle's centre travels the groove's width less one handle.
    const int span = std::max(0, groove.width() - handle.width());
    // Half a handle is added so that a value lies under the handle's centre: with values 0 to 100,
    // a groove of 210 from x 0 and a handle of 10, value 50 gives 5 + 100 = 105.
    const auto pixelOf = [&](int value) {
      const int clamped = std::clamp(value, minimum(), maximum());
      return groove.x() + handle.width() / 2 +
             QStyle::sliderPositionFromValue(minimum(), maximum(), clamped, span);
    };
    const int left = pixelOf(selectionStart_);
    const int right = pixelOf(selectionStart_ + selectionLength_);
    const int height = std::max(4, groove.height() / 2);
    // The band reaches two pixels past both ends, so a selection of length zero still shows five
    // pixels wide.
    const QRect band(left - 2, groove.center().y() - height / 2, right - left + 5, height);
    const QColor colour =
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Highlight);
    painter.fillRect(band, colour);
  }

  QStyleOptionSlider top = option;
  top.subControls = QStyle::SC_SliderHandle;
  style()->drawComplexControl(QStyle::CC_Slider, &top, &painter, this);
}

}  // namespace vmb
