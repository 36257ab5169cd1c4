#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "output/FrameOutput.h"
#include "output/idn/IdnPackets.h"

// The Helios USB DAC's transfers as they go over the wire: frames of 7-byte points with a
// 5-byte trailer on the bulk endpoint, and two-byte control messages with their answers on the
// interrupt endpoints. Every field is written or read byte by byte; numbers are little-endian.
namespace vmb::helios {

inline constexpr std::uint16_t kVendorId = 0x1209;
inline constexpr std::uint16_t kProductId = 0xE500;
inline constexpr int kInterface = 0;
inline constexpr int kAlternateSetting = 1;
inline constexpr std::uint8_t kFrameEndpoint = 0x02;       // bulk out
inline constexpr std::uint8_t kControlOutEndpoint = 0x06;  // interrupt out
inline constexpr std::uint8_t kControlInEndpoint = 0x83;   // interrupt in
inline constexpr std::size_t kControlSize = 32;            // the most a control transfer holds

inline constexpr std::size_t kPointSize = 7;
inline constexpr std::size_t kTrailerSize = 5;
inline constexpr std::size_t kMaxPoints = 4095;
inline constexpr std::int32_t kMinRate = 7;
inline constexpr std::int32_t kMaxRate = 65535;
inline constexpr std::size_t kMaxFrameSize = kMaxPoints * kPointSize + kTrailerSize;

// The trailer's flags. Both stay 0 in what the output sends: the DAC then starts a frame when the
// one before has been scanned, and shows it again until the next comes.
inline constexpr std::uint8_t kStartAtOnce = 0x01;
inline constexpr std::uint8_t kPlayOnce = 0x02;

// The control requests; an answer starts with its request's code plus 0x80.
enum Request : std::uint8_t {
  kStop = 0x01,
  kShutter = 0x02,
  kStatus = 0x03,
  kFirmwareVersion = 0x04,
  kName = 0x05,
};
inline constexpr std::uint8_t kAnswerBit = 0x80;
inline constexpr std::size_t kNameSize = 31;

// A control request: its code and one byte (the shutter's state; 0 for the others).
std::array<std::uint8_t, 2> ControlMessage(Request request, std::uint8_t value = 0);
// Whether the DAC is ready for a frame, from a status answer; nothing for any other answer.
std::optional<bool> DecodeStatus(std::span<const std::uint8_t> answer);
std::optional<std::uint32_t> DecodeFirmwareVersion(std::span<const std::uint8_t> answer);
// The name, up to its first zero byte; nothing for any other answer.
std::optional<std::string> DecodeName(std::span<const std::uint8_t> answer);

// A point as the DAC takes it: 12-bit X and Y, then the colours and the intensity.
struct Point {
  std::uint16_t x = 0;
  std::uint16_t y = 0;
  std::uint8_t red = 0, green = 0, blue = 0, intensity = 0;
  bool operator==(const Point&) const = default;
};

// What `point` becomes: the axis options as for every output, then the top 12 bits of the
// coordinate moved to 0..65,535; lit in its colour at full intensity, or all dark.
Point PointOf(const OutputPoint& point, const idn::Axes& axes);
void PutPoint(std::uint8_t* at, const Point& point);
void PutTrailer(std::uint8_t* at, std::uint16_t rate, std::uint16_t count, std::uint8_t flags);

// One frame as the DAC is sent it: points first, first + step, ... of the show's frame.
struct Piece {
  std::size_t first = 0;
  std::size_t step = 1;
  std::size_t count = 0;
  std::uint16_t rate = 0;
  double Seconds() const { return double(count) / rate; }
};

// How a frame of `points` at `rate` (at least kMinRate) goes to the DAC: a rate above the DAC's
// highest plays every k-th point at 1/k of it; more points than a DAC frame holds are split into
// pieces of nearly equal size; a piece of a size the firmware cannot take goes without its last
// point, at a rate lowered to keep its time.
std::vector<Piece> PlanFrame(std::size_t points, std::int32_t rate);
// Whether the firmware fails to take a frame of `count` points: 7n + 5 bytes are then a whole
// number of 64-byte USB packets.
constexpr bool FirmwareCannotTake(std::size_t count) {
  return count >= 45 && (count - 45) % 64 == 0;
}

// The DAC frames of one show frame, laid one after another in a buffer that is reused.
class Frames {
 public:
  void Clear();
  std::size_t Count() const { return pieces_.size(); }
  std::span<const std::uint8_t> operator[](std::size_t i) const;
  const Piece& PieceAt(std::size_t i) const { return pieces_[i]; }
  std::size_t TotalBytes() const { return bytes_.size(); }
  // Appends the DAC frames of `points` at `rate` (at least kMinRate), planned by PlanFrame.
  void Encode(std::span<const OutputPoint> points, std::int32_t rate, const idn::Axes& axes);

 private:
  std::vector<std::uint8_t> bytes_;
  std::vector<std::size_t> ends_;
  std::vector<Piece> pieces_;
};

// The time-out of a transfer of `size` bytes: a frame of 4,095 points takes about 0.9 s.
constexpr unsigned TransferTimeoutMs(std::size_t size) {
  return unsigned(8 + size / 32);
}

}  // namespace vmb::helios
