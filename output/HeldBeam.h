#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "output/FrameOutput.h"

namespace vmb {

// The longest a lit beam may stand on one spot: longer, it can hurt an eye in the audience and
// burn the projector's optics.
inline constexpr double kMostHeldSeconds = 0.005;

// Follows how long the lit beam stands still as an item's frames go out: a run of lit points
// at the same place, within a frame, across its repeats and on into the next frame. The time
// comes from the rate the output sends at, not from a clock, so that it is the same on every
// machine.
class HeldBeamWatch {
 public:
  // An item starts: what the last one left does not go on into it.
  void BeginItem() { run_.reset(); }
  // The frame goes out `repeat` times in a row at `pointsPerSecond`: the longest time, in
  // seconds, that a lit point stands still in it (with the run the frames before it left);
  // 0 when none does.
  double Follow(std::span<const OutputPoint> points, int repeat, double pointsPerSecond);
  // The frame last followed went on showing for `seconds` more, scan after scan, while the one
  // after it was held back for its time: the longest a lit point then stood still; 0 when none
  // did. The frame may be the last of the item before.
  double ShownOn(double seconds);

 private:
  // A lit point at the spot the beam stands on, and for how long it has stood there.
  struct Run {
    std::int16_t x, y;
    double seconds;
  };
  std::optional<Run> run_;
  // What showing the frame last followed again does: a frame all on one lit spot holds the beam
  // there on (it had stood `still` seconds at its end); one whose last point is lit where its
  // first is runs its tail into its head for `wrap` seconds.
  struct Shown {
    bool oneSpot = false;
    double still = 0;
    double wrap = 0;
  };
  Shown last_;
};

}  // namespace vmb
