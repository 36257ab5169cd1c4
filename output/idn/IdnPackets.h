#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "output/DacSettings.h"
#include "output/FrameOutput.h"

// The IDN datagrams as they go over the wire: IDN-Hello (scan, service map, ping) and
// IDN-Stream (channel messages with their configuration and frame samples). Every field is
// big-endian and written or read byte by byte.
namespace vmb::idn {

inline constexpr std::uint16_t kPort = 7255;
inline constexpr std::size_t kMaxDatagram = 1454;
inline constexpr std::size_t kPacketHeaderSize = 4;

enum Command : std::uint8_t {
  kPingRequest = 0x08,
  kPingResponse = 0x09,
  kScanRequest = 0x10,
  kScanResponse = 0x11,
  kServiceMapRequest = 0x12,
  kServiceMapResponse = 0x13,
  kChannelMessage = 0x40,
  kChannelMessageAcknowledged = 0x41,
  kChannelClose = 0x44,
  kAcknowledgement = 0x47,
};

// The status byte of a scan response.
enum UnitStatus : std::uint8_t {
  kMalfunction = 0x80,
  kOffline = 0x40,
  kExcluded = 0x20,
  kOccupied = 0x10,
  kRealtime = 0x01,
};

inline constexpr std::uint8_t kLaserProjectorService = 0x80;

// The chunk types of a channel message's content ID.
enum ChunkType : std::uint8_t {
  kVoidChunk = 0x00,
  kFrameChunk = 0x02,
  kFirstFragmentChunk = 0x03,
  kSequelFragmentChunk = 0xC0,
};

inline constexpr std::uint16_t kContentIsChannelMessage = 0x8000;
// Set when a configuration follows the channel message, and on the last sequel fragment.
inline constexpr std::uint16_t kConfigurationOrLastFragment = 0x4000;

// The flags of a channel configuration.
inline constexpr std::uint8_t kRoutingFlag = 0x01;
inline constexpr std::uint8_t kCloseFlag = 0x02;
inline constexpr std::uint8_t kDiscreteGraphicMode = 0x02;

// X and Y of 16 bits, then red 638 nm, green 532 nm, blue 460 nm and intensity of 8 bits.
inline constexpr std::array<std::uint16_t, 8> kXyrgbiDescriptors = {0x4200, 0x4010, 0x4210, 0x4010,
                                                                    0x527E, 0x5214, 0x51CC, 0x5C10};

inline constexpr std::size_t kChannelMessageSize = 8;
inline constexpr std::size_t kConfigurationSize = 4 + 2 * kXyrgbiDescriptors.size();
inline constexpr std::size_t kSampleChunkHeaderSize = 4;
inline constexpr std::size_t kSampleSize = 8;
inline constexpr std::uint32_t kMaxDuration = 0xFFFFFF;  // microseconds, in 24 bits

struct PacketHeader {
  std::uint8_t command = 0;
  std::uint8_t flags = 0;  // the low 4 bits are the client group
  std::uint16_t sequence = 0;
};

void PutPacketHeader(std::uint8_t* at, const PacketHeader& header);
// The header at the start of `datagram`, or nothing when it is shorter than a header.
std::optional<PacketHeader> ReadPacketHeader(std::span<const std::uint8_t> datagram);

// A request that is only its header: scan, service map, the close of a channel.
std::array<std::uint8_t, kPacketHeaderSize> HeaderOnly(Command command, std::uint16_t sequence);
// A ping request carrying `payload`, which the answer repeats.
std::array<std::uint8_t, 8> PingRequest(std::uint16_t sequence, std::uint32_t payload);
// The payload of a ping response of 4 payload bytes, or nothing for any other datagram.
std::optional<std::uint32_t> PingResponsePayload(std::span<const std::uint8_t> datagram);

// A scan response (0x11): who answered and in which state.
struct ScanReply {
  std::uint8_t protocolVersion = 0;
  std::uint8_t status = 0;           // UnitStatus bits
  std::vector<std::uint8_t> unitId;  // the ID bytes after the length byte
  std::string hostName;
};
// The scan response in `datagram`, or nothing when it is none or its fields do not fit.
std::optional<ScanReply> DecodeScanResponse(std::span<const std::uint8_t> datagram);

struct ServiceEntry {
  std::uint8_t serviceId = 0;
  std::uint8_t serviceType = 0;
  std::uint8_t flags = 0;
  std::uint8_t relayNumber = 0;
  std::string name;
};
// The services of a service-map response (0x13), the relays skipped, or nothing when the
// datagram is none or its entries do not fit.
std::optional<std::vector<ServiceEntry>> DecodeServiceMapResponse(
    std::span<const std::uint8_t> datagram);

// One sample as it goes out: the 16-bit position and the four colour bytes.
struct Sample {
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::uint8_t red = 0, green = 0, blue = 0, intensity = 0;
  bool operator==(const Sample&) const = default;
};

// The axis options that every point goes through; each is set when its DacSettings byte is not 0.
struct Axes {
  bool invertX = false;
  bool invertY = false;
  bool swapXY = false;
  static Axes Of(const DacSettings& dac) {
    return {dac.InvertX != 0, dac.InvertY != 0, dac.SwapXY != 0};
  }
};

// What `point` becomes: inverted, then swapped; lit in its colour at full intensity, or all dark.
Sample SampleOf(const OutputPoint& point, const Axes& axes);
void PutSample(std::uint8_t* at, const Sample& sample);

// Datagrams laid one after another in one reused buffer.
class Datagrams {
 public:
  void Clear();
  // Room for a datagram of `size` bytes at the end.
  std::uint8_t* Add(std::size_t size);
  std::size_t Count() const { return ends_.size(); }
  std::span<const std::uint8_t> operator[](std::size_t i) const;
  std::size_t TotalBytes() const { return bytes_.size(); }

