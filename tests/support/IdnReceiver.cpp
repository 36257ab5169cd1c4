/*
 * Checks and records the datagrams an IDN client sends. An assembler validates each one, joins
 * fragments into frames and logs what breaks the format. Two receivers feed it: one on a loopback
 * socket with its own thread, where a mutex guards the records and tests read copies, and one in
 * the test's own thread on a fake clock. Datagrams must reach the assembler in the order they were
 * sent, since sequence numbers and fragment timestamps are checked against the ones before.
 */
#include "support/IdnReceiver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

#include "base/ByteOrder.h"
#include "base/Clock.h"

namespace vmb::test {
namespace {

// Bytes 00 01 00 02 give 0x00010002, which is 65538.
std::uint32_t BigEndian32(const std::uint8_t* at) {
  return std::uint32_t(GetBigEndian16(at)) << 16 | GetBigEndian16(at + 2);
}

// Cuts a long name at `size` and writes no terminator; a shorter one is ended by the zeros the
// caller filled the buffer with.
void PutName(std::uint8_t* at, const std::string& name, std::size_t size) {
  std::memcpy(at, name.data(), std::min(name.size(), size));
}

}  // namespace

void IdnFrameAssembler::Take(std::span<const std::uint8_t> datagram, double at) {
  if (datagram.size() < 4) {
    faults.push_back("a datagram shorter than its header");
    return;
  }
  // A scan and a service-map request come from a discovery of their own, before the stream
  // and with sequence numbers of their own.
  if (datagram[0] == 0x10 || datagram[0] == 0x12) {
    ++discoveryRequests;
    return;
  }
  const std::uint16_t sequence = GetBigEndian16(datagram.data() + 2);
  // The cast makes 65535 be followed by 0. The first datagram has nothing to be compared with, so
  // a stream may start at any number.
  if (lastSequence_ && sequence != std::uint16_t(*lastSequence_ + 1))
    faults.push_back("sequence " + std::to_string(sequence) + " after " +
                     std::to_string(*lastSequence_));
  // Taken over even after a gap, so 5, 7, 8 gives one fault and not two.
  lastSequence_ = sequence;
  if (datagram.size() > idn::kMaxDatagram) faults.push_back("a datagram over 1454 bytes");
  switch (datagram[0]) {
    case 0x40:
      TakeChannelMessage(datagram.subspan(4), at);
      break;
    case 0x44:
      ++closeCommands;
      order += 'x';
      if (datagram.size() != 4 + 8) faults.push_back("a close command without its channel message");
      break;
    case 0x08:
      ++pings;
      order += 'p';
      break;
    default:
      faults.push_back("command " + std::to_string(datagram[0]));
  }
}

void IdnFrameAssembler::TakeChannelMessage(std::span<const std::uint8_t> message, double at) {
  if (message.size() < 8) return faults.push_back("a channel message shorter than 8 bytes");
  // The stated size leaves out the 4-byte datagram header: a datagram of 100 bytes must say 96. A
  // wrong size is noted and reading goes on.
  if (GetBigEndian16(message.data()) != message.size())
    faults.push_back("a total size that is not the datagram's");
  const std::uint16_t contentId = GetBigEndian16(message.data() + 2);
  const std::uint32_t timestamp = BigEndian32(message.data() + 4);
  if (!(contentId & 0x8000)) faults.push_back("a content ID without the channel-message bit");
  // The channel is in bits 8 to 13: 0xC102 gives 0xC1 & 0x3F = 1, a fault.
  if ((contentId >> 8 & 0x3F) != 0) faults.push_back("a channel other than 0");
  // This bit has two meanings: on a sequel fragment (0xC0) it marks the frame's last one, on other
  // chunk types it says that a configuration follows.
  const bool flag = contentId & 0x4000;
  const std::uint8_t chunkType = contentId & 0xFF;
  channelMessageTimes.push_back(at);
  std::span<const std::uint8_t> rest = message.subspan(8);

  std::optional<IdnConfigurationSeen> configuration;
  if (flag && chunkType != 0xC0) {
    if (rest.size() < 4) return faults.push_back("a configuration shorter than 4 bytes");
    // Counts 32-bit words of two descriptors each: 3 words are 12 bytes and 6 descriptors, so the
    // chunk starts 16 bytes further on.
    const std::size_t words = rest[0];
    if (rest.size() < 4 + 4 * words) return faults.push_back("descriptors past the message");
    IdnConfigurationSeen seen{rest[1], rest[2], rest[3], {}};
    for (std::size_t i = 0; i < 2 * words; ++i)
      seen.descriptors.push_back(GetBigEndian16(rest.data() + 4 + 2 * i));
    rest = rest.subspan(4 + 4 * words);
    // A closing configuration ends the message here, so it adds neither a frame nor a void.
    if (seen.flags & 0x02) {
      closingConfigurations.push_back(seen);
      order += 'c';
      return;
    }
    configuration = seen;
  }
  // Appends the whole 8-byte samples and counts the datagram: 20 bytes give two samples and a
  // fault for the 4 left over.
  const auto samplesOf = [&](std::span<const std::uint8_t> bytes, IdnFrameSeen& frame) {
    if (bytes.size() % 8 != 0) faults.push_back("sample bytes that are no whole samples");
    for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
      const std::uint8_t* s = bytes.data() + i;
      frame.samples.push_back({std::int16_t(GetBigEndian16(s)), std::int16_t(GetBigEndian16(s + 2)),
                               s[4], s[5], s[6], s[7]});
    }
    ++frame.datagrams;
  };
  switch (chunkType) {
    case 0x00:
      if (!rest.empty()) faults.push_back("a void message with content");
      ++voidMessages;
      order += 'v';
      return;
    case 0x02:
    // 0x02 is a frame complete in one datagram and goes straight to `frames`; 0x03 is a first
    // fragment, held in `partial_` until its last sequel.
    case 0x03: {
      if (partial_) faults.push_back("a frame begun before the last one ended");
      if (rest.size() < 4) return faults.push_back("a frame without its sample chunk header");
      IdnFrameSeen frame;
      frame.chunkFlags = rest[0];
      // The chunk header's first byte holds flags, the other three the duration: 02 00 75 30 gives
      // flags 2 and duration 30000.
      frame.duration = BigEndian32(rest.data()) & 0xFFFFFF;
      frame.configuration = configuration;
      frame.timestamp = timestamp;
      frame.at = at;
      samplesOf(rest.subspan(4), frame);
      order += 'f';
      lastFragmentTimestamp_ = timestamp;
      if (chunkType == 0x02)
        frames.push_back(std::move(frame));
      else
        partial_ = std::move(frame);
      return;
    }
    case 0xC0:
      order += 'f';
      if (!partial_) return faults.push_back("a sequel fragment without its first");
      // Each sequel must be exactly one above the fragment before it; the 32-bit sum wraps to 0
      // after the highest value.
      if (timestamp != lastFragmentTimestamp_ + 1)
        faults.push_back("a sequel fragment's timestamp that does not count on");
      lastFragmentTimestamp_ = timestamp;
      samplesOf(rest, *partial_);
      if (flag) {
        frames.push_back(std::move(*partial_));
        // A moved-from optional still holds a value, so without the reset the next frame would be
        // reported as begun too early.
        partial_.reset();
      }
      return;
    default:
      faults.push_back("chunk type " + std::to_string(chunkType));
  }
}

