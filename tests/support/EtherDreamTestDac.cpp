/*
 * Plays the DAC's end of the Ether Dream stream for tests, either behind a loopback socket in a
 * thread of its own or directly in the test's thread on a fake clock. Both ways feed the same
 * model: Take cuts the bytes into commands, Execute changes the stream and appends an answer, and
 * PlayUntil drains the buffer up to the time it is handed. The model reads no clock itself, so
 * callers must pass times that do not run backwards. On the socket side, the worker and the test
 * share the model under one mutex, while the stop, silence and drop requests are atomics.
 */
#include "support/EtherDreamTestDac.h"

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

constexpr std::size_t kStatusBytes = 20;
constexpr std::size_t kPointBytes = 18;

// The bytes of a whole command starting `bytes`, or 0 when more must come first.
std::size_t CommandSize(std::span<const std::uint8_t> bytes) {
  // The first byte is read unchecked, so the caller must pass at least one byte.
  switch (bytes[0]) {
    case 'b':
      return bytes.size() >= 7 ? 7 : 0;
    case 'q':
      return bytes.size() >= 5 ? 5 : 0;
    case 'd': {
      if (bytes.size() < 3) return 0;
      // The count is in bytes 1 and 2, so three bytes are enough to know the length: a count of 2
      // makes 3 + 2 * 18 = 39 bytes.
      const std::size_t size = 3 + GetLittleEndian16(bytes.data() + 1) * kPointBytes;
      return bytes.size() >= size ? size : 0;
    }
    default:
      // An unknown letter counts as one byte too, so that Execute can refuse it and parsing goes
      // on at the next byte.
      return 1;
  }
}

}  // namespace

void EtherDreamDacModel::Greet(double now, std::vector<std::uint8_t>& answers) {
  PlayUntil(now);
  Answer('a', '?', answers);
}

void EtherDreamDacModel::Take(std::span<const std::uint8_t> bytes, double now,
                              std::vector<std::uint8_t>& answers) {
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  std::size_t at = 0;
  while (at < pending_.size()) {
    const std::span<const std::uint8_t> rest = std::span(pending_).subspan(at);
    const std::size_t size = CommandSize(rest);
    if (size == 0) break;
    // Points already due leave the buffer before the command runs, so the room it finds and the
    // status it reports are those of `now`.
    PlayUntil(now);
    Execute(rest.first(size), now, answers);
    at += size;
  }
  // The erase waits until after the loop because the spans given to Execute point into pending_.
  // What stays is the start of an unfinished command, tried again when more bytes come.
  pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(at));
}

