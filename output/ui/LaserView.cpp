#include "output/ui/LaserView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "ilda/PixelCanvas.h"
#include "ilda/ui/ImageCanvas.h"
#include "output/TtlTable.h"

namespace vmb {
namespace {

// The time in which the glow of a line falls to a third, about what the eye keeps of a beam.
constexpr double kPersistenceSeconds = 0.05;
constexpr double kFallbackRefreshRate = 60;
// A refresh after a long pause (a frame that took long to send) fades no more than this.
constexpr double kLongestFade = 1.0;

// The pixel of a DAC position, 0..255 across and y upwards, on a view `side` pixels square.
QPoint PixelOf(const LaserPoint& p, int side) {
  const auto scale = [side](int v) { return (v * side + side / 2) / 256; };
  const int last = side - 1;
  return {std::min(scale(p.x), last), std::min(scale(255 - p.y), last)};
}

// The pixel of a file coordinate pair, -32,768..32,767 across and y upwards.
QPoint PixelOf(const OutputPoint& p, int side) {
  const auto scale = [side](int v) { return int((std::int64_t(v) + 32768) * side / 65536); };
  return {scale(p.X), side - 1 - scale(p.Y)};
}

// Light adds to what glows at a pixel already, up to full brightness.
QRgb AddLight(QRgb glow, QRgb beam) {
  return qRgb(std::min(255, qRed(glow) + qRed(beam)), std::min(255, qGreen(glow) + qGreen(beam)),
              std::min(255, qBlue(glow) + qBlue(beam)));
}

// The line from `from` to `to`, both ends included, adding `beam` to each pixel.
void AddLine(QImage& image, QPoint from, QPoint to, QRgb beam) {
  auto* bits = reinterpret_cast<QRgb*>(image.bits());
  const qsizetype stride = image.bytesPerLine() / qsizetype(sizeof(QRgb));
  ForEachLinePixel(from.x(), from.y(), to.x(), to.y(), [bits, stride, beam](int x, int y) {
    QRgb& pixel = bits[y * stride + x];
    pixel = AddLight(pixel, beam);
  });
}

// Draws the beam from `from` through `steps`, leaving `from` where it stands after the last.
void DrawBeam(QImage& image, QPoint& from, const std::vector<BeamStep>& steps) {
  for (const BeamStep& to : steps) {
    if (to.lit) AddLine(image, from, to.pixel, to.colour);
    from = to.pixel;
  }
}

BeamStep StepOf(const LaserPoint& p, int side) {
  return {PixelOf(p, side), p.lit, ToQRgb(GetTTLColor(p.colour))};
}

// Adds the steps of `points` to `steps`, keeping only the newest `most` of them all and
// converting only the points kept; `beam` is left where the last step dropped leaves it.
template <typename Point, typename ToStep>
void KeepNewest(std::vector<BeamStep>& steps, std::span<const Point> points, std::size_t most,
                QPoint& beam, ToStep toStep) {
  const std::size_t total = steps.size() + points.size();
  if (total > most) {
    const std::size_t dropped = total - most;
    if (dropped > steps.size()) {
      const std::size_t skipped = dropped - steps.size();
      beam = toStep(points[skipped - 1]).pixel;
      steps.clear();
      points = points.subspan(skipped);
    } else {
      beam = steps[dropped - 1].pixel;
      steps.erase(steps.begin(), steps.begin() + std::ptrdiff_t(dropped));
    }
  }
  for (const Point& p : points) steps.push_back(toStep(p));
}

// A pixel of a view `from` pixels square at the same place of one `to` pixels square.
QPoint Rescaled(QPoint pixel, int from, int to) {
  return {std::min(pixel.x() * to / from, to - 1), std::min(pixel.y() * to / from, to - 1)};
}

}  // namespace

bool FadeLaserImage(QImage& image, double seconds) {
  const auto keep = std::uint32_t(256.0 * std::exp(-seconds / kPersistenceSeconds));
  bool glowing = false;
  for (int row = 0; row < image.height(); ++row) {
    auto* pixel = reinterpret_cast<QRgb*>(image.scanLine(row));
    for (int k = 0; k < image.width(); ++k) {
      const QRgb c = pixel[k];
      // Each channel falls by the same share and reaches 0, so no faint trace stays behind.
      const QRgb faded =
          qRgb(int(std::uint32_t(qRed(c)) * keep >> 8), int(std::uint32_t(qGreen(c)) * keep >> 8),
               int(std::uint32_t(qBlue(c)) * keep >> 8));
      pixel[k] = faded;
      glowing = glowing || (faded & 0xFFFFFF) != 0;
    }
  }
  return glowing;
}

void DrawLaserPath(QImage& image, LaserPoint& from, const std::vector<LaserPoint>& points) {
  if (points.empty()) return;
  std::vector<BeamStep> steps;
  steps.reserve(points.size());
  for (const LaserPoint& p : points) steps.push_back(StepOf(p, image.width()));
  QPoint beam = PixelOf(from, image.width());
  DrawBeam(image, beam, steps);
  from = points.back();
}

LaserView::LaserView(VirtualDac& dac, QWidget* parent, MonotonicSeconds clock)
    : QWidget(parent),
      dac_(dac),
      clock_(std::move(clock)),
      image_(kPixels, kPixels, QImage::Format_RGB32) {
  setObjectName("LaserView");
  setMinimumSize(kPixels, kPixels);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  image_.fill(Qt::black);
  refresh_.setObjectName("LaserViewTimer");
  connect(&refresh_, &QTimer::timeout, this, &LaserView::Refresh);
  lastRefresh_ = clock_();
}

void LaserView::Refresh() {
  const double now = clock_();
  const double passed = std::clamp(now - lastRefresh_, 0.0, kLongestFade);
  lastRefresh_ = now;
  if (glowing_) glowing_ = FadeLaserImage(image_, passed);
  if (showing_) {
    const std::vector<BeamStep> steps = TakeSteps();
    if (!steps.empty()) {
      DrawBeam(image_, beam_, steps);
      glowing_ = true;
    }
  }
  update();
}

std::vector<BeamStep> LaserView::TakeSteps() {
  std::vector<BeamStep> steps;
  if (handed_) {
    pointsTaken_ += handedSteps_.size();
    KeepNewest(steps, std::span<const BeamStep>(handedSteps_), kMostDrawn, beam_, std::identity());
    handedSteps_.clear();
    return steps;
  }
  const std::vector<LaserPoint> points = dac_.TakePoints();
  pointsTaken_ += points.size();
  const int side = image_.width();
  KeepNewest(steps, std::span(points), kMostDrawn, beam_,
             [side](const LaserPoint& p) { return StepOf(p, side); });
  return steps;
}

void LaserView::Hand(std::span<const OutputPoint> points) {
  // Between refreshes only the newest points matter: the older ones have faded when it is shown.
  const bool over = handedSteps_.size() + points.size() > 2 * kMostDrawn;
  const int side = image_.width();
  KeepNewest(handedSteps_, points, over ? kMostDrawn : 2 * kMostDrawn, beam_,
             [side](const OutputPoint& p) {
               return BeamStep{PixelOf(p, side), !p.Blanked, ToQRgb(p.Color)};
             });
}

void LaserView::SetShowing(bool showing) {
  showing_ = showing;
  if (showing_) return;
  image_.fill(Qt::black);
  glowing_ = false;
  update();
}

void LaserView::Restart() {
  (void)dac_.TakePoints();
  handedSteps_.clear();
  lastRefresh_ = clock_();
}

QRect LaserView::Square() const {
  const int side = image_.width();
  return {(width() - side) / 2, (height() - side) / 2, side, side};
}

void LaserView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(Square().topLeft(), image_);
}

void LaserView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit doubleClicked();
}

void LaserView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int side = std::max(kPixels, std::min(width(), height()));
  const int was = image_.width();
  if (side == was) return;
  // What glows goes on glowing at its place in the larger or smaller square.
  image_ = image_.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
               .convertToFormat(QImage::Format_RGB32);
  beam_ = Rescaled(beam_, was, side);
  for (BeamStep& step : handedSteps_) step.pixel = Rescaled(step.pixel, was, side);
}

void LaserView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  const QScreen* shown = screen();
  const double rate =
      shown != nullptr && shown->refreshRate() > 1 ? shown->refreshRate() : kFallbackRefreshRate;
  refresh_.start(std::max(1, int(std::ceil(1000.0 / rate))));
}

void LaserView::hideEvent(QHideEvent* event) {
  refresh_.stop();
  QWidget::hideEvent(event);
}

}  // namespace vmb
