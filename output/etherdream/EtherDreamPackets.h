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

// The Ether Dream's messages as they go over the wire: the status broadcast on UDP, and the
// commands and their responses on TCP. Every field is little-endian and written or read byte by
// byte.
namespace vmb::etherdream {

inline constexpr std::uint16_t kCommandPort = 7765;
inline constexpr std::uint16_t kBroadcastPort = 7654;
// The points a DAC's buffer holds unless its broadcast says otherwise.
inline constexpr std::uint16_t kBufferCapacity = 1800;

inline constexpr std::size_t kStatusSize = 20;
inline constexpr std::size_t kResponseSize = 2 + kStatusSize;
inline constexpr std::size_t kBroadcastSize = 16 + kStatusSize;
inline constexpr std::size_t kPointSize = 18;
inline constexpr std::size_t kDataHeaderSize = 3;  // 'd' and the point count
inline constexpr std::size_t kVersionSize = 32;
// The most points one data command can carry: its count is 16 bits.
inline constexpr std::size_t kMostPointsPerData = 0xFFFF;

enum Command : std::uint8_t {
  kPrepare = 'p',
  kBegin = 'b',
  kQueueRate = 'q',
  kData = 'd',
  kStop = 's',
  kClearEmergencyStop = 'c',
  kPing = '?',
  kVersion = 'v',
  kEmergencyStop = 0x00,
  kEmergencyStopAlternative = 0xFF,
};

enum ResponseCode : std::uint8_t {
  kAcknowledged = 'a',
  kBufferFull = 'F',
  kInvalid = 'I',
  kStoppedInEmergency = '!',
};

enum LightEngineState : std::uint8_t {
  kLightEngineReady = 0,
  kLightEngineWarmUp = 1,
  kLightEngineCoolDown = 2,
  kLightEngineEmergencyStop = 3,
};

enum PlaybackState : std::uint8_t { kIdle = 0, kPrepared = 1, kPlaying = 2 };

// The control word's bit that makes the DAC take the next queued rate at this point.
inline constexpr std::uint16_t kTakeQueuedRate = 0x8000;

// The DAC's state, as every response and broadcast carries it.
struct DacStatus {
  std::uint8_t protocol = 0;
  std::uint8_t lightEngineState = kLightEngineReady;
  std::uint8_t playbackState = kIdle;
  std::uint8_t source = 0;
  std::uint16_t lightEngineFlags = 0;
  std::uint16_t playbackFlags = 0;
  std::uint16_t sourceFlags = 0;
  std::uint16_t bufferFullness = 0;
  std::uint32_t pointRate = 0;
  std::uint32_t pointCount = 0;
  bool operator==(const DacStatus&) const = default;
};

// What a DAC says of itself once a second on UDP.
struct Broadcast {
  std::array<std::uint8_t, 6> mac{};
  std::uint16_t hardwareRevision = 0;
  std::uint16_t softwareRevision = 0;
  std::uint16_t bufferCapacity = 0;
  std::uint32_t maxPointRate = 0;
  DacStatus status;
  bool operator==(const Broadcast&) const = default;
};

// The answer to one command.
struct Response {
  std::uint8_t code = 0;  // a ResponseCode
  std::uint8_t command = 0;
  DacStatus status;
  bool operator==(const Response&) const = default;
};

// The status at the start of `bytes`, or nothing when they are fewer than a status.
std::optional<DacStatus> DecodeStatus(std::span<const std::uint8_t> bytes);
// The response at the start of `bytes`, or nothing when they are fewer than a response.
std::optional<Response> DecodeResponse(std::span<const std::uint8_t> bytes);
// The broadcast in `datagram`, or nothing when it is no broadcast's size.
std::optional<Broadcast> DecodeBroadcast(std::span<const std::uint8_t> datagram);
// The version text answered to `v`: up to its first zero byte, blanks at its end dropped; nothing
// when `bytes` are fewer than 32.
std::optional<std::string> DecodeVersion(std::span<const std::uint8_t> bytes);

// The commands of one byte: prepare, stop, clear emergency stop, ping, version.
std::array<std::uint8_t, 1> SimpleCommand(Command command);
std::array<std::uint8_t, 7> BeginCommand(std::uint16_t lowWater, std::uint32_t pointRate);
std::array<std::uint8_t, 5> QueueRateCommand(std::uint32_t pointRate);

// One point as the DAC takes it: colours and intensity full-scale 0 to 65,535.
struct Point {
  std::uint16_t control = 0;
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::uint16_t red = 0, green = 0, blue = 0, intensity = 0;
  std::uint16_t user1 = 0, user2 = 0;
  bool operator==(const Point&) const = default;
};

// What `point` becomes: its position through the axis options, the colour the preview draws it
// in widened from 8 to 16 bits (x 257) at full intensity, or all dark when blanked; the same
// point as an IDN sample, in the Ether Dream's finer scale.
Point PointOf(const OutputPoint& point, const idn::Axes& axes, std::uint16_t control = 0);
void PutPoint(std::uint8_t* at, const Point& point);

// Appends a data command for `count` points to `out` and returns where its first point goes; the
// caller writes the points there with PutPoint, kPointSize bytes apart.
std::uint8_t* AddDataCommand(std::vector<std::uint8_t>& out, std::uint16_t count);

}  // namespace vmb::etherdream
