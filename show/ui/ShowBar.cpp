#include "show/ui/ShowBar.h"

#include <QMouseEvent>
#include <QPainter>

#include "show/ui/TrackLaneView.h"

namespace vmb {

ShowBar::ShowBar(QWidget* parent) : QWidget(parent) {
  setObjectName("ShowBar");
  setFixedHeight(fontMetrics().height());
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setToolTip(
      tr("The whole show: each entry as wide as its playing time, the entries on view "
         "marked; while the show plays, a red line where it is. A click shows that part of "
         "the show."));
}

void ShowBar::SetOverview(const ShowOverview& overview) {
  overview_ = overview;
  update();
}

void ShowBar::SetMusic(bool shown, std::shared_ptr<const TrackPicture> picture, double offset) {
  music_ = std::move(picture);
  offset_ = offset;
  setFixedHeight(fontMetrics().height() * (shown ? 2 : 1));
  update();
}

LaneDrawing ShowBar::MusicDrawing() const {
  if (!music_) return {};
  const std::vector<LaneSegment> segments = OverviewSegments(overview_, offset_, width());
  return DrawLane(music_->waveform, music_->beats.beats, segments, height());
}

void ShowBar::SetHead(std::optional<double> seconds) {
  const std::optional<int> was = HeadX();
  head_ = seconds;
  UpdateHead(*this, was, HeadX());
}

std::optional<int> ShowBar::HeadX() const {
  if (!head_) return std::nullopt;
  return HeadColumn(OverviewSegments(overview_, offset_, width()), *head_);
}

void ShowBar::paintEvent(QPaintEvent*) {
  PaintBlocks();
  // The beats in the colour that stands out from the blocks on view, drawn in Highlight.
  PaintLane(*this, MusicDrawing(), false, QPalette::HighlightedText);
  PaintHead(*this, HeadX());
}

void ShowBar::PaintBlocks() {
  QPainter painter(this);
  const QPalette& colours = palette();
  painter.fillRect(rect(), colours.color(QPalette::Base));
  const std::vector<BarSpan> spans = OverviewSpans(overview_, width());
  for (int n = 1; n <= int(spans.size()); ++n) {
    const BarSpan span = spans[std::size_t(n - 1)];
    const bool onView = n >= overview_.firstOnView && n <= overview_.lastOnView;
    // Neighbouring blocks differ in shade, so that each entry can be told from the next.
    const QColor fill = onView      ? colours.color(QPalette::Highlight)
                        : n % 2 > 0 ? colours.color(QPalette::Mid)
                                    : colours.color(QPalette::Dark);
    // A block wide enough keeps a pixel of the bar's ground at its right, so that blocks of
    // the same shade can be told apart.
    const int wide = span.right - span.left;
    painter.fillRect(QRect(span.left, 0, wide > 2 ? wide - 1 : wide, height()), fill);
  }
  painter.setPen(colours.color(QPalette::Shadow));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ShowBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) ChooseAt(event->position().toPoint().x());
}

void ShowBar::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) ChooseAt(event->position().toPoint().x());
}

void ShowBar::ChooseAt(int x) {
  if (overview_.durations.empty()) return;
  emit pageChosen(OverviewPositionAt(overview_, std::clamp(x, 0, width() - 1), width()));
}

}  // namespace vmb
