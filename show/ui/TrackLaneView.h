#pragma once

#include <QWidget>
#include <functional>
#include <memory>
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

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::shared_ptr<const TrackPicture> picture_;
  Segments segments_;
};

// Paints a lane's drawing in the palette's colours: the waveform in the text colour, the
// beats in the highlight colour along the top and bottom edges, the entries' marks as lines.
void PaintLane(QWidget& widget, const LaneDrawing& drawing, bool marks);

}  // namespace vmb
