#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstddef>
#include <vector>

#include "base/Clock.h"
#include "output/VirtualDac.h"

namespace vmb {

// Fades the whole image towards black as `seconds` of persistence pass; false once it is black.
bool FadeLaserImage(QImage& image, double seconds);

// Draws the beam's path through `points` onto `image`, scaled from the DAC's 0..255 (y up): a
// move to a lit point is a line in that point's colour, added to what glows there already; a
// move to a dark point leaves nothing. `from` is where the beam stood before the first point
// and is left where it stands after the last.
void DrawLaserPath(QImage& image, LaserPoint& from, const std::vector<LaserPoint>& points);

// What the projector on the virtual DAC draws: the points the DAC decoded, taken at most at the
// screen's rate while the view is shown, over what the last refreshes left, fading as it does
// in the air. It draws nothing while output goes to a real port.
class LaserView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kPixels = 300;
  // The most points drawn in one refresh; older ones have faded by the time it is shown.
  static constexpr std::size_t kMostDrawn = 8192;

  LaserView(VirtualDac& dac, QWidget* parent = nullptr, MonotonicSeconds clock = SteadySeconds);

  // Draws what the virtual DAC decoded since the last refresh over the faded image.
  void Refresh();
  // Whether output goes to the virtual DAC; when not, the view stays dark.
  void SetShowing(bool showing);
  bool Showing() const { return showing_; }
  // Drops what the DAC decoded before now.
  void Restart();

  const QImage& image() const { return image_; }
  // The points drawn since the view was made.
  std::size_t PointsTaken() const { return pointsTaken_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  VirtualDac& dac_;
  MonotonicSeconds clock_;
  QImage image_;
  QTimer refresh_;
  double lastRefresh_ = 0;
  LaserPoint beam_{128, 128, false, 0};
  bool showing_ = true;
  bool glowing_ = false;
  std::size_t pointsTaken_ = 0;
};

}  // namespace vmb
