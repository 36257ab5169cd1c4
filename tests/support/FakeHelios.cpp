/*
 * Stands in for a Helios DAC in memory, so that output code can be run without USB. The link's
 * transport passes each transfer to one FakeHeliosDac: control requests queue answers that
 * ReadControl hands out in order, and WriteFrame checks that a status request came first and that
 * no other frame is waiting. The fake clock moves with sleeps, timed-out transfers and the time a
 * frame takes to send. Breaches of the protocol are noted and not returned as errors, so a test
 * has to look at `faults`. Two readers turn raw frames and text traces back into data.
 */
#include "support/FakeHelios.h"

#include <cmath>
#include <memory>
#include <sstream>

namespace vmb::test {
namespace {

// Forwards to the DAC and keeps no state, so transports opened one after another see the same DAC,
// which must outlive them.
class FakeTransport : public HeliosTransport {
 public:
  explicit FakeTransport(FakeHeliosDac& dac) : dac_(dac) {}
  Result<std::size_t> WriteControl(std::span<const std::uint8_t> message,
                                   unsigned timeoutMs) override {
    return dac_.WriteControl(message, timeoutMs);
  }
  Result<std::size_t> ReadControl(std::span<std::uint8_t> into, unsigned timeoutMs) override {
    return dac_.ReadControl(into, timeoutMs);
  }
  Result<std::size_t> WriteFrame(std::span<const std::uint8_t> frame, unsigned timeoutMs) override {
    return dac_.WriteFrame(frame, timeoutMs);
  }

 private:
  FakeHeliosDac& dac_;
};

// Bytes a second that the fake bulk endpoint takes: about what full-speed USB moves.
constexpr double kBulkBytesPerSecond = 1e6;

}  // namespace

std::optional<HeliosFrameSeen> ReadHeliosFrame(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 5) return std::nullopt;
  const std::uint8_t* trailer = bytes.data() + bytes.size() - 5;
  HeliosFrameSeen frame;
  frame.rate = std::uint16_t(trailer[0] | trailer[1] << 8);
  const std::size_t count = std::size_t(trailer[2] | trailer[3] << 8);
  frame.flags = trailer[4];
  // Two points need 2 * 7 + 5 = 19 bytes. Five bytes with a count of 0 are a valid, empty frame.
  if (bytes.size() != count * 7 + 5) return std::nullopt;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = bytes.data() + 7 * i;
    // Two 12-bit coordinates share three bytes: AB CD EF gives x = 0xABC and y = 0xDEF.
    frame.points.push_back({std::uint16_t(p[0] << 4 | p[1] >> 4),
                            std::uint16_t((p[1] & 0x0F) << 8 | p[2]), p[3], p[4], p[5], p[6]});
  }
  return frame;
}

HeliosLink FakeHeliosDac::Link() {
  HeliosLink link;
  link.open = [this](std::size_t index) -> Result<std::unique_ptr<HeliosTransport>> {
    if (refuseOpen) return Failure{*refuseOpen};
    openedIndex = index;
    return std::unique_ptr<HeliosTransport>(std::make_unique<FakeTransport>(*this));
  };
  link.clock = [this] { return now; };
  link.sleep = [this](double seconds) { now += seconds; };
  return link;
}

void FakeHeliosDac::Advance() {
  if (!kept_) return;
  // The kept frame starts at the end of the scan that was in progress when it came.
  double starts = keptAt_;
  if (playing_) {
    // With a start of 10, scans of 2 and a frame kept at 13, the ceiling of 1.5 is 2, so the
    // change comes at 14. The max makes a frame kept just at the start wait for one full scan.
    const double scans = std::ceil((keptAt_ - playing_->start) / playing_->scan);
    starts = playing_->start + std::max(scans, 1.0) * playing_->scan;
  }
  if (now < starts) return;
  // The start is the computed time and not `now`, so calling this late does not shift the later
  // scans.
  playing_ = Playing{starts, *kept_};
  kept_.reset();
}