 private:
  std::vector<std::uint8_t> bytes_;
  std::vector<std::size_t> ends_;
};

// A packet sequence number, one more for every datagram sent.
struct Sequence {
  std::uint16_t next = 0;
  std::uint16_t Take() { return next++; }
};

// One frame as channel messages: the configuration with its first message, the routing flag
// on it when the message opens the channel.
struct FrameMessage {
  std::uint8_t channel = 0;  // 6 bits
  std::uint8_t serviceId = 0;
  bool opensChannel = false;
  std::uint32_t timestamp = 0;  // microseconds
  std::uint32_t duration = 0;   // microseconds, 24 bits
  std::span<const OutputPoint> points;
  Axes axes;
};

// Samples in a frame's one datagram, or in its first fragment, and in each sequel fragment.
inline constexpr std::size_t kSamplesInFirst =
    (kMaxDatagram - kPacketHeaderSize - kChannelMessageSize - kConfigurationSize -
     kSampleChunkHeaderSize) /
    kSampleSize;
inline constexpr std::size_t kSamplesInSequel =
    (kMaxDatagram - kPacketHeaderSize - kChannelMessageSize) / kSampleSize;

// Appends the datagrams of `frame` to `out`: one, or a first fragment and its sequels. A frame of
// one point goes as that point twice, since receivers take no frame of fewer than 2 samples.
void EncodeFrame(const FrameMessage& frame, Sequence& sequence, Datagrams& out);

// A channel message with no content, that keeps the receiver's link while a frame is held.
std::array<std::uint8_t, kPacketHeaderSize + kChannelMessageSize> VoidMessage(
    std::uint8_t channel, std::uint32_t timestamp, std::uint16_t sequence);

// The close of a channel: a configuration with the close flag, then the close command with a
// channel message of no content.
void EncodeClose(std::uint8_t channel, std::uint8_t serviceId, std::uint32_t timestamp,
                 Sequence& sequence, Datagrams& out);

}  // namespace vmb::idn
