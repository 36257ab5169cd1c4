#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "output/PortIo.h"
#include "output/Registers.h"

namespace vmb {

// The DAC the program talks to when no real parallel port can be opened. Every register keeps
// the last byte written to it; a register never written reads as 0x80. The status register is
// read-only on a PC port, so nothing writes it and its reads always carry the ready bit (bit 7):
// the PWM output never waits on a DAC that is not there.
class VirtualDac : public PortIo {
 public:
  static constexpr std::uint8_t kReadyStatus = kReadyBit;

  VirtualDac();

  bool WriteByte(std::uint16_t address, std::uint8_t value) override;
  bool ReadByte(std::uint16_t address, std::uint8_t& value) override;

  // The last byte written at `address`, or nothing when none was.
  std::optional<std::uint8_t> LastWritten(std::uint16_t address) const;

 private:
  // One slot per I/O address, so that a write costs no search and no allocation.
  static constexpr std::uint16_t kNeverWritten = 0x100;
  std::vector<std::uint16_t> registers_;
};

}  // namespace vmb
