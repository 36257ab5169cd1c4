#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "show/Timeline.h"
#include "show/track/TrackLane.h"
#include "show/ui/TrackAnalysis.h"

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
  // The show's music track over the blocks, the show starting `offset` seconds into it; the
  // bar is taller while the show has a track (`shown`), whose picture may still be computed.
  void SetMusic(bool shown, std::shared_ptr<const TrackPicture> picture, double offset);
  // The waveform as the bar draws it at its size now.
  LaneDrawing MusicDrawing() const;
  // The play head at the track's `seconds` (the show's own with no track), or none.
  void SetHead(std::optional<double> seconds);
  // The column the play head is drawn at now; none while it is not drawn.
  std::optional<int> HeadX() const;

 signals:
  // The scroll position of the page chosen.
  void pageChosen(int position);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void ChooseAt(int x);
  void PaintBlocks();

  ShowOverview overview_;
  std::shared_ptr<const TrackPicture> music_;
  double offset_ = 0;
  std::optional<double> head_;
};

}  // namespace vmb
