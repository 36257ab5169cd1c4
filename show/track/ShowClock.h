#pragma once

#include <functional>
#include <memory>

#include "base/Clock.h"

namespace vmb {

// The clock a show plays by: seconds from the show's start. With a music track it is the
// track's played position (less its offset), as the audio device has played it, so that every
// frame is due when the track says; without one it is the monotonic clock from the start.
class ShowClock {
 public:
  // Ends what the clock runs by: a track that plays stops.
  virtual ~ShowClock() = default;
  // Seconds since the show started; never goes back.
  virtual double Seconds() = 0;
  // Stops the track it runs by, so that another play can be heard while this one waits; the
  // clock goes on from where it stands on the monotonic clock.
  virtual void LetTrackGo() {}
};

// Starts the show's clock as a pass of the show starts at its first item: a music track starts
// playing with it. The show ends its clock (and with it the track) by letting it go.
using ShowClockStart = std::function<std::unique_ptr<ShowClock>()>;

// The monotonic clock from the moment it was made, on `clock`, or from `startsIn` seconds later.
class SteadyShowClock final : public ShowClock {
 public:
  explicit SteadyShowClock(MonotonicSeconds clock = SteadySeconds, double startsIn = 0)
      : clock_(std::move(clock)), start_(clock_() + startsIn) {}
  double Seconds() override { return clock_() - start_; }

 private:
  MonotonicSeconds clock_;
  double start_;
};

inline std::unique_ptr<ShowClock> StartSteadyShowClock() {
  return std::make_unique<SteadyShowClock>();
}

}  // namespace vmb
