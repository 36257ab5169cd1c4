#pragma once

#include <functional>
#include <utility>

#include "show/track/ShowClock.h"

namespace vmb::test {

// A show clock on a fake clock that a test moves (a fake link's, a simulated machine's): it
// reads `showAt` of the seconds that clock has run since the show clock started, as a music
// track's played position that runs ahead, behind, or stands may.
class FakeShowClock : public ShowClock {
 public:
  FakeShowClock(const double& now, std::function<double(double)> showAt)
      : now_(now), start_(now), showAt_(std::move(showAt)) {}
  double Seconds() override { return showAt_(now_ - start_); }
  // What it read, or will read, at `time` on the fake clock.
  double At(double time) const { return showAt_(time - start_); }

 private:
  const double& now_;
  double start_;
  std::function<double(double)> showAt_;
};

}  // namespace vmb::test
