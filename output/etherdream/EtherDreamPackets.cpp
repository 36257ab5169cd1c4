/*
 * Translates between the Ether Dream's raw bytes and the structs and commands the rest of the
 * program uses. The decoders check the length before reading and judge no field's value; responses
 * and broadcasts both end in a status, so both hand their tail to DecodeStatus. For output,
 * AddDataCommand makes room for a batch, PointOf converts each point and PutPoint writes it into
 * that room. The functions share no state.
 */
#include "output/etherdream/EtherDreamPackets.h"

#include "base/ByteOrder.h"

namespace vmb::etherdream {
namespace {

// An 8-bit level on the 16-bit scale: 0 stays 0, 255 becomes 65,535.
constexpr std::uint16_t Widened(std::uint8_t level) {
  // 257 is 0x0101, so the level fills both bytes: 0x80 becomes 0x8080.
  return std::uint16_t(level * 257);
}

}  // namespace

std::optional<DacStatus> DecodeStatus(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kStatusSize) return std::nullopt;
  const std::uint8_t* at = bytes.data();
  DacStatus status;
  status.protocol = at[0];
  status.lightEngineState = at[1];
  status.playbackState = at[2];
  status.source = at[3];
  status.lightEngineFlags = GetLittleEndian16(at + 4);
  status.playbackFlags = GetLittleEndian16(at + 6);
  status.sourceFlags = GetLittleEndian16(at + 8);
  status.bufferFullness = GetLittleEndian16(at + 10);
  status.pointRate = GetLittleEndian32(at + 12);
  status.pointCount = GetLittleEndian32(at + 16);
  return status;
}

std::optional<Response> DecodeResponse(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kResponseSize) return std::nullopt;
  // The check above leaves at least 20 bytes after the first two, so the status is there to
  // dereference.
  return Response{bytes[0], bytes[1], *DecodeStatus(bytes.subspan(2))};
}

std::optional<Broadcast> DecodeBroadcast(std::span<const std::uint8_t> datagram) {
  // The size must match exactly, as a datagram is one whole message; the stream decoders accept
  // extra bytes after theirs.
  if (datagram.size() != kBroadcastSize) return std::nullopt;
  const std::uint8_t* at = datagram.data();
  Broadcast broadcast;
  for (std::size_t i = 0; i < broadcast.mac.size(); ++i) broadcast.mac[i] = at[i];
  broadcast.hardwareRevision = GetLittleEndian16(at + 6);
  broadcast.softwareRevision = GetLittleEndian16(at + 8);
  broadcast.bufferCapacity = GetLittleEndian16(at + 10);
  broadcast.maxPointRate = GetLittleEndian32(at + 12);
  broadcast.status = *DecodeStatus(datagram.subspan(16));
  return broadcast;
}

std::optional<std::string> DecodeVersion(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kVersionSize) return std::nullopt;
  std::string text;
  // The text may fill all 32 bytes with no zero at its end, so the size bounds the loop too.
  for (std::size_t i = 0; i < kVersionSize && bytes[i] != 0; ++i) text += char(bytes[i]);
  // Text made only of blanks ends up empty, which still counts as an answer.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r'))
    text.pop_back();
  return text;
}

std::array<std::uint8_t, 1> SimpleCommand(Command command) {
  return {command};
}

std::array<std::uint8_t, 7> BeginCommand(std::uint16_t lowWater, std::uint32_t pointRate) {
  // The braces set the command byte and zero the rest; the rate starts at 3, after the two bytes
  // of `lowWater`.
  std::array<std::uint8_t, 7> bytes{kBegin};
  PutLittleEndian16(bytes.data() + 1, lowWater);
  PutLittleEndian32(bytes.data() + 3, pointRate);
  return bytes;
}

std::array<std::uint8_t, 5> QueueRateCommand(std::uint32_t pointRate) {
  std::array<std::uint8_t, 5> bytes{kQueueRate};
  PutLittleEndian32(bytes.data() + 1, pointRate);
  return bytes;
}

Point PointOf(const OutputPoint& point, const idn::Axes& axes, std::uint16_t control) {
  const idn::Sample sample = idn::SampleOf(point, axes);
  Point out;
  out.control = control;
  out.x = sample.x;
  out.y = sample.y;
  out.red = Widened(sample.red);
  out.green = Widened(sample.green);
  out.blue = Widened(sample.blue);
  out.intensity = Widened(sample.intensity);
  return out;
}

void PutPoint(std::uint8_t* at, const Point& point) {
  PutLittleEndian16(at, point.control);
  // The cast keeps the two's complement bits: -1 goes out as 0xFFFF.
  PutLittleEndian16(at + 2, std::uint16_t(point.x));
  PutLittleEndian16(at + 4, std::uint16_t(point.y));
  PutLittleEndian16(at + 6, point.red);
  PutLittleEndian16(at + 8, point.green);
  PutLittleEndian16(at + 10, point.blue);
  PutLittleEndian16(at + 12, point.intensity);
  PutLittleEndian16(at + 14, point.user1);
  PutLittleEndian16(at + 16, point.user2);
}

std::uint8_t* AddDataCommand(std::vector<std::uint8_t>& out, std::uint16_t count) {
  const std::size_t start = out.size();
  // Growing may move the buffer, so pointers from an earlier call must no longer be used. Two
  // points add 3 + 2 * 18 = 39 bytes.
  out.resize(start + kDataHeaderSize + std::size_t(count) * kPointSize);
  std::uint8_t* at = out.data() + start;
  at[0] = kData;
  PutLittleEndian16(at + 1, count);
  // With a `count` of 0 this is the end of the buffer, and nothing may be written there.
  return at + kDataHeaderSize;
}

}  // namespace vmb::etherdream
