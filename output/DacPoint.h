#pragma once

#include <cstdint>

#include "ilda/IldaRecords.h"
#include "output/DacSettings.h"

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

Axes AxesOf(const DacSettings& dac, std::uint8_t formatCode, bool pwm);

// The point's coordinates as bytes 0..255 (128 the centre), inverted and swapped as `axes` say.
DacPoint ToDacPoint(const IldaPoint& point, const Axes& axes);

}  // namespace vmb
