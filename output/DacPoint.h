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

// A signed coordinate as the byte 0..255 that the DACs take, 128 the centre: the high byte of
// its CoordFromBytes value, which is v + 32767 for v >= 0 and v + 32768 below.
inline std::uint8_t DacByteOf(std::int16_t v) {
  return std::uint8_t((std::int32_t(v) + 32767 + (v < 0 ? 1 : 0)) >> 8);
}

// A point's coordinates as bytes, inverted and swapped as `axes` say, with its blanking and
// colour. Inline: output computes it for every point of every frame it sends.
inline DacPoint ToDacPoint(std::int16_t x, std::int16_t y, std::uint8_t status,
                           std::uint8_t colorIndex, const Axes& axes) {
  auto x8 = DacByteOf(x);
  auto y8 = DacByteOf(y);
  if (axes.invertX) x8 = std::uint8_t(255 - x8);
  if (axes.invertY) y8 = std::uint8_t(255 - y8);
  if (axes.swap) std::swap(x8, y8);
  return {x8, y8, IsBlanked(status), colorIndex, status};
}

// The same for a point as its record holds it.
inline DacPoint ToDacPoint(const IldaPoint& point, const Axes& axes) {
  const auto signedOf = [](std::uint8_t high, std::uint8_t low) {
    return std::int16_t(std::uint16_t(high << 8 | low));
  };
  return ToDacPoint(signedOf(point.XHigh, point.XLow), signedOf(point.YHigh, point.YLow),
                    point.Status, point.ColorIndex, axes);
}

// The same for a point as outputs are handed it, in the file's own signed coordinates.
inline DacPoint ToDacPoint(const OutputPoint& point, const Axes& axes) {
  return ToDacPoint(point.X, point.Y, point.Status, point.ColorIndex, axes);
}

}  // namespace vmb
