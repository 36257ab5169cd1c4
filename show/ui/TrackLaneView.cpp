#include "show/ui/TrackLaneView.h"

#include <QPainter>

namespace vmb {

TrackLaneView::TrackLaneView(QWidget* parent) : QWidget(parent) {
  setObjectName("TrackLane");
  setFixedHeight(2 * fontMetrics().height() + 8);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setToolTip(
      tr("The music track: under each slot the part of it that its entry plays to, "
         "the beats marked above and below"));
}

void TrackLaneView::SetPicture(std::shared_ptr<const TrackPicture> picture, Segments segments) {
  picture_ = std::move(picture);
  segments_ = std::move(segments);
  update();
}

LaneDrawing TrackLaneView::Drawing() const {
  if (!picture_ || !segments_) return {};
  const std::vector<LaneSegment> segments = segments_(*this);
  return DrawLane(picture_->waveform, picture_->beats.beats, segments, height());
}

void TrackLaneView::paintEvent(QPaintEvent*) {
  {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
  }
  PaintLane(*this, Drawing(), true);
}

void PaintLane(QWidget& widget, const LaneDrawing& drawing, bool marks) {
  QPainter painter(&widget);
  const QPalette& colours = widget.palette();
  const int height = widget.height();
  if (marks) {
    painter.setPen(colours.color(QPalette::Mid));
    for (const int x : drawing.entryStarts) painter.drawLine(x, 0, x, height - 1);
    for (const int x : drawing.entryEnds) painter.drawLine(x, 0, x, height - 1);
  }
  painter.setPen(colours.color(QPalette::Text));
  for (const LaneColumn& column : drawing.wave)
    painter.drawLine(column.x, column.top, column.x, column.bottom);
  const int tick = std::max(2, height / 6);
  painter.setPen(colours.color(QPalette::Highlight));
  for (const int x : drawing.beats) {
    painter.drawLine(x, 0, x, tick - 1);
    painter.drawLine(x, height - tick, x, height - 1);
  }
}

}  // namespace vmb
