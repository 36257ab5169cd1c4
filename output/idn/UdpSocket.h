#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/Result.h"

namespace vmb {

// An IPv4 address and UDP port, both in host byte order.
struct Ipv4Endpoint {
  std::uint32_t address = 0;
  std::uint16_t port = 0;
  bool operator==(const Ipv4Endpoint&) const = default;
  auto operator<=>(const Ipv4Endpoint&) const = default;
};

// "a.b.c.d" and "a.b.c.d:port".
std::string AddressText(std::uint32_t address);
std::string EndpointText(const Ipv4Endpoint& endpoint);

// A host as the user names it: HOST or HOST:PORT, the port `defaultPort` when none is given.
struct HostAndPort {
  std::string host;
  std::uint16_t port = 0;
};
Result<HostAndPort> ParseHostAndPort(const std::string& text, std::uint16_t defaultPort);

// The IPv4 address of `host` (a dotted address or a name), with `port`; a failure is a phrase
// as the socket's are.
Result<Ipv4Endpoint> ResolveIpv4(const std::string& host, std::uint16_t port);

// The broadcast addresses of the IPv4 interfaces that are up.
std::vector<std::uint32_t> InterfaceBroadcastAddresses();

// A UDP socket over IPv4. Failures carry a phrase that completes "The laser at HOST ...":
// "refuses the connection: ..." or "cannot be reached (...)".
class UdpSocket {
 public:
  static Result<UdpSocket> Open();
  UdpSocket(UdpSocket&& other) noexcept;
  UdpSocket& operator=(UdpSocket&& other) noexcept;
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;
  ~UdpSocket();

  Status EnableBroadcast();
  // Takes the datagrams sent to `port` on every interface, broadcasts included; other sockets
  // may listen on the same port.
  Status Bind(std::uint16_t port);
  // Sends to `peer` from now on and takes datagrams only from it; an ICMP refusal of an
  // earlier datagram then shows as a failure of the next Send or Receive.
  Status Connect(const Ipv4Endpoint& peer);
  Status Send(std::span<const std::uint8_t> datagram);
  Status SendTo(const Ipv4Endpoint& to, std::span<const std::uint8_t> datagram);
  // Waits at most `seconds` for a datagram and copies it (cut to `into`'s size) into `into`;
  // its size, or 0 when none came in time. `from`, when given, receives its sender.
  Result<std::size_t> Receive(std::span<std::uint8_t> into, double seconds,
                              Ipv4Endpoint* from = nullptr);

 private:
  explicit UdpSocket(int descriptor) : descriptor_(descriptor) {}
  int descriptor_ = -1;
};

}  // namespace vmb
