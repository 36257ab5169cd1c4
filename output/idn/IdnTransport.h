#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "base/Result.h"

namespace vmb {

// The datagram link of an IDN session to its one receiver. Failures carry a phrase that
// completes "The network laser at HOST:PORT ...".
class IdnTransport {
 public:
  virtual ~IdnTransport() = default;
  virtual Status Send(std::span<const std::uint8_t> datagram) = 0;
  // Waits at most `seconds` for a datagram from the receiver and copies it into `into`; its
  // size, or 0 when none came in time. The only way the session waits.
  virtual Result<std::size_t> Receive(std::span<std::uint8_t> into, double seconds) = 0;
};

// Opens the link to `host` (a dotted address or a name) at UDP `port`.
using IdnTransportOpener = std::function<Result<std::unique_ptr<IdnTransport>>(
    const std::string& host, std::uint16_t port)>;

// A connected UDP socket, so that a refused port shows as a failure.
Result<std::unique_ptr<IdnTransport>> OpenUdpTransport(const std::string& host, std::uint16_t port);

}  // namespace vmb
