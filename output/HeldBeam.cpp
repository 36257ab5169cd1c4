#include "output/HeldBeam.h"

#include <algorithm>

namespace vmb {
namespace {

bool SameLitSpot(const OutputPoint& a, const OutputPoint& b) {
  return !a.Blanked && !b.Blanked && a.X == b.X && a.Y == b.Y;
}

// The lengths of the runs of lit points standing on one spot: the one the frame starts with,
// the longest, and the one it ends with (0 where that point is blanked).
struct Runs {
  std::size_t head = 0, longest = 0, tail = 0;
};

// One pass over the points, since output follows every frame it sends.
Runs RunsOf(std::span<const OutputPoint> points) {
  Runs runs;
  std::size_t run = 0;
  for (std::size_t k = 0; k < points.size(); ++k) {
    if (points[k].Blanked)
      run = 0;
    else if (run > 0 && SameLitSpot(points[k], points[k - 1]))
      ++run;
    else
      run = 1;
    if (run == k + 1) runs.head = run;
    runs.longest = std::max(runs.longest, run);
  }
  runs.tail = run;
  return runs;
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

  const auto [head, longest, tail] = RunsOf(points);
  if (head == points.size()) {
    // Every point of every repeat stands on one lit spot.
    const double held = before + double(head) * repeat * perPoint;
    run_ = Run{first.X, first.Y, held};
    last_ = {true, held, 0};
    return held;
  }
  double held = std::max(before + double(head) * perPoint, double(longest) * perPoint);
  // From one repeat into the next, the tail runs on into the head.
  const double wrap = SameLitSpot(last, first) ? double(tail + head) * perPoint : 0;
  if (repeat > 1) held = std::max(held, wrap);
  last_ = {false, 0, wrap};
  if (tail > 0)
    run_ = Run{last.X, last.Y, double(tail) * perPoint};
  else
    run_.reset();
  return held;
}

double HeldBeamWatch::ShownOn(double seconds) {
  if (seconds <= 0) return 0;
  if (!last_.oneSpot) return last_.wrap;
  last_.still += seconds;
  // Within the item the run goes on into its next frame.
  if (run_) run_->seconds = last_.still;
  return last_.still;
}

}  // namespace vmb
