/*
 * Keeps a track picture and a function that lays out segments, and works the lane out anew from
 * both at every paint, so no stored layout can go stale after a resize. SetPicture repaints the
 * whole widget, while SetHead asks only for the columns the play head leaves and enters. A paint
 * goes from the ground to the lane and then the head, which therefore stays on top.
 */
#include "show/ui/TrackLaneView.h"

#include <QPainter>

namespace vmb {

TrackLaneView::TrackLaneView(QWidget* parent) : QWidget(parent) {
  setObjectName("TrackLane");
  setFixedHeight(2 * fontMetrics().height() + 8);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setToolTip(
      tr("The music track: under each slot the part of it that its entry plays to, "
         "the beats marked above and below; while the show plays, a red line where it is"));
}

void TrackLaneView::SetPicture(std::shared_ptr<const TrackPicture> picture, Segments segments) {
  picture_ = std::move(picture);
  segments_ = std::move(segments);
  update();
}

void TrackLaneView::SetHead(std::optional<double> seconds) {
  // The old column has to be read before head_ changes, since HeadX works from head_; otherwise
  // the old line would stay on screen.
  const std::optional<int> was = HeadX();
  head_ = seconds;
  UpdateHead(*this, was, HeadX());
}

std::optional<int> TrackLaneView::HeadX() const {
  if (!head_ || !segments_ || isHidden()) return std::nullopt;
  return HeadColumn(segments_(*this), *head_);
}

LaneDrawing TrackLaneView::Drawing() const {
  if (!picture_ || !segments_) return {};
  const std::vector<LaneSegment> segments = segments_(*this);
  return DrawLane(picture_->waveform, picture_->beats.beats, segments, height());
}

// The inner scope ends this painter before PaintLane and PaintHead open their own, as Qt allows
// one active painter on a widget at a time.
void TrackLaneView::paintEvent(QPaintEvent*) {
  {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
  }
  PaintLane(*this, Drawing(), true);
  PaintHead(*this, HeadX());
}

void PaintLane(QWidget& widget, const LaneDrawing& drawing, bool marks, QPalette::ColorRole beats) {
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
  // A lane 40 pixels high gets ticks of 6: rows 0 to 5 and rows 34 to 39.
  const int tick = std::max(2, height / 6);
  painter.setPen(colours.color(beats));
  for (const int x : drawing.beats) {
    painter.drawLine(x, 0, x, tick - 1);
    painter.drawLine(x, height - tick, x, height - 1);
  }
}

namespace {

// The play head is two columns wide, so that it stands out from the one-column beats and
// entry marks.
QRect HeadRect(const QWidget& widget, int x) {
  return {x, 0, 2, widget.height()};
}

}  // namespace

void PaintHead(QWidget& widget, std::optional<int> x) {
  if (!x) return;
  QPainter painter(&widget);
  // Red on any theme's ground, light or dark, and apart from the palette's own colours that
  // the waveform and beats are drawn in.
  painter.fillRect(HeadRect(widget, *x), QColor(230, 0, 0));
}

void UpdateHead(QWidget& widget, std::optional<int> was, std::optional<int> now) {
  // Small steps in time often fall on the same column, and then nothing is painted again.
  if (was == now) return;
  if (was) widget.update(HeadRect(widget, *was));
  if (now) widget.update(HeadRect(widget, *now));
}

}  // namespace vmb
