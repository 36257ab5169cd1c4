#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/Clock.h"
#include "output/DacSettings.h"
#include "output/PortIo.h"
#include "output/Registers.h"

namespace vmb {

// A point as a projector on the virtual DAC draws it: the two channels (128 the centre),
// whether the beam is on, and its colour as the red, green and blue bits of a TTL byte (2, 4,
// 8); a board without colour lines lights all three.
struct LaserPoint {
  std::uint8_t x = 0;
  std::uint8_t y = 0;
  bool lit = false;
  std::uint8_t colour = 0;
  bool operator==(const LaserPoint&) const = default;
};

// The DAC the program talks to when no real parallel port serves an address. Every register
// keeps the last byte written to it; a register never written reads as 0x80, so a status read
// carries the ready bit (bit 7).
//
// Once it follows the program's DAC settings it is also that DAC: it decodes the byte stream of
// the configured type at the configured base into laser points — the Norm DAC 08 takes the data
// byte as X on the rise of control bit 2 and as Y on the rise of bit 3, dark while bit 0 is set;
// the DAC0832 takes X, Y and Z on the rises of bits 1, 2 and 3, lit while Z bit 0 is set; the
// PWM controller takes packets of three bytes in blocks of 150, the 150th of each block its scan
// rate, 5, 5, 5 a filler — and, as a PWM controller, it is ready for the next packet only once
// the last one has had its time at the scan rate it was last given.
class VirtualDac : public PortIo {
 public:
  static constexpr std::uint8_t kReadyStatus = kReadyBit;
  // The most points kept for the laser view; older ones give way.
  static constexpr std::size_t kKeptPoints = 1 << 16;

  VirtualDac();

  bool WriteByte(std::uint16_t address, std::uint8_t value) override;
  bool ReadByte(std::uint16_t address, std::uint8_t& value) override;

  // The last byte written at `address`, or nothing when none was.
  std::optional<std::uint8_t> LastWritten(std::uint16_t address) const;

  // Decodes from now on what `settings` (which outlives this) configure.
  void Follow(const DacSettings& settings, MonotonicSeconds clock = SteadySeconds);

  // The points decoded since the last call, oldest first.
  std::vector<LaserPoint> TakePoints();
  // The PWM controller's scan rate, 0 before the first scan-rate packet.
  std::uint8_t ScanRate() const { return scanRate_; }

  // The PWM controller's packets a second at a scan rate: 16,000,000 / ((rate + 2) x 256).
  static double PacketsPerSecond(std::uint8_t scanRate);

 private:
  void Decode(std::uint16_t offset, std::uint8_t value);
  void DecodeControl(std::uint8_t value);
  void DecodePacketByte(std::uint8_t value);
  void Keep(const LaserPoint& point);

  // One slot per I/O address, so that a write costs no search and no allocation.
  static constexpr std::uint16_t kNeverWritten = 0x100;
  std::vector<std::uint16_t> registers_;

  const DacSettings* settings_ = nullptr;
  MonotonicSeconds clock_;
  std::uint8_t data_ = 0;     // the last byte on the data register
  std::uint8_t control_ = 0;  // the control register's last value
  LaserPoint taking_;         // the point whose bytes are being taken
  std::uint8_t packet_[3] = {};
  int packetBytes_ = 0;
  int packetInBlock_ = 0;  // packets of the current block so far
  std::uint8_t scanRate_ = 0;
  double readyAt_ = 0;  // when the PWM controller takes its next packet

  std::vector<LaserPoint> kept_;  // a ring of kKeptPoints
  std::size_t first_ = 0, count_ = 0;
};

}  // namespace vmb
