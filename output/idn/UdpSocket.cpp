/*
 * Wraps IPv4 datagram sockets and the address lookups around them, and turns system errors into
 * phrases for the user. Addresses and ports are in host byte order throughout the interface and
 * are converted only where they meet the system's structures. A `UdpSocket` comes from `Open` and
 * owns its descriptor; `Connect` must come before `Send`, while `SendTo` names its receiver on
 * each call.
 */
#include "output/idn/UdpSocket.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

namespace vmb {
namespace {

// Sending one datagram never blocks longer than this, even with a full send buffer.
constexpr timeval kSendTimeout = {1, 0};

Failure SocketFailure(int error) {
  if (error == ECONNREFUSED)
    return Failure{"refuses the connection: no IDN receiver listens on that port"};
  return Failure{std::string("cannot be reached (") + std::strerror(error) + ")"};
}

sockaddr_in SocketAddress(const Ipv4Endpoint& endpoint) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(endpoint.address);
  address.sin_port = htons(endpoint.port);
  return address;
}

// Must be given the result of the send call directly, since `errno` is read here and another
// system call in between could change it.
Status SentWhole(ssize_t sent, std::size_t size) {
  if (sent < 0) return SocketFailure(errno);
  // A datagram goes out whole or not at all, so a differing count is reported as a message of the
  // wrong size.
  if (std::size_t(sent) != size) return SocketFailure(EMSGSIZE);
  return {};
}

}  // namespace

std::string AddressText(std::uint32_t address) {
  const in_addr in{htonl(address)};
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &in, text, sizeof text);
  return text;
}

std::string EndpointText(const Ipv4Endpoint& endpoint) {
  return AddressText(endpoint.address) + ":" + std::to_string(endpoint.port);
}

Result<HostAndPort> ParseHostAndPort(const std::string& text, std::uint16_t defaultPort) {
  const std::size_t colon = text.rfind(':');
  HostAndPort parsed{text.substr(0, colon), defaultPort};
  if (colon != std::string::npos) {
    const char* first = text.data() + colon + 1;
    const char* last = text.data() + text.size();
    unsigned port = 0;
    const auto [end, error] = std::from_chars(first, last, port);
    // The port is parsed into a wider type so that 70000 is rejected instead of wrapping. An empty
    // port, as in "laser:", and trailing characters, as in "laser:80x", fail as well.
    if (first == last || error != std::errc() || end != last || port == 0 || port > 65535)
      return Failure{"\"" + text + "\" names no UDP port after its colon (1 to 65535)."};
    parsed.port = std::uint16_t(port);
  }
  if (parsed.host.empty()) return Failure{"\"" + text + "\" names no host."};
  return parsed;
}

Result<Ipv4Endpoint> ResolveIpv4(const std::string& host, std::uint16_t port) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  const int error = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
  if (error != 0 || found == nullptr)
    return Failure{std::string("cannot be reached (its name is not known: ") +
                   ::gai_strerror(error) + ")"};
  const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  // Only the first address found is used; it is copied out before the list that holds it is freed.
  const Ipv4Endpoint endpoint{ntohl(address->sin_addr.s_addr), port};
  ::freeaddrinfo(found);
  return endpoint;
}

std::vector<std::uint32_t> InterfaceBroadcastAddresses() {
  std::vector<std::uint32_t> addresses;
  ifaddrs* interfaces = nullptr;
  // A failed query gives an empty list, just as having no suitable interface does.
  if (::getifaddrs(&interfaces) != 0) return addresses;
  for (const ifaddrs* i = interfaces; i != nullptr; i = i->ifa_next) {
    const bool broadcasts = (i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_BROADCAST);
    // The flags are tested first because the same field holds the peer's address on a
    // point-to-point interface. It can also be null or of another address family.
    if (!broadcasts || i->ifa_broadaddr == nullptr || i->ifa_broadaddr->sa_family != AF_INET)
      continue;
    const auto* address = reinterpret_cast<const sockaddr_in*>(i->ifa_broadaddr);
    addresses.push_back(ntohl(address->sin_addr.s_addr));
  }
  ::freeifaddrs(interfaces);
  return addresses;
}

