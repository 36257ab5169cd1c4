#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "output/PortIo.h"
#include "output/Registers.h"

namespace vmb {

// One opened and claimed parallel port as libieee1284 presents it: data, status and control
// lines at their IEEE 1284 levels, not the PC registers' inverted bits.
class LinePort {
 public:
  virtual ~LinePort() = default;
  // The I/O address of the port's data register.
  virtual unsigned long BaseAddress() const = 0;
  // The library's name of the port, such as "parport0".
  virtual std::string Name() const = 0;
  virtual void WriteData(std::uint8_t lines) = 0;
  // The data lines, or a negative error code.
  virtual int ReadData() = 0;
  // The status lines (the S1284_* bits), or a negative error code.
  virtual int ReadStatus() = 0;
  // Sets the four control lines (the C1284_* bits).
  virtual void WriteControl(std::uint8_t lines) = 0;
  // The control lines, or a negative error code.
  virtual int ReadControl() = 0;
  // One byte in an EPP data cycle; false when the peripheral did not take it.
  virtual bool WriteEppData(std::uint8_t value) = 0;
};

// The control lines that a PC control register value drives: Strobe, Auto Feed and Select In
// are inverted on their pins, Init is not; bits 4 to 7 drive no line.
std::uint8_t ControlLinesFromRegister(std::uint8_t registerValue);
// The PC control register value that shows the given control lines.
std::uint8_t ControlRegisterFromLines(std::uint8_t lines);
// The PC status register value for the given status lines: its bit 7 is the inverted BUSY line.
std::uint8_t StatusRegisterFromLines(std::uint8_t lines);

// The index of the port whose registers hold `address` (base <= address < base + 8), or
// nothing. A base of 0 means the port's address is unknown; such a port never matches.
std::optional<std::size_t> FindPortForAddress(std::span<const unsigned long> bases,
                                              std::uint16_t address);

// Byte access at PC I/O addresses over the opened ports: each address goes to the port whose
// base it lies above, and its register value is converted to and from line levels.
class ParallelPortSet : public PortIo {
 public:
  explicit ParallelPortSet(std::vector<std::unique_ptr<LinePort>> ports);

  bool WriteByte(std::uint16_t address, std::uint8_t value) override;
  bool ReadByte(std::uint16_t address, std::uint8_t& value) override;
  bool Holds(std::uint16_t address) const override;
  std::string NameAt(std::uint16_t address) const override;

  std::size_t PortCount() const { return ports_.size(); }

 private:
  // The port that holds `address` and the register offset within it.
  LinePort* PortAt(std::uint16_t address, std::uint16_t& offset) const;

  std::vector<std::unique_ptr<LinePort>> ports_;
  std::vector<unsigned long> bases_;
};

}  // namespace vmb
