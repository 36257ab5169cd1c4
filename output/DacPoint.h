#pragma once

#include <cstdint>
#include <utility>

#include "ilda/IldaRecords.h"
#include "output/DacSettings.h"
#include "output/FrameOutput.h"

namespace vmb {

// One point as it goes to the DAC: the two channels after the axis options, the blanking, and
// what its colour byte is made of.
struct DacPoint {
  std::uint8_t x = 0;
  std::uint8_t y = 0;
  bool blanked = false;
  std::uint8_t colorIndex = 0;
  std::uint8_t status = 0;
};

// How the axis options apply to the points of one section. The flag bytes are meant to be 0 or
// 1; the boards read any other value as set for 2D points and as not set for 3D points, the PWM
// controller as not set, and SwapXY as set whatever it is when not 0.
struct Axes {
  bool invertX = false;
  bool invertY = false;
  bool swap = false;
};

inline Axes AxesOf(const DacSettings& dac, std::uint8_t formatCode, bool pwm) {
  const auto set = [&](std::uint8_t flag) {
    if (pwm || formatCode == 0) return flag == 1;
    return flag != 0;
  };
  return {set(dac.InvertX), set(dac.InvertY), !pwm && dac.SwapXY != 0};
}

// The point's coordinates as bytes 0..255 (128 the centre), inverted and swapped as `axes` say.
// Inline: output computes it for every point it sends.
inline DacPoint ToDacPoint(const IldaPoint& point, const Axes& axes) {
  auto x8 = std::uint8_t(CoordFromBytes(point.XHigh, point.XLow) / 256);
  auto y8 = std::uint8_t(CoordFromBytes(point.YHigh, point.YLow) / 256);
  if (axes.invertX) x8 = std::uint8_t(255 - x8);
  if (axes.invertY) y8 = std::uint8_t(255 - y8);
  if (axes.swap) std::swap(x8, y8);
  return {x8, y8, IsBlanked(point.Status), point.ColorIndex, point.Status};
}

// The same for a point as outputs are handed it, in the file's own signed coordinates.
inline DacPoint ToDacPoint(const OutputPoint& point, const Axes& axes) {
  const auto x = std::uint16_t(point.X), y = std::uint16_t(point.Y);
  return ToDacPoint(IldaPoint{std::uint8_t(x >> 8), std::uint8_t(x & 0xFF), std::uint8_t(y >> 8),
                              std::uint8_t(y & 0xFF), point.Status, point.ColorIndex},
                    axes);
}

}  // namespace vmb
