#pragma once

#include <cstdint>

namespace vmb {

inline constexpr std::uint32_t kWmMouseWheel = 0x020A;

// The key and button bits of the wheel word's low half.
inline constexpr std::uint16_t kMkLButton = 0x0001;
inline constexpr std::uint16_t kMkRButton = 0x0002;
inline constexpr std::uint16_t kMkShift = 0x0004;
inline constexpr std::uint16_t kMkControl = 0x0008;
inline constexpr std::uint16_t kMkMButton = 0x0010;
inline constexpr std::uint16_t kMkXButton1 = 0x0020;
inline constexpr std::uint16_t kMkXButton2 = 0x0040;

// The 32-bit word of a wheel message: the signed delta in the high half, the keys and buttons
// held in the low half.
constexpr std::uint32_t WheelWord(std::int16_t delta, std::uint16_t keys) {
  return (std::uint32_t(std::uint16_t(delta)) << 16) | keys;
}

// A scroll bar's range and position.
struct ScrollRange {
  int min = 0;
  int max = 0;
  int value = 0;
};

// Handles one wheel word: the sign of its delta sets the direction, for a plain notch of one,
// two or three steps as for any other word (a high-resolution wheel's or a touchpad's step, a
// notch with a key or button held); a delta of 0 changes nothing. The bar then moves one row
// against the direction. Returns the new position; a position outside the range is not
// applied.
int WheelProc(std::uint32_t word, std::int16_t& wheelDirection, const ScrollRange& bar);

}  // namespace vmb
