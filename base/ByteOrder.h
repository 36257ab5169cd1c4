#pragma once

#include <cstdint>

namespace vmb {

// ILDA files are big-endian; the program's own files are little-endian. Each helper reads or
// writes the bytes of one field at `at`.

constexpr std::uint16_t GetBigEndian16(const std::uint8_t* at) {
  return std::uint16_t((at[0] << 8) | at[1]);
}

constexpr void PutBigEndian16(std::uint8_t* at, std::uint16_t value) {
  at[0] = std::uint8_t(value >> 8);
  at[1] = std::uint8_t(value & 0xFF);
}

constexpr std::uint16_t GetLittleEndian16(const std::uint8_t* at) {
  return std::uint16_t(at[0] | (at[1] << 8));
}

constexpr void PutLittleEndian16(std::uint8_t* at, std::uint16_t value) {
  at[0] = std::uint8_t(value & 0xFF);
  at[1] = std::uint8_t(value >> 8);
}

constexpr std::uint32_t GetLittleEndian32(const std::uint8_t* at) {
  return std::uint32_t(at[0]) | (std::uint32_t(at[1]) << 8) | (std::uint32_t(at[2]) << 16) |
         (std::uint32_t(at[3]) << 24);
}

constexpr void PutLittleEndian32(std::uint8_t* at, std::uint32_t value) {
  at[0] = std::uint8_t(value & 0xFF);
  at[1] = std::uint8_t((value >> 8) & 0xFF);
  at[2] = std::uint8_t((value >> 16) & 0xFF);
  at[3] = std::uint8_t(value >> 24);
}

}  // namespace vmb
