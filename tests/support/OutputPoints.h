#pragma once

#include <vector>

#include "output/FrameOutput.h"

namespace vmb::test {

// `count` points that differ in position, colour and blanking, shifted by `seed`.
inline std::vector<OutputPoint> PointsOf(int count, int seed = 0) {
  std::vector<OutputPoint> points(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    points[std::size_t(i)] = {.X = std::int16_t(i * 37 + seed - 20000),
                              .Y = std::int16_t(20000 - i * 11 - seed),
                              .Blanked = (i + seed) % 4 == 1,
                              .Color = MakeRgb(std::uint8_t(i + seed), std::uint8_t(2 * i), 200)};
  return points;
}

}  // namespace vmb::test
