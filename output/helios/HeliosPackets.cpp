/*
 * Builds and reads the Helios DAC's USB transfers without doing any I/O. Frames::Encode asks
 * PlanFrame how to thin and split a show frame, then writes each piece as packed points and a
 * trailer into one shared buffer. The answer decoders first check through Answers that the bytes
 * belong to their request.
 */
#include "output/helios/HeliosPackets.h"

#include <cmath>

#include "base/ByteOrder.h"

namespace vmb::helios {
namespace {

// The answer's code when `answer` answers `request` and holds `size` bytes or more.
bool Answers(std::span<const std::uint8_t> answer, Request request, std::size_t size) {
  // The size is tested first so that an empty answer is not read; callers ask for 2 bytes or more.
  // A status answer starts with 0x03 | 0x80 = 0x83.
  return answer.size() >= size && answer[0] == (request | kAnswerBit);
}

// The top 12 bits of a signed 16-bit coordinate moved to 0..65,535.
std::uint16_t TwelveBits(std::int16_t coordinate) {
  // -32,768 becomes 0, 0 becomes 2,048 and 32,767 becomes 4,095.
  return std::uint16_t((coordinate + 32768) >> 4);
}

}  // namespace

std::array<std::uint8_t, 2> ControlMessage(Request request, std::uint8_t value) {
  return {request, value};
}

std::optional<bool> DecodeStatus(std::span<const std::uint8_t> answer) {
  if (!Answers(answer, kStatus, 2)) return std::nullopt;
  return answer[1] != 0;
}

std::optional<std::uint32_t> DecodeFirmwareVersion(std::span<const std::uint8_t> answer) {
  if (!Answers(answer, kFirmwareVersion, 5)) return std::nullopt;
  return GetLittleEndian32(answer.data() + 1);
}

std::optional<std::string> DecodeName(std::span<const std::uint8_t> answer) {
  if (!Answers(answer, kName, 2)) return std::nullopt;
  std::string name;
  // Starts at 1 to skip the answer's code; a zero right after it gives an empty name.
  for (std::size_t i = 1; i < answer.size() && i <= kNameSize && answer[i] != 0; ++i)
    name += char(answer[i]);
  return name;
}

Point PointOf(const OutputPoint& point, const idn::Axes& axes) {
  const idn::Sample sample = idn::SampleOf(point, axes);
  return {TwelveBits(sample.x), TwelveBits(sample.y), sample.red,
          sample.green,         sample.blue,          sample.intensity};
}

// Both coordinates must fit 12 bits, or Y would spill into X's bits. X 0xABC and Y 0x123 become AB
// C1 23.
void PutPoint(std::uint8_t* at, const Point& point) {
  at[0] = std::uint8_t(point.x >> 4);                            // X's high 8 bits
  at[1] = std::uint8_t((point.x & 0x0F) << 4 | (point.y >> 8));  // X's low 4, Y's high 4
  at[2] = std::uint8_t(point.y & 0xFF);                          // Y's low 8 bits
  at[3] = point.red;
  at[4] = point.green;
  at[5] = point.blue;
  at[6] = point.intensity;
}

void PutTrailer(std::uint8_t* at, std::uint16_t rate, std::uint16_t count, std::uint8_t flags) {
  PutLittleEndian16(at, rate);
  PutLittleEndian16(at + 2, count);
  at[4] = flags;
}

std::vector<Piece> PlanFrame(std::size_t points, std::int32_t rate) {
  std::vector<Piece> pieces;
  if (points == 0) return pieces;
  // Rounds up: 65,535 gives step 1, 65,536 gives 2. The 64-bit sum cannot overflow for high rates.
  const auto step = std::size_t((std::int64_t(rate) + kMaxRate - 1) / kMaxRate);
  const auto stepRate = std::int32_t(std::nearbyint(double(rate) / double(step)));
  // Rounds up because point 0 is kept: 5 points at step 2 keep 0, 2 and 4.
  const std::size_t kept = (points + step - 1) / step;
  // 4,097 kept points make two pieces, of 2,049 and 2,048.
  const std::size_t count = (kept + kMaxPoints - 1) / kMaxPoints;
  // The first `longer` pieces hold one point more than the others.
  const std::size_t shorter = kept / count, longer = kept % count;
  std::size_t first = 0;
  for (std::size_t i = 0; i < count; ++i) {
    Piece piece{first * step, step, shorter + (i < longer ? 1 : 0), std::uint16_t(stepRate)};
    // Advances by the full count, before a point may be dropped, so the next piece starts where it
    // was planned.
    first += piece.count;
    // 45 points at 30,000 become 44 at 29,333, still about 1.5 ms. The rate must be worked out
    // before the count drops.
    if (FirmwareCannotTake(piece.count)) {
      piece.rate = std::uint16_t(
          std::nearbyint(double(stepRate) * double(piece.count - 1) / double(piece.count)));
      --piece.count;
    }
    pieces.push_back(piece);
  }
  return pieces;
}

void Frames::Clear() {
  bytes_.clear();
  ends_.clear();
  pieces_.clear();
}

// `i` must be below Count(). The span holds only until the next Encode or Clear.
std::span<const std::uint8_t> Frames::operator[](std::size_t i) const {
  const std::size_t start = i == 0 ? 0 : ends_[i - 1];
  return std::span<const std::uint8_t>(bytes_).subspan(start, ends_[i] - start);
}

void Frames::Encode(std::span<const OutputPoint> points, std::int32_t rate, const idn::Axes& axes) {
  for (const Piece& piece : PlanFrame(points.size(), rate)) {
    const std::size_t start = bytes_.size();
    bytes_.resize(start + piece.count * kPointSize + kTrailerSize);
    std::uint8_t* at = bytes_.data() + start;
    for (std::size_t i = 0; i < piece.count; ++i, at += kPointSize)
      PutPoint(at, PointOf(points[piece.first + i * piece.step], axes));
    // The loop has left `at` just past the last point, where the trailer belongs.
    PutTrailer(at, piece.rate, std::uint16_t(piece.count), 0);
    ends_.push_back(bytes_.size());
    pieces_.push_back(piece);
  }
}

}  // namespace vmb::helios
