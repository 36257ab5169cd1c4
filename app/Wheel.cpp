#include "app/Wheel.h"

namespace vmb {

int WheelProc(std::uint32_t word, std::int16_t& wheelDirection, const ScrollRange& bar) {
  // The six plain notches (one, two or three steps of 120 either way, no key or button held)
  // and every other word alike go by the sign of their delta.
  const auto delta = std::int16_t(std::uint16_t(word >> 16));
  if (delta == 0) return bar.value;
  wheelDirection = delta > 0 ? 1 : -1;
  const int wanted = bar.value - wheelDirection;
  return wanted < bar.min || wanted > bar.max ? bar.value : wanted;
}

}  // namespace vmb
