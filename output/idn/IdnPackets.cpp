/*
 * Builds the outgoing datagrams and decodes the scan, service-map and ping answers that come back.
 * `EncodeFrame` and `EncodeClose` work out a datagram's full size first, reserve it with
 * `Datagrams::Add`, then write it front to back, where the helpers for the parts of a channel
 * message return the byte after what they wrote. The Put helpers check no bounds, so those size
 * sums must match what the helpers write. The decoders start with `ReadPacketHeader` and return
 * nothing unless the command and the lengths fit.
 */
#include "output/idn/IdnPackets.h"

#include <algorithm>
#include <utility>

#include "base/ByteOrder.h"

namespace vmb::idn {
namespace {

// The high half goes first: 0x12345678 is written as the bytes 12 34 56 78.
void PutBigEndian32(std::uint8_t* at, std::uint32_t value) {
  PutBigEndian16(at, std::uint16_t(value >> 16));
  PutBigEndian16(at + 2, std::uint16_t(value & 0xFFFF));
}

std::uint32_t GetBigEndian32(const std::uint8_t* at) {
  // The upper half is widened before the shift, which keeps the arithmetic unsigned and 32 bits
  // wide.
  return std::uint32_t(GetBigEndian16(at)) << 16 | GetBigEndian16(at + 2);
}

// A text field of `size` bytes, ending at its first zero byte.
std::string TextField(const std::uint8_t* at, std::size_t size) {
  std::string text;
  // The size is tested before the byte, so a text that fills its field without a zero byte ends
  // with the field and nothing beyond it is read.
  for (std::size_t i = 0; i < size && at[i] != 0; ++i) text += char(at[i]);
  return text;
}

// The mask holds the channel in bits 8 to 13, clear of the two flags above it. A whole frame with
// its configuration on channel 1 gives 0x8000 | 0x0100 | 0x4000 | 0x02 = 0xC102.
std::uint16_t ContentId(std::uint8_t channel, std::uint8_t chunkType, bool configurationOrLast) {
  return std::uint16_t(kContentIsChannelMessage | (channel & 0x3F) << 8 |
                       (configurationOrLast ? kConfigurationOrLastFragment : 0) | chunkType);
}

// Fills in a datagram's size, now that its content is written, and returns the byte after the
// channel message.
std::uint8_t* PutChannelMessage(std::uint8_t* at, std::size_t datagramSize, std::uint16_t contentId,
                                std::uint32_t timestamp) {
  // The total counts the channel message and all that follows it, but not the packet header: a
  // datagram of 1452 bytes states 1448.
  PutBigEndian16(at, std::uint16_t(datagramSize - kPacketHeaderSize));  // total size
  PutBigEndian16(at + 2, contentId);
  PutBigEndian32(at + 4, timestamp);
  return at + kChannelMessageSize;
}

std::uint8_t* PutConfiguration(std::uint8_t* at, std::uint8_t flags, std::uint8_t serviceId) {
  // Eight descriptors make 4 words. With the 4 bytes written here the configuration takes 20
  // bytes, which must stay equal to `kConfigurationSize`.
  at[0] = std::uint8_t(kXyrgbiDescriptors.size() / 2);  // word count: two descriptors a word
  at[1] = flags;
  at[2] = serviceId;
  at[3] = kDiscreteGraphicMode;
  std::uint8_t* descriptor = at + 4;
  for (const std::uint16_t d : kXyrgbiDescriptors) {
    PutBigEndian16(descriptor, d);
    descriptor += 2;
  }
  return descriptor;
}

std::uint8_t* PutSampleChunkHeader(std::uint8_t* at, std::uint32_t duration) {
  // The flags are the top byte of the same 32 bits, so the mask keeps a duration above 24 bits
  // from spilling into them; its higher bits are dropped.
  PutBigEndian32(at, duration & kMaxDuration);  // flags 0: the frame is scanned until the next
  return at + kSampleChunkHeaderSize;
}

// Writes the samples of the points [first, first + count) of the frame's points; a one-point
// frame reads as that point twice.
std::uint8_t* PutSamples(std::uint8_t* at, const FrameMessage& frame, std::size_t first,
                         std::size_t count) {
  const std::size_t points = frame.points.size();
  for (std::size_t i = first; i < first + count; ++i) {
    // For a one-point frame the indices 0 and 1 both read point 0. Otherwise the index is used as
    // it is, so `first + count` must not exceed the number of points.
    PutSample(at, SampleOf(frame.points[points == 1 ? 0 : i], frame.axes));
    at += kSampleSize;
  }
  return at;
}

}  // namespace

void PutPacketHeader(std::uint8_t* at, const PacketHeader& header) {
  at[0] = header.command;
  at[1] = header.flags;
  PutBigEndian16(at + 2, header.sequence);
}

// A result means that at least 4 bytes are there, which the decoders rely on when they take the
// body with `subspan`. The command is not checked here; callers compare it themselves.
std::optional<PacketHeader> ReadPacketHeader(std::span<const std::uint8_t> datagram) {
  if (datagram.size() < kPacketHeaderSize) return std::nullopt;
  return PacketHeader{datagram[0], datagram[1], GetBigEndian16(datagram.data() + 2)};
}

std::array<std::uint8_t, kPacketHeaderSize> HeaderOnly(Command command, std::uint16_t sequence) {
  std::array<std::uint8_t, kPacketHeaderSize> bytes{};
  PutPacketHeader(bytes.data(), {command, 0, sequence});
  return bytes;
}

std::array<std::uint8_t, 8> PingRequest(std::uint16_t sequence, std::uint32_t payload) {
  std::array<std::uint8_t, 8> bytes{};
  PutPacketHeader(bytes.data(), {kPingRequest, 0, sequence});
  PutBigEndian32(bytes.data() + 4, payload);
  return bytes;
}

std::optional<std::uint32_t> PingResponsePayload(std::span<const std::uint8_t> datagram) {
  const std::optional<PacketHeader> header = ReadPacketHeader(datagram);
  // The size must be exactly 8 bytes, while the scan and service-map decoders accept longer
  // datagrams. The empty header is ruled out first, before its command is read.
  if (!header || header->command != kPingResponse || datagram.size() != kPacketHeaderSize + 4)
    return std::nullopt;
  return GetBigEndian32(datagram.data() + kPacketHeaderSize);
}

std::optional<ScanReply> DecodeScanResponse(std::span<const std::uint8_t> datagram) {
  constexpr std::size_t kUnitIdSize = 16, kHostNameSize = 20;
  // The body needs at least 4 + 16 + 20 = 40 bytes.
  constexpr std::size_t kBodySize = 4 + kUnitIdSize + kHostNameSize;
  const std::optional<PacketHeader> header = ReadPacketHeader(datagram);
  if (!header || header->command != kScanResponse) return std::nullopt;
  const std::span<const std::uint8_t> body = datagram.subspan(kPacketHeaderSize);
  // The struct size says how long the body is; a longer one carries fields we do not read.
  if (body.size() < kBodySize || body[0] < kBodySize || body[0] > body.size()) return std::nullopt;
  ScanReply reply;
  reply.protocolVersion = body[1];
  reply.status = body[2];
  // byte 3 is reserved
  const std::uint8_t* unitId = body.data() + 4;
  const std::size_t idLength = unitId[0];
  // The length byte is part of the 16-byte ID field, which leaves room for 15 ID bytes; a larger
  // length would run into the host name.
  if (idLength >= kUnitIdSize) return std::nullopt;
  reply.unitId.assign(unitId + 1, unitId + 1 + idLength);
  reply.hostName = TextField(unitId + kUnitIdSize, kHostNameSize);
  return reply;
}

std::optional<std::vector<ServiceEntry>> DecodeServiceMapResponse(
    std::span<const std::uint8_t> datagram) {
  constexpr std::size_t kEntrySize = 24, kNameSize = 20;
  const std::optional<PacketHeader> header = ReadPacketHeader(datagram);
  if (!header || header->command != kServiceMapResponse) return std::nullopt;
  const std::span<const std::uint8_t> body = datagram.subspan(kPacketHeaderSize);
  if (body.size() < 4) return std::nullopt;
  const std::size_t structSize = body[0];
  const std::size_t entrySize = body[1];
  const std::size_t relays = body[2];
  const std::size_t services = body[3];
  // The relays count here too, since their entries lie before the services. A 4-byte struct with
  // 24-byte entries, one relay and two services needs 4 + 3 * 24 = 76 bytes.
  if (structSize < 4 || entrySize < kEntrySize ||
      body.size() < structSize + (relays + services) * entrySize)
    return std::nullopt;
  std::vector<ServiceEntry> entries;
  // The stride is the entry size that the datagram states, so longer entries are stepped over
  // correctly and their extra bytes ignored. In the example above the first service starts at byte
  // 28.
  const std::uint8_t* entry = body.data() + structSize + relays * entrySize;
  for (std::size_t i = 0; i < services; ++i, entry += entrySize)
    entries.push_back({entry[0], entry[1], entry[2], entry[3], TextField(entry + 4, kNameSize)});
  return entries;
}

Sample SampleOf(const OutputPoint& point, const Axes& axes) {
  Sample sample;
  // Subtracting from -1 mirrors the whole 16-bit range onto itself: -32768 becomes 32767 and 0
  // becomes -1. A plain negation of -32768 would not fit.
  sample.x = axes.invertX ? std::int16_t(-1 - point.X) : point.X;
  sample.y = axes.invertY ? std::int16_t(-1 - point.Y) : point.Y;
  // Swapping last means that `invertX` acts on the point's own X, wherever it ends up: (100, 5)
  // with `invertX` and `swapXY` goes out as x = 5, y = -101.
  if (axes.swapXY) std::swap(sample.x, sample.y);
  // A blanked point keeps its position, and its colours and intensity stay at their initial 0.
  if (!point.Blanked) {
    sample.red = RedOf(point.Color);
    sample.green = GreenOf(point.Color);
    sample.blue = BlueOf(point.Color);
    sample.intensity = 255;
  }
  return sample;
}

void PutSample(std::uint8_t* at, const Sample& sample) {
  PutBigEndian16(at, std::uint16_t(sample.x));
  PutBigEndian16(at + 2, std::uint16_t(sample.y));
  at[4] = sample.red;
  at[5] = sample.green;
  at[6] = sample.blue;
  at[7] = sample.intensity;
}

// Clearing the vectors keeps their capacity, so later frames can be encoded without new
// allocations.
void Datagrams::Clear() {
  bytes_.clear();
  ends_.clear();
}

// The returned pointer holds only until the next `Add`, which may move the buffer; a datagram must
// be written completely before the next one is added.
std::uint8_t* Datagrams::Add(std::size_t size) {
  const std::size_t start = bytes_.size();
  bytes_.resize(start + size);
  ends_.push_back(bytes_.size());
  return bytes_.data() + start;
}

std::span<const std::uint8_t> Datagrams::operator[](std::size_t i) const {
  // Only the ends are stored, as each datagram starts where the one before it ended: sizes 12 and
  // 20 give the ends 12 and 32, and datagram 1 is bytes 12 to 31. The index must be below
  // `Count()`.
  const std::size_t start = i == 0 ? 0 : ends_[i - 1];
  return std::span<const std::uint8_t>(bytes_).subspan(start, ends_[i] - start);
}

void EncodeFrame(const FrameMessage& frame, Sequence& sequence, Datagrams& out) {
  const std::size_t samples = frame.points.size() == 1 ? 2 : frame.points.size();
  const bool fragmented = samples > kSamplesInFirst;
  // The first datagram holds up to 177 samples and each sequel up to 180, so 400 points go out as
  // 177, 180 and 43.
  std::size_t sent = std::min(samples, kSamplesInFirst);
  {
    const std::size_t size = kPacketHeaderSize + kChannelMessageSize + kConfigurationSize +
                             kSampleChunkHeaderSize + sent * kSampleSize;
    std::uint8_t* at = out.Add(size);
    PutPacketHeader(at, {kChannelMessage, 0, sequence.Take()});
    at = PutChannelMessage(
        at + kPacketHeaderSize, size,
        ContentId(frame.channel, fragmented ? kFirstFragmentChunk : kFrameChunk, true),
        frame.timestamp);
    at = PutConfiguration(at, frame.opensChannel ? kRoutingFlag : 0, frame.serviceId);
    at = PutSampleChunkHeader(at, frame.duration);
    PutSamples(at, frame, 0, sent);
  }
  // Each sequel's timestamp is one microsecond above that of the fragment before it, and sequence
  // numbers are taken in the order in which the datagrams lie in `out`.
  for (std::uint32_t fragment = 1; sent < samples; ++fragment) {
    const std::size_t count = std::min(samples - sent, kSamplesInSequel);
    // A sequel has no configuration, so the shared content ID bit marks the end of the frame here:
    // 0x80C0 for a middle fragment on channel 0, 0xC0C0 for the last.
    const bool last = sent + count == samples;
    const std::size_t size = kPacketHeaderSize + kChannelMessageSize + count * kSampleSize;
    std::uint8_t* at = out.Add(size);
    PutPacketHeader(at, {kChannelMessage, 0, sequence.Take()});
    at = PutChannelMessage(at + kPacketHeaderSize, size,
                           ContentId(frame.channel, kSequelFragmentChunk, last),
                           frame.timestamp + fragment);
    PutSamples(at, frame, sent, count);
    sent += count;
  }
}

// This takes a plain sequence number instead of a `Sequence`, so the caller has to draw it from
// the channel's running count.
std::array<std::uint8_t, kPacketHeaderSize + kChannelMessageSize> VoidMessage(
    std::uint8_t channel, std::uint32_t timestamp, std::uint16_t sequence) {
  std::array<std::uint8_t, kPacketHeaderSize + kChannelMessageSize> bytes{};
  PutPacketHeader(bytes.data(), {kChannelMessage, 0, sequence});
  PutChannelMessage(bytes.data() + kPacketHeaderSize, bytes.size(),
                    ContentId(channel, kVoidChunk, false), timestamp);
  return bytes;
}

void EncodeClose(std::uint8_t channel, std::uint8_t serviceId, std::uint32_t timestamp,
                 Sequence& sequence, Datagrams& out) {
  // The 4 extra bytes are a configuration without descriptors, so `kConfigurationSize` does not
  // apply.
  const std::size_t size = kPacketHeaderSize + kChannelMessageSize + 4;
  std::uint8_t* at = out.Add(size);
  PutPacketHeader(at, {kChannelMessage, 0, sequence.Take()});
  at = PutChannelMessage(at + kPacketHeaderSize, size, ContentId(channel, kVoidChunk, true),
                         timestamp);
  at[0] = 0;  // word count: no descriptors
  at[1] = kCloseFlag;
  at[2] = serviceId;
  at[3] = 0;  // service mode: none
  // The close command carries a channel message of its own, with no content.
  at = out.Add(kPacketHeaderSize + kChannelMessageSize);
  // The closing command takes its own sequence number and leaves the configuration bit clear,
  // because nothing follows its channel message.
  PutPacketHeader(at, {kChannelClose, 0, sequence.Take()});
  PutChannelMessage(at + kPacketHeaderSize, kPacketHeaderSize + kChannelMessageSize,
                    ContentId(channel, kVoidChunk, false), timestamp);
}

}  // namespace vmb::idn
