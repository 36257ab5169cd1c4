#pragma once

#include <vector>

namespace vmb::test {

// The playing time of frames `first` to `last` (1-based) whose point counts are `counts`, as
// the show list has always stored it: each quotient in double precision, the running sum and
// the product with the repeat in single precision.
inline float ReferenceDuration(const std::vector<int>& counts, int first, int last, int speed,
                               int repeat) {
  float sum = 0;
  for (int i = first; i <= last; ++i)
    sum = float(double(sum) + double(counts[std::size_t(i - 1)]) / (double(speed) * 1000));
  return float(repeat) * sum;
}

}  // namespace vmb::test
