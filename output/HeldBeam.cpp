#include "output/HeldBeam.h"

#include <algorithm>

namespace vmb {
namespace {

bool SameLitSpot(const OutputPoint& a, const OutputPoint& b) {
  return !a.Blanked && !b.Blanked && a.X == b.X && a.Y == b.Y;
}

// The number of points from `first` on that stand at its lit spot; 0 for a blanked point.
std::size_t RunFrom(std::span<const OutputPoint> points, std::size_t first) {
  if (points[first].Blanked) return 0;
  std::size_t k = first + 1;
  while (k < points.size() && SameLitSpot(points[k], points[first])) ++k;
  return k - first;
}

}  // namespace

double HeldBeamWatch::Follow(std::span<const OutputPoint> points, int repeat,
                             double pointsPerSecond) {
  // Nothing goes out: the beam is not moved on.
  if (points.empty() || repeat < 1 || pointsPerSecond <= 0) return 0;
  const double perPoint = 1.0 / pointsPerSecond;
  const OutputPoint& first = points.front();
  const OutputPoint& last = points.back();
  const bool goesOn = run_ && !first.Blanked && run_->x == first.X && run_->y == first.Y;
  const double before = goesOn ? run_->seconds : 0;

  const std::size_t head = RunFrom(points, 0);
  if (head == points.size()) {
    // Every point of every repeat stands on one lit spot.
    const double held = before + double(head) * repeat * perPoint;
    run_ = Run{first.X, first.Y, held};
    return held;
  }
  // The runs inside the frame, the last of them (its tail) included.
  std::size_t longest = 0, tail = 0;
  for (std::size_t k = head; k < points.size();) {
    const std::size_t run = std::max<std::size_t>(RunFrom(points, k), 1);
    if (!points[k].Blanked) {
      longest = std::max(longest, run);
      if (k + run == points.size()) tail = run;
    }
    k += run;
  }
  double held = std::max(before + double(head) * perPoint, double(longest) * perPoint);
  // From one repeat into the next, the tail runs on into the head.
  if (repeat > 1 && SameLitSpot(last, first)) held = std::max(held, double(tail + head) * perPoint);
  if (tail > 0)
    run_ = Run{last.X, last.Y, double(tail) * perPoint};
  else
    run_.reset();
  return held;
}

}  // namespace vmb
