#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "base/Clock.h"
#include "show/track/ShowClock.h"

namespace vmb {

// The point rate a show item reached, beside the rate it asked for.
struct ItemRate {
  std::int32_t asked = 0;  // points a second: the item's speed x 1,000
  double reached = 0;      // points a second, on the clock, from the item's first point to its end
  // A point cost more than the asked rate gives it even without any wait: this DAC cannot reach
  // the item's speed on this machine.
  bool outOfReach = false;
};

// "9998 points a second reached, 10000 asked".
std::string ItemRateText(const ItemRate& rate);
// What a rate out of reach means, for item `item`.
std::string OutOfReachNote(int item, const ItemRate& rate);

// The time of one wait count that a calibrated speed factor stands for: the factor is the
// points a second at 1,000 counts, divided by 30,000. 0 for a factor that is not finite and
// positive, which leaves nothing to correct by.
double CountSecondsOf(float speedFactor);

// The rate an output's points reached over a show item, on the clock it paces by: the points it
// handed on to its DAC over the time from the first of them to the item's end.
class ItemRateMeter {
 public:
  // A show item starts, its points asked at `pointRate` a second.
  void BeginItem(std::int32_t pointRate);
  // The item's points start to go out at `now`; only the first call counts.
  void Start(double now);
  // `points` more have gone out.
  void Count(double points) { points_ += points; }
  // A frame of `points` (all its repeats), sent at `sent` and held until it was due at `due`,
  // whose hold ended at `end`: a stop that cut the hold short leaves the share not yet scanned
  // uncounted.
  void CountHeld(double points, double sent, double due, double end);
  // Whether the item's points started to go out.
  bool Measured() const { return started_; }
  // The item has ended at `now`: the rate its points reached, when they started to go out.
  std::optional<ItemRate> End(double now) const;

 private:
  std::int32_t asked_ = 0;
  bool started_ = false;
  double start_ = 0;
  double points_ = 0;
};

// Holds the points of a busy-waiting engine to the rate asked, by the clock. A wait count
// costs up to twice as much in one run as in another on a loaded machine, and a point costs its
// port writes besides its wait, so no stored factor alone holds the rate; between frames the
// walk lets window events run (and the laser view draw), which takes time of its own. Each item
// starts at the formula's delay; the clock is read before every block of points and at each
// frame's start and end, and each time a window of kWindowSeconds has gone out the delay of the
// following points is set:
// - each window gives the share of the factor's delay that would have given its points their
//   time, the work between frames left out, and the median of the last three windows' is
//   taken, so that one stalled window does not count; the share carries over between items;
// - the work between frames (the median of the last three frames') is taken from the waits of
//   the frame's points, so that a show takes the same time with and without a window;
// - time lost to a stall is let go, not caught up: the points never race to make up for it.
//   Only the small lateness of a machine's jitter (at most kMostMadeUpSeconds) is made up, at
//   no more than kMostSpeedUp above the rate asked. Points that went out early are held back
//   until they are due.
// In a pass of the show (Follow) a point is due when the show's clock says: its lateness and
// earliness are reckoned there, each within kMostMadeUpSeconds (beyond it the output leaves
// repeats out or shows a frame again), while the cost of the points is still measured on the
// monotonic clock. A show clock 1 % ahead or behind is so followed within the speed-up.
class PointPacing {
 public:
  static constexpr double kWindowSeconds = 0.02;
  // The most lateness made up, and how much faster than asked the points may go to make it up.
  static constexpr double kMostMadeUpSeconds = 0.02;
  static constexpr double kMostSpeedUp = 0.02;
  // The points sent between two looks at the clock take about this long, at most 1,024 of them.
  static constexpr double kBlockSeconds = 0.002;
  static constexpr std::int64_t kMostBlockPoints = 1024;

  explicit PointPacing(MonotonicSeconds clock = SteadySeconds) : clock_(std::move(clock)) {}

  // A show item starts: its points are due at `pointRate` a second, its formula's delay is
  // `formulaDelay` counts, and a count takes about `countSeconds` (0: no correction, every
  // point waits the formula's delay and no rate is measured).
  void BeginItem(std::int32_t pointRate, std::int32_t formulaDelay, double countSeconds);
  // The points' lateness is reckoned on `clock` from now on; none: on the monotonic clock.
  void Follow(ShowClock* clock) { show_ = clock; }
  // The next point is due at `seconds` on the show's clock (Follow).
  void DueAt(double seconds) { due_ = seconds; }
  // A frame of `points` points (all its repeats) starts, and ends.
  void BeginFrame(std::int64_t points);
  void EndFrame();
  // The most points to send with one Delay.
  std::int64_t BlockPoints() const { return blockPoints_; }
  // The wait count of each of the next `points` points, before they are sent.
  std::int32_t Delay(std::int64_t points);
  // Whether the item's points are held to its rate by the clock.
  bool Paced() const { return countSeconds_ > 0; }
  // The item has ended: the rate its points reached, when it was paced and sent any.
  bool Measured() const { return countSeconds_ > 0 && rate_.Measured(); }
  ItemRate EndItem();

 private:
  void CloseWindow(double now);

  MonotonicSeconds clock_;
  ShowClock* show_ = nullptr;
  // Of the item.
  std::int32_t asked_ = 0;
  double pointSeconds_ = 0;  // the time the asked rate gives a point
  double countSeconds_ = 0;
  std::int32_t delay_ = 0;
  std::int64_t blockPoints_ = kMostBlockPoints;
  ItemRateMeter rate_;
  double due_ = 0;  // when the points sent so far are due to have gone out (on the show's clock
                    // when following it)
  double frameEnd_ = -1;  // when the last frame's points ended, -1 before the item's first
  double frameWork_ = 0;  // what the work before this frame takes from each of its points
  bool outOfReach_ = false;
  // Of the window.
  double windowStart_ = 0;
  std::int64_t windowPoints_ = 0;
  double windowWork_ = 0;  // the seconds of work between frames within the window
  // Of the run: the shares of the factor's delay that the last three windows measured.
  std::array<double, 3> shares_{1, 1, 1};
  // And the seconds of work between frames of the last three frames.
  std::array<double, 3> works_{};
};

}  // namespace vmb