Result<std::size_t> FakeHeliosDac::WriteControl(std::span<const std::uint8_t> message,
                                                unsigned timeoutMs) {
  // Noted before anything can fail, so the test sees failed requests too.
  transfers.push_back(
      {HeliosTransferSeen::ControlOut, {message.begin(), message.end()}, timeoutMs, now});
  if (gone) return Failure{*gone};
  if (message.size() != 2)
    faults.push_back("a control request of " + std::to_string(message.size()) + " bytes");
  if (message.empty()) return std::size_t(0);
  std::vector<std::uint8_t> answer(helios::kControlSize, 0);
  answer[0] = message[0] | 0x80;
  switch (message[0]) {
    case helios::kStatus:
      order += 's';
      // Must come before Ready: a kept frame whose turn has come frees its place first.
      Advance();
      armed_ = true;
      answer[1] = Ready() ? 1 : 0;
      break;
    case helios::kStop:
      order += 'x';
      playing_.reset();
      kept_.reset();
      // Stop and shutter requests queue no answer, so they return before the push below.
      return message.size();
    case helios::kShutter:
      order += message[1] != 0 ? 'o' : 'c';
      return message.size();
    case helios::kFirmwareVersion:
      order += 'v';
      answer[1] = 7;  // version 7
      break;
    case helios::kName:
      order += 'n';
      for (std::size_t i = 0; kName[i] != 0; ++i) answer[1 + i] = std::uint8_t(kName[i]);
      break;
    default:
      faults.push_back("an unknown control request " + std::to_string(message[0]));
      return message.size();
  }
  answers_.push_back(std::move(answer));
  return message.size();
}

Result<std::size_t> FakeHeliosDac::ReadControl(std::span<std::uint8_t> into, unsigned timeoutMs) {
  if (gone) return Failure{*gone};
  if (silent || answers_.empty()) {
    now += timeoutMs / 1000.0;
    // Answers queued during silence are dropped, or a later read would get one that belongs to an
    // older request.
    answers_.clear();
    return std::size_t(0);
  }
  const std::vector<std::uint8_t> answer = std::move(answers_.front());
  answers_.pop_front();
  const std::size_t size = std::min(into.size(), answer.size());
  std::copy_n(answer.begin(), size, into.begin());
  // Notes the whole answer, even when `into` was too short for it.
  transfers.push_back({HeliosTransferSeen::ControlIn, answer, timeoutMs, now});
  return size;
}

Result<std::size_t> FakeHeliosDac::WriteFrame(std::span<const std::uint8_t> frame,
                                              unsigned timeoutMs) {
  transfers.push_back({HeliosTransferSeen::Bulk, {frame.begin(), frame.end()}, timeoutMs, now});
  if (gone) return Failure{*gone};
  if (bulkTimeOuts > 0) {
    --bulkTimeOuts;
    now += timeoutMs / 1000.0;
    // A timed-out frame uses up the status request as well, so the next try needs a new one.
    armed_ = false;
    return std::size_t(0);
  }
  std::optional<HeliosFrameSeen> seen = ReadHeliosFrame(frame);
  if (!seen) {
    faults.push_back("a bulk transfer of " + std::to_string(frame.size()) + " bytes is no frame");
    return frame.size();
  }
  Advance();
  // The checks only note faults and the frame is taken all the same, so one transfer can add
  // several.
  if (!armed_) faults.push_back("a frame without a status request before it");
  if (!Ready()) faults.push_back("a frame while not ready");
  // Point counts of 45, 109, 173 and so on are faults, while 44 and 46 pass. Testing for at least
  // 45 first keeps the unsigned subtraction from wrapping.
  if (seen->points.size() > helios::kMaxPoints || seen->rate < 7 ||
      (seen->points.size() >= 45 && (seen->points.size() - 45) % 64 == 0))
    faults.push_back("a frame the firmware does not take: " + std::to_string(seen->points.size()) +
                     " points at " + std::to_string(seen->rate));
  armed_ = false;
  seen->at = now;
  order += 'f';
  // 300 points at 30000 a second last 0.01 s; the max avoids dividing by a rate of 0.
  const double scan = double(seen->points.size()) / std::max<int>(seen->rate, 1);
  if (playing_) {
    // Only one frame is kept, so a frame sent while not ready replaces the one waiting.
    kept_ = scan;
    keptAt_ = now;
  } else {
    playing_ = Playing{now, scan};
  }
  frames.push_back(std::move(*seen));
  // Moved on only now, so the frame counts from when its transfer began: 1000 points are 7005
  // bytes, about 7 ms.
  now += double(frame.size()) / kBulkBytesPerSecond;
  return frame.size();
}

std::vector<TracedTransfer> ReadHeliosTrace(const std::string& trace) {
  std::vector<TracedTransfer> transfers;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    TracedTransfer transfer;
    std::istringstream words(line);
    std::string hex;
    // Only the second word is read, so a line's bytes must be written without spaces.
    words >> transfer.kind >> hex;
    // Two digits make a byte and an odd last digit is dropped: 0A1 gives just 0x0A. stoi throws
    // where it finds no hex digit.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
      transfer.bytes.push_back(std::uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    transfers.push_back(std::move(transfer));
  }
  return transfers;
}

}  // namespace vmb::test