// The address leaves the port 0, so the system picks a free one and getsockname reads it back. The
// thread starts last because it uses the socket at once.
IdnTestReceiver::IdnTestReceiver(Identity identity) : identity_(std::move(identity)) {
  socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    throw std::runtime_error("no loopback socket for the IDN test receiver");
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Run(); });
}

IdnTestReceiver::~IdnTestReceiver() {
  Vanish();
}

// Joins the thread before closing the socket that it polls. The destructor may call this again
// after a test has: by then there is no thread to join and the socket is -1.
void IdnTestReceiver::Vanish() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
}

void IdnTestReceiver::Run() {
  std::vector<std::uint8_t> buffer(65536);
  while (!stopping_) {
    pollfd waiting{socket_, POLLIN, 0};
    // The 10 ms limit lets the loop notice `stopping_` when nothing comes.
    if (::poll(&waiting, 1, 10) <= 0) continue;
    sockaddr_in from{};
    socklen_t fromSize = sizeof from;
    const ssize_t size = ::recvfrom(socket_, buffer.data(), buffer.size(), 0,
                                    reinterpret_cast<sockaddr*>(&from), &fromSize);
    if (size <= 0) continue;
    const std::span<const std::uint8_t> datagram(buffer.data(), std::size_t(size));
    const double at = SteadySeconds();
    {
      const std::lock_guard lock(mutex_);
      datagrams_.push_back({{datagram.begin(), datagram.end()}, at});
      assembler_.Take(datagram, at);
    }
    // Tested after recording, so a silent receiver still shows what it was sent. The lock is
    // already released while the answer goes out.
    if (!silent_) Answer(datagram, &from, fromSize);
  }
}

