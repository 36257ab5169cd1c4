/*
 * Turns a point record into the DAC's two channel bytes, using the axis options AxesOf settles for
 * a section.
 */
#include "output/DacPoint.h"

#include <utility>

namespace vmb {

Axes AxesOf(const DacSettings& dac, std::uint8_t formatCode, bool pwm) {
  const auto set = [&](std::uint8_t flag) {
    if (pwm || formatCode == 0) return flag == 1;
    return flag != 0;
  };
  return {set(dac.InvertX), set(dac.InvertY), !pwm && dac.SwapXY != 0};
}

DacPoint ToDacPoint(const IldaPoint& point, const Axes& axes) {
  auto x8 = std::uint8_t(CoordFromBytes(point.XHigh, point.XLow) / 256);
  auto y8 = std::uint8_t(CoordFromBytes(point.YHigh, point.YLow) / 256);
  if (axes.invertX) x8 = std::uint8_t(255 - x8);
  if (axes.invertY) y8 = std::uint8_t(255 - y8);
  // The swap comes last, so InvertX acts on the point's own X even when that leaves on the y
  // channel.
  if (axes.swap) std::swap(x8, y8);
  return {x8, y8, IsBlanked(point.Status), point.ColorIndex, point.Status};
}

}  // namespace vmb
