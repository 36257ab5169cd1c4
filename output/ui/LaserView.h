#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstddef>
#include <span>
#include <vector>

#include "base/Clock.h"
#include "output/FrameOutput.h"
#include "output/VirtualDac.h"

namespace vmb {

// Fades the whole image towards black as `seconds` of persistence pass; false once it is black.
bool FadeLaserImage(QImage& image, double seconds);

// Draws the beam's path through `points` onto the square `image`, scaled from the DAC's 0..255
// (y up) to its width: a
// move to a lit point is a line in that point's colour, added to what glows there already; a
// move to a dark point leaves nothing. `from` is where the beam stood before the first point
// and is left where it stands after the last.
void DrawLaserPath(QImage& image, LaserPoint& from, const std::vector<LaserPoint>& points);

// One step of the beam as the view draws it: to `pixel`, lit in `colour` or dark.
struct BeamStep {
  QPoint pixel;
  bool lit = false;
  QRgb colour = 0;
};

// What the projector on the virtual DAC draws: the points the DAC decoded, taken at most at the
// screen's rate while the view is shown, over what the last refreshes left, fading as it does
// in the air. It draws nothing while output goes to a real port. For a laser that is not on the
// parallel port it draws the points handed to that laser's output instead. The drawing is the
// largest square the view's room holds, 300 pixels at the least, in the room's middle.
class LaserView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kPixels = 300;  // the least side
  // The most points drawn in one refresh; older ones have faded by the time it is shown.
  static constexpr std::size_t kMostDrawn = 8192;

  LaserView(VirtualDac& dac, QWidget* parent = nullptr, MonotonicSeconds clock = SteadySeconds);

  // Draws what the virtual DAC decoded since the last refresh over the faded image.
  void Refresh();
  // Whether output goes to the virtual DAC; when not, the view stays dark.
  void SetShowing(bool showing);
  bool Showing() const { return showing_; }
  // Drops what the DAC decoded, and the points handed, before now.
  void Restart();
  // Whether the view draws the points handed to it (Hand) in place of the virtual DAC's.
  void DrawHanded(bool handed) { handed_ = handed; }
  // The points of a frame as an output is handed them, in the file's coordinates.
  void Hand(std::span<const OutputPoint> points);

  const QImage& image() const { return image_; }
  QSize sizeHint() const override { return {kPixels, kPixels}; }
  // The points drawn since the view was made.
  std::size_t PointsTaken() const { return pointsTaken_; }

 signals:
  void doubleClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  VirtualDac& dac_;
  MonotonicSeconds clock_;
  QImage image_;
  QTimer refresh_;
  double lastRefresh_ = 0;
  // The steps to draw at this refresh, the newest kMostDrawn of those taken, which it counts.
  std::vector<BeamStep> TakeSteps();
  // Where the drawing lies in the view.
  QRect Square() const;

  QPoint beam_{kPixels / 2, kPixels / 2};
  std::vector<BeamStep> handedSteps_;
  bool handed_ = false;
  bool showing_ = true;
  bool glowing_ = false;
  std::size_t pointsTaken_ = 0;
};

// Forwards every call to the output it wraps and hands each frame's points to the laser view
// on their way, so that the view shows what a laser other than the parallel port's is sent.
class ViewedOutput : public FrameOutput {
 public:
  ViewedOutput(FrameOutput& output, LaserView& view) : output_(output), view_(view) {}

  std::string Name() const override { return output_.Name(); }
  Status Begin() override { return output_.Begin(); }
  MonotonicSeconds Clock() const override { return output_.Clock(); }
  double QueuedSeconds() const override { return output_.QueuedSeconds(); }
  void BeginPass(ShowClock& clock) override { output_.BeginPass(clock); }
  void EndPass() override { output_.EndPass(); }
  void BeginItem(std::int32_t pointRate) override { output_.BeginItem(pointRate); }
  std::optional<ItemRate> EndItem() override { return output_.EndItem(); }
  Status Play(const OutputFrame& frame, OutputPacing& pacing) override {
    view_.Hand(frame.Points);
    return output_.Play(frame, pacing);
  }
  double TakeShownOnSeconds() override { return output_.TakeShownOnSeconds(); }
  std::vector<std::string> TakeNotes() override { return output_.TakeNotes(); }
  double PointsPerSecond(const OutputFrame& frame) const override {
    return output_.PointsPerSecond(frame);
  }
  bool PumpsBetweenFrames() const override { return output_.PumpsBetweenFrames(); }
  void Rest() override { output_.Rest(); }
  void End() override { output_.End(); }

 private:
  FrameOutput& output_;
  LaserView& view_;
};

}  // namespace vmb
