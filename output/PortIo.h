#pragma once

#include <cstdint>
#include <string>

namespace vmb {

// One-byte access to I/O addresses: the real parallel port, the virtual DAC or a test's
// recording port.
class PortIo {
 public:
  virtual ~PortIo() = default;
  // Writes one byte; false when the write could not be made.
  virtual bool WriteByte(std::uint16_t address, std::uint8_t value) = 0;
  // Reads one byte into `value`; false when the read could not be made.
  virtual bool ReadByte(std::uint16_t address, std::uint8_t& value) = 0;
  // Whether a device answers at `address`. A backend that takes every address says yes.
  virtual bool Holds(std::uint16_t /*address*/) const { return true; }
  // The name of the device that answers at `address`; empty when it has none.
  virtual std::string NameAt(std::uint16_t /*address*/) const { return {}; }
};

}  // namespace vmb
