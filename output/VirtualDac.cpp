/*
 * Plays the part of a DAC in memory: it stores every byte written and, once Follow has named the
 * settings, turns writes to the base address's registers into laser points as the chosen DAC type
 * would take them. Data bytes, strobe levels and part-filled packets carry over between writes, so
 * the order of writes decides the points. These collect in a ring until TakePoints empties it.
 */
#include "output/VirtualDac.h"

#include "output/Registers.h"

namespace vmb {
namespace {

// A bit of the control register goes from 0 to 1.
bool Rises(std::uint8_t before, std::uint8_t after, std::uint8_t bit) {
  return (before & bit) == 0 && (after & bit) != 0;
}

constexpr std::uint8_t kAllColours = 2 | 4 | 8;

}  // namespace

VirtualDac::VirtualDac() : registers_(std::size_t{1} << 16, kNeverWritten) {}

double VirtualDac::PacketsPerSecond(std::uint8_t scanRate) {
  return PwmPacketsPerSecond(scanRate);
}

void VirtualDac::Follow(const DacSettings& settings, MonotonicSeconds clock) {
  // Kept by address and read at each write, so the settings must outlive their use here, and a
  // changed base address or DAC type applies from the next write.
  settings_ = &settings;
  clock_ = std::move(clock);
  kept_.assign(kKeptPoints, LaserPoint{});
  first_ = count_ = 0;
}

// Every write runs the decoding, so its steps are inlined into it; the laser view and the
// calibration on the virtual DAC pay for it on every byte.
bool VirtualDac::WriteByte(std::uint16_t address, std::uint8_t value) {
  registers_[address] = value;
  if (settings_ != nullptr) {
    const auto base = std::uint16_t(settings_->BaseAddress);
    // The first test stops wrap-around: with base 65535, address 0 would otherwise come out as
    // offset 1.
    if (address >= base && std::uint16_t(address - base) < kPortRegisterCount)
      Decode(std::uint16_t(address - base), value);
  }
  return true;
}

bool VirtualDac::ReadByte(std::uint16_t address, std::uint8_t& value) {
  const std::uint16_t held = registers_[address];
  value = held == kNeverWritten ? kReadyStatus : std::uint8_t(held);
  // The PWM controller's status comes from the clock, whatever was written there.
  if (settings_ != nullptr && settings_->DacType == LaserControllerPwm &&
      address == StatusRegister(std::uint16_t(settings_->BaseAddress)))
    value = clock_() >= readyAt_ ? kReadyBit : 0;
  return true;
}

std::optional<std::uint8_t> VirtualDac::LastWritten(std::uint16_t address) const {
  const std::uint16_t held = registers_[address];
  if (held == kNeverWritten) return std::nullopt;
  return std::uint8_t(held);
}

[[gnu::always_inline]] inline void VirtualDac::Decode(std::uint16_t offset, std::uint8_t value) {
  switch (offset) {
    case kDataOffset:
      data_ = value;
      break;
    case kControlOffset:
      DecodeControl(value);
      break;
    case kEppDataOffset:
      if (settings_->DacType == LaserControllerPwm) DecodePacketByte(value);
      break;
  }
}

[[gnu::always_inline]] inline void VirtualDac::DecodeControl(std::uint8_t value) {
  const std::uint8_t before = control_;
  control_ = value;
  if (settings_->DacType == NormDac08) {
    // Data is taken only as a strobe rises, so the data byte has to be written first, and the
    // strobe lowered before it can take another.
    if (Rises(before, value, kNormDac08TakeX)) taking_.x = data_;
    if (Rises(before, value, kNormDac08TakeY)) {
      taking_.y = data_;
      Keep({taking_.x, taking_.y, (value & kControlBlank) == 0, kAllColours});
    }
  } else if (settings_->DacType == Dac0832) {
    if (Rises(before, value, kDac0832TakeX)) taking_.x = data_;
    if (Rises(before, value, kDac0832TakeY)) taking_.y = data_;
    if (Rises(before, value, kDac0832TakeZ))
      Keep({taking_.x, taking_.y, (data_ & 1) != 0, std::uint8_t(data_ & kAllColours)});
  }
}

// The 150th packet of each block carries the scan rate in its first byte and no point; elsewhere
// three fives keep no point but still count. Rate 48 gives 16,000,000 / (50 * 256) = 1,250 packets
// a second, so the next is taken 0.0008 s later.
void VirtualDac::DecodePacketByte(std::uint8_t value) {
  packet_[packetBytes_++] = value;
  if (packetBytes_ < 3) return;
  packetBytes_ = 0;
  if (++packetInBlock_ == 150) {
    packetInBlock_ = 0;
    scanRate_ = packet_[0];
  } else if (!(packet_[0] == 5 && packet_[1] == 5 && packet_[2] == 5)) {
    Keep({packet_[0], packet_[1], (packet_[2] & 1) != 0, std::uint8_t(packet_[2] & kAllColours)});
  }
  // Until a scan rate has been given the controller takes packets at once.
  if (scanRate_ != 0) readyAt_ = clock_() + 1.0 / PacketsPerSecond(scanRate_);
}

[[gnu::always_inline]] inline void VirtualDac::Keep(const LaserPoint& point) {
  // When the ring is full this slot is the oldest point's, and first_ then moves on to the next
  // oldest.
  kept_[(first_ + count_) % kKeptPoints] = point;
  if (count_ < kKeptPoints)
    ++count_;
  else
    first_ = (first_ + 1) % kKeptPoints;
}

std::vector<LaserPoint> VirtualDac::TakePoints() {
  std::vector<LaserPoint> points;
  points.reserve(count_);
  for (std::size_t k = 0; k < count_; ++k) points.push_back(kept_[(first_ + k) % kKeptPoints]);
  first_ = count_ = 0;
  return points;
}

}  // namespace vmb
