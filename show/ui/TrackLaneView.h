#pragma once

#include <QPalette>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "show/track/TrackLane.h"
#include "show/ui/TrackAnalysis.h"

namespace vmb {

// The music track under the timeline's slots: its waveform, its beats as ticks and each
// entry's start and end, laid out by the core (DrawLane) over the segments it is given.
class TrackLaneView : public QWidget {
  Q_OBJECT
 public:
  using Segments = std::function<std::vector<LaneSegment>(const QWidget& lane)>;
  explicit TrackLaneView(QWidget* parent = nullptr);

  // The picture to draw, none while it is computed; `segments` lays it out at the lane's size.
  void SetPicture(std::shared_ptr<const TrackPicture> picture, Segments segments);
  const std::shared_ptr<const TrackPicture>& picture() const { return picture_; }
  // What the lane draws at its size now.
  LaneDrawing Drawing() const;
  // The play head at the track's `seconds`, or none; drawn where the slots on view show them.
  void SetHead(std::optional<double> seconds);
  // The column the play head is drawn at now; none while it is not drawn.
  std::optional<int> HeadX() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::shared_ptr<const TrackPicture> picture_;
  Segments segments_;
  std::optional<double> head_;
};

// Paints a lane's drawing in the palette's colours: the waveform in the text colour, the
// beats in the `beats` colour along the top and bottom edges, the entries' marks as lines.
void PaintLane(QWidget& widget, const LaneDrawing& drawing, bool marks,
               QPalette::ColorRole beats = QPalette::Highlight);
// Paints the play head at column `x`, when there is one, across the whole height.
void PaintHead(QWidget& widget, std::optional<int> x);
// Asks for the play head's columns to be painted again as it moves from `was` to `now`.
void UpdateHead(QWidget& widget, std::optional<int> was, std::optional<int> now);

}  // namespace vmb
