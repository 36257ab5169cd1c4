#pragma once

#include <chrono>
#include <functional>

namespace vmb::bench {

// Wall-clock seconds that `work` takes.
inline double SecondsOf(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace vmb::bench
