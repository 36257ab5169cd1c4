#include "app/Wheel.h"

#include <initializer_list>

namespace vmb {

int WheelProc(std::uint32_t word, std::int16_t& wheelDirection, const ScrollRange& bar) {
  for (std::int16_t notch : {120, 240, 360}) {
    if (word == WheelWord(notch, 0)) wheelDirection = 1;
    if (word == WheelWord(std::int16_t(-notch), 0)) wheelDirection = -1;
  }
  const int wanted = bar.value - wheelDirection;
  return wanted < bar.min || wanted > bar.max ? bar.value : wanted;
}

}  // namespace vmb
