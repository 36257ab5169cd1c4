/*
 * Turns byte reads and writes at PC I/O addresses into calls on opened parallel ports. An address
 * is first matched to a port by its base, then the offset within that port selects the data,
 * status, control or EPP data operation. Control and status bytes pass through the register
 * conversions here, since the ports work in line levels.
 */
#include "output/ieee1284/ParallelPortSet.h"

#include <ieee1284.h>

#include <utility>

namespace vmb {
namespace {

constexpr std::uint8_t kControlLines =
    C1284_NSTROBE | C1284_NAUTOFD | C1284_NINIT | C1284_NSELECTIN;

}  // namespace

std::uint8_t ControlLinesFromRegister(std::uint8_t registerValue) {
  return std::uint8_t((registerValue ^ C1284_INVERTED) & kControlLines);
}

std::uint8_t ControlRegisterFromLines(std::uint8_t lines) {
  return std::uint8_t((lines & kControlLines) ^ C1284_INVERTED);
}

std::uint8_t StatusRegisterFromLines(std::uint8_t lines) {
  return std::uint8_t(lines ^ S1284_INVERTED);
}

std::optional<std::size_t> FindPortForAddress(std::span<const unsigned long> bases,
                                              std::uint16_t address) {
  for (std::size_t k = 0; k < bases.size(); ++k) {
    const unsigned long base = bases[k];
    // The order matters: base <= address keeps the unsigned subtraction from wrapping. Base 0x378
    // matches 0x378 to 0x37F; if ranges overlap, the first port wins.
    if (base != 0 && base <= address && address - base < kPortRegisterCount) return k;
  }
  return std::nullopt;
}

ParallelPortSet::ParallelPortSet(std::vector<std::unique_ptr<LinePort>> ports)
    : ports_(std::move(ports)) {
  // bases_ runs parallel to ports_, so an index found in one is used in the other. The pointers
  // must not be null.
  bases_.reserve(ports_.size());
  for (const auto& port : ports_) bases_.push_back(port->BaseAddress());
}

LinePort* ParallelPortSet::PortAt(std::uint16_t address, std::uint16_t& offset) const {
  const std::optional<std::size_t> index = FindPortForAddress(bases_, address);
  if (!index) return nullptr;
  offset = std::uint16_t(address - bases_[*index]);
  return ports_[*index].get();
}

bool ParallelPortSet::Holds(std::uint16_t address) const {
  return FindPortForAddress(bases_, address).has_value();
}

std::string ParallelPortSet::NameAt(std::uint16_t address) const {
  const std::optional<std::size_t> index = FindPortForAddress(bases_, address);
  return index ? ports_[*index]->Name() : std::string();
}

bool ParallelPortSet::WriteByte(std::uint16_t address, std::uint8_t value) {
  std::uint16_t offset = 0;
  LinePort* port = PortAt(address, offset);
  if (!port) return false;
  switch (offset) {
    case kDataOffset:
      port->WriteData(value);
      return true;
    case kControlOffset:
      port->WriteControl(ControlLinesFromRegister(value));
      return true;
    case kEppDataOffset:
      return port->WriteEppData(value);
    default:
      // The status register is read-only and the other registers are not reached this way.
      return false;
  }
}

bool ParallelPortSet::ReadByte(std::uint16_t address, std::uint8_t& value) {
  std::uint16_t offset = 0;
  LinePort* port = PortAt(address, offset);
  if (!port) return false;
  int lines = -1;
  switch (offset) {
    case kDataOffset:
      lines = port->ReadData();
      // Errors are tested while the result is still an int; narrowed first, -1 would pass as 0xFF.
      // On failure value stays untouched.
      if (lines < 0) return false;
      value = std::uint8_t(lines);
      return true;
    case kStatusOffset:
      lines = port->ReadStatus();
      if (lines < 0) return false;
      value = StatusRegisterFromLines(std::uint8_t(lines));
      return true;
    case kControlOffset:
      lines = port->ReadControl();
      if (lines < 0) return false;
      value = ControlRegisterFromLines(std::uint8_t(lines));
      return true;
    default:
      return false;
  }
}

}  // namespace vmb
