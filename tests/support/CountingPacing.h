#pragma once

#include <vector>

#include "output/FrameOutput.h"

namespace vmb::test {

// Pacing that counts its calls, notes the fake time of each, and asks for a stop at the
// `stopAt`-th call (0: never).
struct CountingPacing : OutputPacing {
  explicit CountingPacing(const double* fakeClock = nullptr, int stopAtCall = 0)
      : clock(fakeClock), stopAt(stopAtCall) {}
  bool KeepGoing() override {
    ++calls;
    if (clock) times.push_back(*clock);
    return stopAt == 0 || calls < stopAt;
  }
  const double* clock;
  int stopAt;
  int calls = 0;
  std::vector<double> times;
};

}  // namespace vmb::test
