/*
 * Records outgoing Helios transfers as lines of hex in the caller's string and makes up the
 * answers a device would give. WriteControl picks an answer by the request's first byte and queues
 * it; ReadControl hands the queue back oldest first, so a request has to be written before its
 * answer can be read. TracingHeliosLink joins this transport to a simulated clock.
 */
#include "output/helios/HeliosRecording.h"

#include <algorithm>
#include <memory>

#include "base/ByteOrder.h"
#include "output/helios/HeliosPackets.h"

namespace vmb {

void RecordingHeliosTransport::Record(const char* kind, std::span<const std::uint8_t> bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  trace_ += kind;
  trace_ += ' ';
  for (const std::uint8_t byte : bytes) {
    trace_ += kHex[byte >> 4];
    trace_ += kHex[byte & 0x0F];
  }
  trace_ += '\n';
}

Result<std::size_t> RecordingHeliosTransport::WriteControl(std::span<const std::uint8_t> message,
                                                           unsigned) {
  Record("INT", message);
  // Recorded first, so an empty message still leaves a line "INT ", but it returns here because
  // there is no message[0] to look at.
  if (message.empty()) return std::size_t(0);
  // The zero fill also ends the name below, which is copied without its terminator.
  std::vector<std::uint8_t> answer(helios::kControlSize, 0);
  answer[0] = message[0] | helios::kAnswerBit;
  switch (message[0]) {
    case helios::kStatus:
      answer[1] = 1;  // ready
      break;
    case helios::kFirmwareVersion:
      PutLittleEndian32(answer.data() + 1, 0);
      break;
    case helios::kName:
      std::copy_n(kName, std::char_traits<char>::length(kName), answer.begin() + 1);
      break;
    default:  // stop and shutter are not answered
      return message.size();
  }
  answers_.push_back(std::move(answer));
  return message.size();
}

Result<std::size_t> RecordingHeliosTransport::ReadControl(std::span<std::uint8_t> into, unsigned) {
  if (answers_.empty()) return std::size_t(0);
  const std::size_t size = std::min(into.size(), answers_.front().size());
  std::copy_n(answers_.front().begin(), size, into.begin());
  // The whole answer goes, even when `into` was too short to take all of it.
  answers_.pop_front();
  return size;
}

Result<std::size_t> RecordingHeliosTransport::WriteFrame(std::span<const std::uint8_t> frame,
                                                         unsigned) {
  Record("BULK", frame);
  return frame.size();
}

HeliosLink TracingHeliosLink(std::string& trace) {
  // Both lambdas share this one time, also across copies of the link: sleeping 0.5 moves the clock
  // from 0.0 to 0.5 without waiting. `trace` is held by reference and must outlive the link and
  // its transports.
  const auto now = std::make_shared<double>(0.0);
  HeliosLink link;
  link.open = [&trace](std::size_t) -> Result<std::unique_ptr<HeliosTransport>> {
    return std::unique_ptr<HeliosTransport>(std::make_unique<RecordingHeliosTransport>(trace));
  };
  link.clock = [now] { return *now; };
  link.sleep = [now](double seconds) { *now += seconds; };
  return link;
}

}  // namespace vmb
