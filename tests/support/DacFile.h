#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "output/DacSettings.h"

namespace vmb::test {

// dac.dat's fifteen bytes for `s`, written out one field at a time, little-endian.
inline std::vector<std::uint8_t> DacFileBytes(const DacSettings& s) {
  std::vector<std::uint8_t> out;
  auto put = [&](std::uint32_t value, int bytes) {
    for (int k = 0; k < bytes; ++k) out.push_back(std::uint8_t(value >> (8 * k)));
  };
  put(std::uint16_t(s.BaseAddress), 2);
  put(std::uint16_t(s.DacType), 2);
  put(std::bit_cast<std::uint32_t>(s.SpeedFactor), 4);
  put(std::uint32_t(s.PointDelay), 4);
  out.insert(out.end(), {s.InvertX, s.InvertY, s.SwapXY});
  return out;
}

}  // namespace vmb::test