void EtherDreamDacModel::Execute(std::span<const std::uint8_t> command, double now,
                                 std::vector<std::uint8_t>& answers) {
  const std::uint8_t letter = command[0];
  commands += char(letter);
  const auto refuse = [&] {
    ++invalidAnswers;
    Answer('I', letter, answers);
  };
  if (letter == 0x00 || letter == 0xFF) {
    EmergencyStop();
    return Answer('!', letter, answers);
  }
  // The one answer without a status: 32 bare bytes, padded with zeros. It comes before the
  // emergency stop check, so it works in that state as well.
  if (letter == 'v') {
    std::uint8_t version[32] = {};
    std::memcpy(version, "vmb test DAC", 12);
    answers.insert(answers.end(), version, version + 32);
    return;
  }
  if (lightEngine == 3 && letter != 'c' && letter != '?') return Answer('!', letter, answers);
  switch (letter) {
    case 'p':
      if (playback != 0) return refuse();
      // ClearStream sets playback to 0, so the 1 must be set after it.
      ClearStream();
      playback = 1;
      break;
    case 'b':
      if (playback != 1) return refuse();
      playback = 2;
      rate_ = GetLittleEndian32(command.data() + 3);
      begunRates.push_back(rate_);
      // Credit and time start afresh here, so that the time spent prepared makes no points due.
      credit_ = 0;
      lastPlayed_ = now;
      break;
    case 'q':
      if (playback == 0) return refuse();
      rateQueue_.push_back(GetLittleEndian32(command.data() + 1));
      queuedRates.push_back(rateQueue_.back());
      break;
    case 'd': {
      // The count is compared before it goes up, so 0 hits the first data command. Commands
      // refused or answered F further down count too; those turned away by the emergency stop
      // check above do not.
      if (dataCommands++ == emergencyStopAtData) {
        EmergencyStop();
        return Answer('!', letter, answers);
      }
      if (playback == 0) return refuse();
      const std::size_t count = GetLittleEndian16(command.data() + 1);
      // A data command is taken whole or not at all: with 1700 points buffered, 100 more fit and
      // 101 get F. A buffer that is really full also uses up one of the refusals asked for, and
      // the max keeps that number from going below 0.
      if (buffer_.size() + count > kCapacity || refuseData > 0) {
        refuseData = std::max(refuseData - 1, 0);
        ++fullAnswers;
        return Answer('F', letter, answers);
      }
      for (std::size_t i = 0; i < count; ++i) {
        // Nine little-endian 16-bit fields make the 18 bytes of a point. Only x and y are signed:
        // 0xFFFF is read as -1 there and as 65535 in the colours.
        const std::uint8_t* p = command.data() + 3 + i * kPointBytes;
        buffer_.push_back({GetLittleEndian16(p), std::int16_t(GetLittleEndian16(p + 2)),
                           std::int16_t(GetLittleEndian16(p + 4)), GetLittleEndian16(p + 6),
                           GetLittleEndian16(p + 8), GetLittleEndian16(p + 10),
                           GetLittleEndian16(p + 12), GetLittleEndian16(p + 14),
                           GetLittleEndian16(p + 16)});
      }
      mostFullness = std::max(mostFullness, buffer_.size());
      break;
    }
    case 's':
      if (playback == 0) return refuse();
      ClearStream();
      break;
    case 'c':
      // When not clearable, `c` still gets an `a`; only the light engine state in its status shows
      // that the stop holds.
      if (clearable) lightEngine = 0;
      break;
    case '?':
      break;
    default:
      return refuse();
  }
  Answer('a', letter, answers);
}

void EtherDreamDacModel::PlayUntil(double now) {
  // Time moves on even when nothing plays, so a buffer that thaws does not release all the points
  // of the frozen spell at once.
  if (playback != 2 || frozen) {
    lastPlayed_ = now;
    return;
  }
  // Credit keeps fractions between calls: at 1000 points a second, 2.5 ms add 2.5, so two points
  // play now and the half waits for the next call.
  credit_ += (now - lastPlayed_) * rate_;
  lastPlayed_ = now;
  while (credit_ >= 1) {
    // An empty buffer alone is no underflow; a whole point must be due as well. The stream is then
    // idle, and the client has to prepare and begin again.
    if (buffer_.empty()) {
      ++underflows;
      ClearStream();
      return;
    }
    EtherDreamPointSeen point = buffer_.front();
    buffer_.pop_front();
    if (point.control & 0x8000) {
      if (rateQueue_.empty()) {
        faults.push_back("bit 15 on a point with no rate queued");
      } else {
        // Must come before rate_ is replaced: 10 points due at 30000 become 5 at 15000. The
        // divisor is not 0 here, since a rate of 0 adds no credit and the loop needs at least 1.
        credit_ = credit_ * rateQueue_.front() / rate_;  // the time left, counted at the new rate
        rate_ = rateQueue_.front();
        rateQueue_.pop_front();
      }
    }
    // This may go below 0 after a change to a slower rate: a credit of 1 becomes 0.5 at half the
    // rate, then -0.5, which later time pays back.
    credit_ -= 1;
    point.rate = rate_;
    point.at = now;
    played.push_back(point);
    ++pointCount_;
  }
}

void EtherDreamDacModel::Disconnected() {
  ClearStream();
  // Half a command left by the old connection would otherwise be joined to the first bytes of the
  // next one. An emergency stop outlasts the connection, as lightEngine is left alone.
  pending_.clear();
}