// Builds the reply in a zeroed buffer, or from the ping itself, and sends it to where the request
// came from. Other commands, such as frames, get no reply.
void IdnTestReceiver::Answer(std::span<const std::uint8_t> datagram, const void* from,
                             unsigned fromSize) {
  std::vector<std::uint8_t> answer;
  switch (datagram[0]) {
    case 0x08:  // ping: the same payload back
      answer.assign(datagram.begin(), datagram.end());
      answer[0] = 0x09;
      break;
    case 0x10: {  // scan
      answer.assign(4 + 40, 0);
      std::uint8_t* body = answer.data() + 4;
      body[0] = 40;    // struct size
      body[1] = 0x10;  // protocol version 1.0
      body[2] = identity_.status;
      body[4] = std::uint8_t(identity_.unitId.size());
      std::memcpy(body + 5, identity_.unitId.data(), identity_.unitId.size());
      PutName(body + 20, identity_.hostName, 20);
      answer[0] = 0x11;
      break;
    }
    case 0x12: {  // service map: one relay, then a service of another type and the laser
      // 4 bytes of datagram header, 4 of table header and three entries of 24 make 80.
      answer.assign(4 + 4 + 3 * 24, 0);
      std::uint8_t* body = answer.data() + 4;
      body[0] = 4;   // struct size
      body[1] = 24;  // entry size
      body[2] = 1;   // relays
      body[3] = 2;   // services
      std::uint8_t* relay = body + 4;
      relay[1] = 1;  // relay number
      PutName(relay + 4, "Test relay", 20);
      std::uint8_t* other = relay + 24;
      other[0] = 2;
      other[1] = 0x01;
      PutName(other + 4, "Test other", 20);
      std::uint8_t* laser = other + 24;
      laser[0] = kLaserServiceId;
      laser[1] = 0x80;
      PutName(laser + 4, kLaserServiceName, 20);
      answer[0] = 0x13;
      break;
    }
    default:
      return;
  }
  answer[1] = 0;
  // The reply carries the request's sequence number.
  answer[2] = datagram.size() >= 4 ? datagram[2] : 0;
  answer[3] = datagram.size() >= 4 ? datagram[3] : 0;
  ::sendto(socket_, answer.data(), answer.size(), 0, static_cast<const sockaddr*>(from),
           socklen_t(fromSize));
}

std::vector<IdnDatagram> IdnTestReceiver::Datagrams() const {
  const std::lock_guard lock(mutex_);
  return datagrams_;
}

// Returns a copy made under the lock, so a test can study it while the thread goes on receiving.
IdnFrameAssembler IdnTestReceiver::Assembled() const {
  const std::lock_guard lock(mutex_);
  return assembler_;
}

// Polls every 5 ms with a fresh copy, so `done` runs without the lock. It is tested before the
// deadline, hence at least once even when `seconds` is 0.
bool IdnTestReceiver::WaitUntil(const std::function<bool(const IdnFrameAssembler&)>& done,
                                double seconds) const {
  const double deadline = SteadySeconds() + seconds;
  while (!done(Assembled())) {
    if (SteadySeconds() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

namespace {

// Keeps all its state in the link it refers to, which must therefore outlive it.
class FakeTransport : public IdnTransport {
 public:
  explicit FakeTransport(FakeIdnLink& link) : link_(link) {}
  Status Send(std::span<const std::uint8_t> datagram) override {
    link_.sent.push_back({{datagram.begin(), datagram.end()}, link_.now});
    link_.assembler.Take(datagram, link_.now);
    // The pong waits in `answers` until a later Receive takes it.
    if (!link_.silent && datagram.size() >= 4 && datagram[0] == 0x08) {
      std::vector<std::uint8_t> pong(datagram.begin(), datagram.end());
      pong[0] = 0x09;
      link_.answers.push_back(std::move(pong));
    }
    return {};
  }
  Result<std::size_t> Receive(std::span<std::uint8_t> into, double seconds) override {
    if (link_.answers.empty()) {
      // Time passes here instead of in a real wait, so a client's timeouts run out at once. An
      // answer that is ready costs no fake time.
      link_.now += seconds;
      return 0;
    }
    const std::vector<std::uint8_t> answer = std::move(link_.answers.front());
    link_.answers.pop_front();
    // What does not fit into the caller's buffer is dropped with the answer, as with a UDP
    // datagram.
    const std::size_t size = std::min(answer.size(), into.size());
    std::memcpy(into.data(), answer.data(), size);
    return size;
  }

 private:
  FakeIdnLink& link_;
};

}  // namespace

// Both functions capture `this`, so the FakeIdnLink must stay in place while the link is used. The
// address is ignored, and `refuseOpen` is looked at on each opening, so a test may change it in
// between.
IdnLink FakeIdnLink::Link() {
  return {[this](const std::string&, std::uint16_t) -> Result<std::unique_ptr<IdnTransport>> {
            if (refuseOpen) return Failure{*refuseOpen};
            return std::unique_ptr<IdnTransport>(std::make_unique<FakeTransport>(*this));
          },
          [this] { return now; }};
}

}  // namespace vmb::test
