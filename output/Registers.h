#pragma once

#include <cstdint>

namespace vmb {

// The PC parallel port's registers, as offsets from its base address (BaseAddress: 888 for
// LPT1, 632 for LPT2).
inline constexpr std::uint16_t kDataOffset = 0;     // the point drivers' X, Y and Z bytes
inline constexpr std::uint16_t kStatusOffset = 1;   // read: bit 7 is the PWM controller's ready bit
inline constexpr std::uint16_t kControlOffset = 2;  // the strobes and the blanking bit
inline constexpr std::uint16_t kEppDataOffset = 4;  // the PWM controller's packet bytes

// A port occupies eight I/O addresses from its base.
inline constexpr unsigned long kPortRegisterCount = 8;

// Bit 7 of the status register: the PWM controller takes the next packet.
inline constexpr std::uint8_t kReadyBit = 0x80;

// Control register values. Bit 0 is the Norm DAC 08's blanking bit; bits 1, 2 and 3 are the
// take-byte strobes (Auto Feed, Init, Select In).
inline constexpr std::uint8_t kControlBlank = 1;
inline constexpr std::uint8_t kControlStrobe1 = 2;
inline constexpr std::uint8_t kControlStrobe2 = 4;
inline constexpr std::uint8_t kControlStrobe3 = 8;
// The Norm DAC 08 takes X on Init and Y on Select In; its control byte is 0 for a lit point and
// the blanking bit for a dark one, and stays on the register until the next point.
inline constexpr std::uint8_t kControlLit = 0;
inline constexpr std::uint8_t kNormDac08TakeX = kControlStrobe2;
inline constexpr std::uint8_t kNormDac08TakeY = kControlStrobe3;
// The DAC0832 takes X on Auto Feed, Y on Init and Z on Select In.
inline constexpr std::uint8_t kDac0832TakeX = kControlStrobe1;
inline constexpr std::uint8_t kDac0832TakeY = kControlStrobe2;
inline constexpr std::uint8_t kDac0832TakeZ = kControlStrobe3;
// A DAC0832 Z byte: bit 0 turns the laser on, bits 1, 2 and 3 the red, green and blue lasers.
inline constexpr std::uint8_t kZDark = 0;

// The rest point of the two DAC boards: the centre of the scan field, dark, one count of wait.
inline constexpr std::uint8_t kCentre = 128;
inline constexpr std::int32_t kParkDelay = 1;
// What closing the main window leaves on the control register.
inline constexpr std::uint8_t kControlParked = 8;
// The PWM controller's rest state, written by ParkLaser.
inline constexpr std::uint8_t kControlPwmRest = 5;

// The packets a second that the PWM controller takes at a scan rate.
constexpr double PwmPacketsPerSecond(std::uint8_t scanRate) {
  return 16'000'000.0 / ((double(scanRate) + 2) * 256);
}

constexpr std::uint16_t DataRegister(std::uint16_t base) {
  return std::uint16_t(base + kDataOffset);
}
constexpr std::uint16_t StatusRegister(std::uint16_t base) {
  return std::uint16_t(base + kStatusOffset);
}
constexpr std::uint16_t ControlRegister(std::uint16_t base) {
  return std::uint16_t(base + kControlOffset);
}
constexpr std::uint16_t EppDataRegister(std::uint16_t base) {
  return std::uint16_t(base + kEppDataOffset);
}

}  // namespace vmb
