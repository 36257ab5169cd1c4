#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/Result.h"

namespace vmb {

// The USB link to one opened Helios DAC. Each transfer waits at most `timeoutMs` and says how
// many bytes it moved: fewer than asked (0 for a read) when the time ran out. A failure (the
// device unplugged, a broken transfer) carries a phrase that completes "The Helios DAC N ...".
class HeliosTransport {
 public:
  virtual ~HeliosTransport() = default;
  // A control request out on the interrupt endpoint.
  virtual Result<std::size_t> WriteControl(std::span<const std::uint8_t> message,
                                           unsigned timeoutMs) = 0;
  // A control answer in from the interrupt endpoint, into `into` (32 bytes).
  virtual Result<std::size_t> ReadControl(std::span<std::uint8_t> into, unsigned timeoutMs) = 0;
  // A frame out on the bulk endpoint.
  virtual Result<std::size_t> WriteFrame(std::span<const std::uint8_t> frame,
                                         unsigned timeoutMs) = 0;
};

// Opens the attached Helios DAC of `index` (from 0, in the order the USB bus lists them). A
// failure is a whole sentence for the user: none attached, no such index, no access.
using HeliosTransportOpener =
    std::function<Result<std::unique_ptr<HeliosTransport>>(std::size_t index)>;

// An attached Helios DAC as a listing names it.
struct HeliosDevice {
  std::size_t index = 0;
  std::string name;
  std::uint32_t firmware = 0;
  std::string problem;  // why it cannot be used, as a sentence; empty when it answered
};

// Asks the opened DAC of `index` for its name and firmware version.
Result<HeliosDevice> DescribeHelios(HeliosTransport& transport, std::size_t index);

// A control request and its answer: the request is written, then answers are read until one
// starts with the request's answer code (a stale answer of an earlier request is passed over).
// The answer's size, or 0 when none came in time.
Result<std::size_t> AskHelios(HeliosTransport& transport, std::span<const std::uint8_t> request,
                              std::span<std::uint8_t> answer);

// The text of a failure to reach the DAC of `index`: "The Helios DAC N " + phrase + ".".
Failure HeliosFault(std::size_t index, const std::string& phrase);

}  // namespace vmb
