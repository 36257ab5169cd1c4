#include "output/VirtualDac.h"

namespace vmb {

VirtualDac::VirtualDac() : registers_(std::size_t{1} << 16, kNeverWritten) {}

bool VirtualDac::WriteByte(std::uint16_t address, std::uint8_t value) {
  registers_[address] = value;
  return true;
}

bool VirtualDac::ReadByte(std::uint16_t address, std::uint8_t& value) {
  const std::uint16_t held = registers_[address];
  value = held == kNeverWritten ? kReadyStatus : std::uint8_t(held);
  return true;
}

std::optional<std::uint8_t> VirtualDac::LastWritten(std::uint16_t address) const {
  const std::uint16_t held = registers_[address];
  if (held == kNeverWritten) return std::nullopt;
  return std::uint8_t(held);
}

}  // namespace vmb
