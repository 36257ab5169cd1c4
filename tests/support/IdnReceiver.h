#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "output/idn/IdnOutput.h"
#include "output/idn/IdnPackets.h"
#include "support/CountingPacing.h"

namespace vmb::test {

// One datagram as a receiver took it, with the time it came on the receiver's clock.
struct IdnDatagram {
  std::vector<std::uint8_t> bytes;
  double at = 0;
};

// A channel configuration as it came.
struct IdnConfigurationSeen {
  std::uint8_t flags = 0;
  std::uint8_t serviceId = 0;
  std::uint8_t serviceMode = 0;
  std::vector<std::uint16_t> descriptors;
};

// A frame put back together from its datagrams.
struct IdnFrameSeen {
  std::vector<idn::Sample> samples;
  std::uint32_t duration = 0;
  std::uint8_t chunkFlags = 0;
  std::optional<IdnConfigurationSeen> configuration;  // with its first datagram
  int datagrams = 0;
  std::uint32_t timestamp = 0;
  double at = 0;  // when its first datagram came
};

// Reads what a client sends as an IDN receiver does, written from the wire format apart from
// the program's encoder: puts frames back together from their fragments and notes every field
// that breaks the format in `faults`.
class IdnFrameAssembler {
 public:
  void Take(std::span<const std::uint8_t> datagram, double at);

  std::vector<IdnFrameSeen> frames;
  std::vector<IdnConfigurationSeen> closingConfigurations;  // those with the close flag
  int closeCommands = 0;
  int voidMessages = 0;
  int pings = 0;
  int discoveryRequests = 0;                // scans and service-map requests
  std::vector<double> channelMessageTimes;  // of every channel message, frames and voids
  std::vector<std::string> faults;
  // What came last: 'f' a frame's datagram, 'v' a void, 'c' a closing configuration, 'x' the
  // close command, 'p' a ping.
  std::string order;

 private:
  void TakeChannelMessage(std::span<const std::uint8_t> message, double at);
  std::optional<IdnFrameSeen> partial_;
  std::uint32_t lastFragmentTimestamp_ = 0;
  std::optional<std::uint16_t> lastSequence_;
};

// An IDN receiver on loopback, at a port the system picks, in a thread of its own: answers
// scans, service maps and pings, records every datagram and puts the frames back together. It
// can fall silent (takes datagrams, answers nothing) or vanish (its port closes, so that the
// system refuses what comes).
class IdnTestReceiver {
 public:
  struct Identity {
    std::string hostName = "vmb-test-receiver";
    std::vector<std::uint8_t> unitId = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
    std::uint8_t status = idn::kRealtime;
  };
  IdnTestReceiver() : IdnTestReceiver(Identity{}) {}
  explicit IdnTestReceiver(Identity identity);
  ~IdnTestReceiver();
  IdnTestReceiver(const IdnTestReceiver&) = delete;
  IdnTestReceiver& operator=(const IdnTestReceiver&) = delete;

  std::uint16_t Port() const { return port_; }
  // Its laser service: ID 1, "Test laser"; it also lists a service of another type and a relay.
  static constexpr std::uint8_t kLaserServiceId = 1;
  static constexpr const char* kLaserServiceName = "Test laser";
  IdnTarget Target() const { return {"127.0.0.1", port_, kLaserServiceId, kLaserServiceName}; }

  void FallSilent() { silent_ = true; }
  void Vanish();

  std::vector<IdnDatagram> Datagrams() const;
  IdnFrameAssembler Assembled() const;
  // Waits (at most `seconds`) until `done` holds for what has come.
  bool WaitUntil(const std::function<bool(const IdnFrameAssembler&)>& done, double seconds) const;

 private:
  void Run();
  void Answer(std::span<const std::uint8_t> datagram, const void* from, unsigned fromSize);

  Identity identity_;
  int socket_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> silent_{false};
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<IdnDatagram> datagrams_;
  IdnFrameAssembler assembler_;
  std::thread thread_;
};

// A link to a receiver that lives in the test's own thread, on a fake clock: every datagram
// sent is recorded at the fake time and read by an assembler; pings are answered unless
// `silent`; a wait with nothing to receive moves the clock on by the whole wait.
class FakeIdnLink {
 public:
  IdnLink Link();

  double now = 1000.0;
  bool silent = false;
  std::optional<std::string> refuseOpen;  // a failure phrase for opening the link
  std::vector<IdnDatagram> sent;
  IdnFrameAssembler assembler;
  std::deque<std::vector<std::uint8_t>> answers;
};

}  // namespace vmb::test