Result<UdpSocket> UdpSocket::Open() {
  // The close-on-exec flag keeps the descriptor from leaking into programs that this process
  // starts.
  const int descriptor = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (descriptor < 0) return SocketFailure(errno);
  ::setsockopt(descriptor, SOL_SOCKET, SO_SNDTIMEO, &kSendTimeout, sizeof kSendTimeout);
  return UdpSocket(descriptor);
}

// The source is left with -1, which its destructor skips, so the descriptor is closed only once.
UdpSocket::UdpSocket(UdpSocket&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
  // The old descriptor passes to `other`, whose destructor closes it later; assigning a socket to
  // itself changes nothing.
  std::swap(descriptor_, other.descriptor_);
  return *this;
}

UdpSocket::~UdpSocket() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

Status UdpSocket::EnableBroadcast() {
  const int on = 1;
  if (::setsockopt(descriptor_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
    return SocketFailure(errno);
  return {};
}

Status UdpSocket::Bind(std::uint16_t port) {
  // Address reuse has to be set before `bind` to have an effect on it.
  const int on = 1;
  ::setsockopt(descriptor_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const sockaddr_in address = SocketAddress({INADDR_ANY, port});
  if (::bind(descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    return SocketFailure(errno);
  return {};
}

Status UdpSocket::Connect(const Ipv4Endpoint& peer) {
  const sockaddr_in address = SocketAddress(peer);
  if (::connect(descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    return SocketFailure(errno);
  return {};
}

Status UdpSocket::Send(std::span<const std::uint8_t> datagram) {
  // `MSG_NOSIGNAL` makes a broken link come back as an error instead of raising SIGPIPE.
  return SentWhole(::send(descriptor_, datagram.data(), datagram.size(), MSG_NOSIGNAL),
                   datagram.size());
}

Status UdpSocket::SendTo(const Ipv4Endpoint& to, std::span<const std::uint8_t> datagram) {
  const sockaddr_in address = SocketAddress(to);
  return SentWhole(::sendto(descriptor_, datagram.data(), datagram.size(), MSG_NOSIGNAL,
                            reinterpret_cast<const sockaddr*>(&address), sizeof address),
                   datagram.size());
}

Result<std::size_t> UdpSocket::Receive(std::span<std::uint8_t> into, double seconds,
                                       Ipv4Endpoint* from) {
  pollfd waiting{descriptor_, POLLIN, 0};
  // Rounded up, so that a wait never ends before its time.
  const int milliseconds = seconds > 0 ? int(std::ceil(seconds * 1000)) : 0;
  // The wait is in whole milliseconds: 0.0015 seconds becomes 2, and zero or a negative time only
  // checks for a datagram already there.
  const int ready = ::poll(&waiting, 1, milliseconds);
  // A signal that interrupts the wait counts as no datagram, so 0 can be returned early.
  if (ready < 0) return errno == EINTR ? Result<std::size_t>(0) : SocketFailure(errno);
  if (ready == 0) return 0;
  sockaddr_in sender{};
  socklen_t senderSize = sizeof sender;
  // The socket can be reported ready and still have nothing to read, for instance when the
  // datagram is dropped for a bad checksum. Without `MSG_DONTWAIT` this call could then block
  // beyond the requested time.
  const ssize_t size = ::recvfrom(descriptor_, into.data(), into.size(), MSG_DONTWAIT,
                                  reinterpret_cast<sockaddr*>(&sender), &senderSize);
  if (size < 0)
    return errno == EAGAIN || errno == EINTR ? Result<std::size_t>(0) : SocketFailure(errno);
  // The sender is stored only once a datagram has been read; on a timeout or a failure `from` is
  // left untouched.
  if (from != nullptr) *from = {ntohl(sender.sin_addr.s_addr), ntohs(sender.sin_port)};
  return std::size_t(size);
}

}  // namespace vmb
