#pragma once

#include <cstdint>

namespace vmb {

// How the laser DAC hangs on the PC. All zero until the settings are loaded at start-up.
struct DacSettings {
  std::uint16_t BaseAddress = 0;  // 888 for LPT1, 632 for LPT2
  std::uint8_t DacType = 0;
  std::int32_t SpeedFactor = 0;
  std::int32_t PointDelay = 0;
  std::uint8_t InvertX = 0;
  std::uint8_t InvertY = 0;
  std::uint8_t SwapXY = 0;
};

}  // namespace vmb
