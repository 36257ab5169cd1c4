#pragma once

#include <time.h>

#include <chrono>
#include <functional>

namespace vmb {

// Seconds on a clock that only goes forward, with at least microsecond resolution; tests pass
// one of their own.
using MonotonicSeconds = std::function<double()>;

inline double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Seconds of processor time the calling thread has used: it only goes forward, in nanoseconds,
// and stands still while the thread waits for the processor, so work timed on it does not take
// longer when other programs run.
inline double ThreadSeconds() {
  timespec now{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) return SteadySeconds();
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

}  // namespace vmb
