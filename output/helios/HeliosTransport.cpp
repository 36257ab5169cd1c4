#include "output/helios/HeliosTransport.h"

#include <array>

#include "output/helios/HeliosPackets.h"

namespace vmb {
namespace {

// How many answers a request reads before it takes the DAC to have answered nothing: stale
// answers are few, and each read waits only a control transfer's time-out.
constexpr int kReadsPerRequest = 4;
// How often a listing asks again before it takes the DAC to be silent.
constexpr int kDescribeTries = 10;

// Asks `request` until an answer comes; its size, 0 when none came in all the tries.
Result<std::size_t> AskWithTries(HeliosTransport& transport, helios::Request request,
                                 std::span<std::uint8_t> answer) {
  const std::array<std::uint8_t, 2> message = helios::ControlMessage(request);
  for (int i = 0; i < kDescribeTries; ++i) {
    const Result<std::size_t> got = AskHelios(transport, message, answer);
    if (!got || *got > 0) return got;
  }
  return std::size_t(0);
}

}  // namespace

Result<std::size_t> AskHelios(HeliosTransport& transport, std::span<const std::uint8_t> request,
                              std::span<std::uint8_t> answer) {
  const unsigned timeout = helios::TransferTimeoutMs(helios::kControlSize);
  const Result<std::size_t> written = transport.WriteControl(request, timeout);
  if (!written || *written < request.size()) return written ? std::size_t(0) : written;
  const std::uint8_t expected = request[0] | helios::kAnswerBit;
  for (int i = 0; i < kReadsPerRequest; ++i) {
    const Result<std::size_t> got = transport.ReadControl(answer, timeout);
    if (!got || *got == 0) return got;
    if (answer[0] == expected) return got;
  }
  return std::size_t(0);
}

Result<HeliosDevice> DescribeHelios(HeliosTransport& transport, std::size_t index) {
  std::array<std::uint8_t, helios::kControlSize> answer{};
  Result<std::size_t> got = AskWithTries(transport, helios::kFirmwareVersion, answer);
  if (!got) return HeliosFault(index, got.failure().text);
  const std::optional<std::uint32_t> firmware =
      helios::DecodeFirmwareVersion(std::span(answer.data(), *got));
  got = AskWithTries(transport, helios::kName, answer);
  if (!got) return HeliosFault(index, got.failure().text);
  const std::optional<std::string> name = helios::DecodeName(std::span(answer.data(), *got));
  if (!firmware || !name) return HeliosFault(index, "does not say its name and firmware version");
  return HeliosDevice{index, *name, *firmware, ""};
}

Failure HeliosFault(std::size_t index, const std::string& phrase) {
  return Failure{"The Helios DAC " + std::to_string(index) + " " + phrase + "."};
}

}  // namespace vmb
