#pragma once

#include <chrono>
#include <functional>

namespace vmb {

// Seconds on a clock that only goes forward, with at least microsecond resolution; tests pass
// one of their own.
using MonotonicSeconds = std::function<double()>;

inline double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace vmb