void EtherDreamDacModel::EmergencyStop() {
  lightEngine = 3;
  ClearStream();
}

void EtherDreamDacModel::ClearStream() {
  playback = 0;
  buffer_.clear();
  rateQueue_.clear();
  credit_ = 0;
}

void EtherDreamDacModel::Answer(std::uint8_t code, std::uint8_t command,
                                std::vector<std::uint8_t>& answers) {
  const std::size_t start = answers.size();
  // Code, command and status make 22 bytes. The pointer for PutStatus is taken after the resize,
  // which may move the storage.
  answers.resize(start + 2 + kStatusBytes);
  answers[start] = code;
  answers[start + 1] = command;
  PutStatus(answers.data() + start + 2);
}

void EtherDreamDacModel::PutStatus(std::uint8_t* at) const {
  // Bytes 4 to 9 are not written below and stay 0.
  std::memset(at, 0, kStatusBytes);
  at[0] = 0;  // protocol
  at[1] = lightEngine;
  at[2] = playback;
  at[3] = 0;  // source: the network stream
  PutLittleEndian16(at + 10, std::uint16_t(buffer_.size()));
  PutLittleEndian32(at + 12, playback == 0 ? 0 : rate_);
  PutLittleEndian32(at + 16, pointCount_);
}

std::vector<std::uint8_t> EtherDreamDacModel::BroadcastBytes() const {
  std::vector<std::uint8_t> bytes(16 + kStatusBytes);
  const std::uint8_t mac[6] = {0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC};
  std::memcpy(bytes.data(), mac, 6);
  PutLittleEndian16(bytes.data() + 6, 2);  // hardware revision
  PutLittleEndian16(bytes.data() + 8, 3);  // software revision
  PutLittleEndian16(bytes.data() + 10, std::uint16_t(kCapacity));
  PutLittleEndian32(bytes.data() + 12, 100000);
  PutStatus(bytes.data() + 16);
  return bytes;
}

EtherDreamTestDac::EtherDreamTestDac(Options options) : options_(options) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // The port was left at 0, so bind lets the system choose one, and getsockname must follow it to
  // learn which.
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(listener_, 1) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    throw std::runtime_error("no loopback socket for the Ether Dream test DAC");
  port_ = ntohs(address.sin_port);
  if (options_.broadcastPort != 0) broadcaster_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  // The thread starts last because it uses the sockets at once.
  thread_ = std::thread([this] { Run(); });
}

EtherDreamTestDac::~EtherDreamTestDac() {
  stopping_ = true;
  // Joined before the descriptors are closed, since the worker uses them until its last turn ends.
  thread_.join();
  for (const int descriptor : {listener_, client_, broadcaster_})
    if (descriptor >= 0) ::close(descriptor);
}

void EtherDreamTestDac::Change(const std::function<void(EtherDreamDacModel&)>& change) {
  const std::lock_guard lock(mutex_);
  // Runs with the mutex held, so `change` must not call Change, Model or WaitUntil on this DAC:
  // the mutex is not recursive.
  change(model_);
}

EtherDreamDacModel EtherDreamTestDac::Model() const {
  const std::lock_guard lock(mutex_);
  return model_;
}

