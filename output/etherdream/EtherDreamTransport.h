#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "base/Result.h"

namespace vmb {

// The byte stream between an Ether Dream session and its DAC. Failures carry a phrase that
// completes "The Ether Dream at HOST:PORT ...".
class EtherDreamTransport {
 public:
  virtual ~EtherDreamTransport() = default;
  // Sends all of `bytes`.
  virtual Status Send(std::span<const std::uint8_t> bytes) = 0;
  // Waits at most `seconds` for bytes from the DAC and copies what came (at most `into`'s size)
  // into `into`; how many, or 0 when none came in time. The only way the session waits.
  virtual Result<std::size_t> Receive(std::span<std::uint8_t> into, double seconds) = 0;
};

// Opens the stream to `host` (a dotted address or a name) at TCP `port`.
using EtherDreamTransportOpener = std::function<Result<std::unique_ptr<EtherDreamTransport>>(
    const std::string& host, std::uint16_t port)>;

// A TCP connection, given up when it is not made within two seconds.
Result<std::unique_ptr<EtherDreamTransport>> OpenTcpTransport(const std::string& host,
                                                              std::uint16_t port);

}  // namespace vmb
