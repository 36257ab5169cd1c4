#pragma once

#include <cstdint>

namespace vmb {

// An RGB colour value as the program stores it: red + 256 * green + 65536 * blue.
using Rgb = std::uint32_t;

constexpr Rgb MakeRgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return Rgb(red) | (Rgb(green) << 8) | (Rgb(blue) << 16);
}
constexpr std::uint8_t RedOf(Rgb c) {
  return std::uint8_t(c & 0xFF);
}
constexpr std::uint8_t GreenOf(Rgb c) {
  return std::uint8_t((c >> 8) & 0xFF);
}
constexpr std::uint8_t BlueOf(Rgb c) {
  return std::uint8_t((c >> 16) & 0xFF);
}

// A square drawing box with a user coordinate range; it keeps what is drawn on it until cleared.
class Canvas {
 public:
  virtual ~Canvas() = default;
  // Erases the drawing and sets the background colour.
  virtual void Clear(Rgb background) = 0;
  // A one-pixel line in the box's user coordinates, both end points included.
  virtual void Line(int x0, int y0, int x1, int y1, Rgb colour) = 0;
};

}  // namespace vmb