bool EtherDreamTestDac::WaitUntil(const std::function<bool(const EtherDreamDacModel&)>& done,
                                  double seconds) const {
  const double deadline = SteadySeconds() + seconds;
  // `done` gets a copy of the model and runs without the lock. It is tried before the deadline is
  // looked at, so a wait of 0 seconds still checks once.
  while (!done(Model())) {
    if (SteadySeconds() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void EtherDreamTestDac::Run() {
  double nextBroadcast = SteadySeconds();
  while (!stopping_) {
    const double now = SteadySeconds();
    if (broadcaster_ >= 0 && now >= nextBroadcast) {
      // Counting from the planned time, not from `now`, keeps late turns from adding up to a
      // drift.
      nextBroadcast += 1.0;
      sockaddr_in to{};
      to.sin_family = AF_INET;
      to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      to.sin_port = htons(options_.broadcastPort);
      std::vector<std::uint8_t> bytes;
      {
        const std::lock_guard lock(mutex_);
        bytes = model_.BroadcastBytes();
      }
      ::sendto(broadcaster_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to),
               sizeof to);
    }
    Serve();
  }
}

// One turn: takes a connection or what the client sent, answers, and plays what is due.
void EtherDreamTestDac::Serve() {
  std::vector<std::uint8_t> answers;
  // The exchange uses the request up. Without a client it is not reached, so a drop asked for
  // early hits the next connection.
  if (client_ >= 0 && drop_.exchange(false)) {
    ::close(client_);
    client_ = -1;
    const std::lock_guard lock(mutex_);
    model_.Disconnected();
  }
  // Only one client is served at a time; the listener is not watched while one is connected.
  pollfd waiting{client_ >= 0 ? client_ : listener_, POLLIN, 0};
  // The wait is short so that playing goes on without traffic, and it is made without the lock so
  // that the test can reach the model.
  const bool ready = ::poll(&waiting, 1, 1) > 0;
  const double at = SteadySeconds();
  const std::lock_guard lock(mutex_);
  if (ready && client_ < 0) {
    client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client_ >= 0) model_.Greet(at, answers);
  } else if (ready) {
    std::uint8_t bytes[65536];
    const ssize_t size = ::recv(client_, bytes, sizeof bytes, 0);
    // 0 means that the client closed the connection and a negative size is an error; both end it.
    if (size <= 0) {
      ::close(client_);
      client_ = -1;
      model_.Disconnected();
    } else {
      model_.Take(std::span(bytes, std::size_t(size)), at, answers);
    }
  }
  model_.PlayUntil(at);
  // When silent, the model has still taken the commands and only the answers are lost.
  // MSG_NOSIGNAL keeps a client that has gone from killing the process with SIGPIPE.
  if (client_ >= 0 && !answers.empty() && !silent_)
    ::send(client_, answers.data(), answers.size(), MSG_NOSIGNAL);
}

namespace {

// Hands sent bytes to the model at once and keeps the answers in the link until they are received.
// It holds only a reference, so the link must outlive it.
class FakeTransport : public EtherDreamTransport {
 public:
  explicit FakeTransport(FakeEtherDreamLink& link) : link_(link) {}
  Status Send(std::span<const std::uint8_t> bytes) override {
    if (link_.dropped) return Failure{"closed the connection"};
    std::vector<std::uint8_t> answers;
    link_.dac.Take(bytes, link_.now, answers);
    if (!link_.silent) link_.answers.insert(link_.answers.end(), answers.begin(), answers.end());
    return {};
  }
  Result<std::size_t> Receive(std::span<std::uint8_t> into, double seconds) override {
    if (link_.dropped) return Failure{"closed the connection"};
    if (link_.answers.empty()) {
      // The whole wait passes at once and the model plays through it; the 0 returned means that
      // nothing came in time.
      link_.now += seconds;
      link_.dac.PlayUntil(link_.now);
      return 0;
    }
    // A small `into` gets the first part, and the rest stays for the next call.
    const std::size_t size = std::min(link_.answers.size(), into.size());
    std::memcpy(into.data(), link_.answers.data(), size);
    link_.answers.erase(link_.answers.begin(), link_.answers.begin() + std::ptrdiff_t(size));
    return size;
  }

 private:
  FakeEtherDreamLink& link_;
};

}  // namespace

EtherDreamLink FakeEtherDreamLink::Link() {
  // Both functions capture `this`, so the fake must stay in place as long as the link is used.
  return {
      [this](const std::string&, std::uint16_t) -> Result<std::unique_ptr<EtherDreamTransport>> {
        if (refuseOpen) return Failure{*refuseOpen};
        // Answers not received on an earlier connection must not come before the new greeting.
        answers.clear();
        dac.Greet(now, answers);
        if (silent) answers.clear();
        return std::unique_ptr<EtherDreamTransport>(std::make_unique<FakeTransport>(*this));
      },
      [this] { return now; }};
}

}  // namespace vmb::test
