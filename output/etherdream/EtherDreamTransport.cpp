/*
 * Carries the Ether Dream's byte stream over a TCP socket. OpenTcpTransport resolves the host,
 * creates the socket, gives it to a TcpTransport, connects it within a time limit and then sets
 * its options. From then on Send relies on the socket blocking, while Receive waits in poll and
 * reads without blocking. System errors become phrases in SocketFailure.
 */
#include "output/etherdream/EtherDreamTransport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "output/idn/UdpSocket.h"

namespace vmb {
namespace {

constexpr int kConnectMilliseconds = 2000;
// Sending never blocks longer than this, even when the DAC reads nothing.
constexpr timeval kSendTimeout = {1, 0};

Failure SocketFailure(int error) {
  if (error == ECONNREFUSED)
    return Failure{"refuses the connection: no Ether Dream listens on that port"};
  if (error == EPIPE || error == ECONNRESET) return Failure{"closed the connection"};
  // Send gets here when kSendTimeout runs out; Receive turns EAGAIN into 0 bytes instead.
  if (error == EAGAIN || error == EWOULDBLOCK) return Failure{"has answered nothing for a second"};
  return Failure{std::string("cannot be reached (") + std::strerror(error) + ")"};
}

class TcpTransport : public EtherDreamTransport {
 public:
  // Takes ownership of `descriptor`, which the destructor closes; a copy would close it a second
  // time.
  explicit TcpTransport(int descriptor) : descriptor_(descriptor) {}
  ~TcpTransport() override { ::close(descriptor_); }
  TcpTransport(const TcpTransport&) = delete;
  TcpTransport& operator=(const TcpTransport&) = delete;

  Status Send(std::span<const std::uint8_t> bytes) override {
    while (!bytes.empty()) {
      // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE, which by default
      // ends the process, instead of returning EPIPE.
      const ssize_t sent = ::send(descriptor_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent < 0 && errno == EINTR) continue;
      if (sent < 0) return SocketFailure(errno);
      // The socket may take only part: after 3,000 of 5,000 bytes the loop goes on with the last
      // 2,000.
      bytes = bytes.subspan(std::size_t(sent));
    }
    return {};
  }

  Result<std::size_t> Receive(std::span<std::uint8_t> into, double seconds) override {
    pollfd waiting{descriptor_, POLLIN, 0};
    // Rounded up, so that a wait never ends before its time.
    const int milliseconds = seconds > 0 ? int(std::ceil(seconds * 1000)) : 0;
    const int ready = ::poll(&waiting, 1, milliseconds);
    // A wait cut short by a signal counts as nothing received, not as a failure.
    if (ready < 0) return errno == EINTR ? Result<std::size_t>(0) : SocketFailure(errno);
    if (ready == 0) return 0;
    // The socket itself blocks, so MSG_DONTWAIT keeps this read from hanging if poll's report
    // proves empty.
    const ssize_t size = ::recv(descriptor_, into.data(), into.size(), MSG_DONTWAIT);
    // Zero bytes mean the peer closed its end. `into` must have room, since an empty buffer would
    // also give 0.
    if (size == 0) return Failure{"closed the connection"};
    if (size < 0)
      return errno == EAGAIN || errno == EINTR ? Result<std::size_t>(0) : SocketFailure(errno);
    return std::size_t(size);
  }

 private:
  int descriptor_;
};

// Connects `descriptor` to `peer`, waiting at most kConnectMilliseconds; 0 or the error.
int ConnectWithin(int descriptor, const Ipv4Endpoint& peer) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(peer.address);
  address.sin_port = htons(peer.port);
  // The flags are kept to be restored below. Non-blocking, connect returns at once and poll can
  // limit the wait.
  const int flags = ::fcntl(descriptor, F_GETFL);
  ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK);
  if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno != EINPROGRESS) return errno;
    pollfd waiting{descriptor, POLLOUT, 0};
    const int ready = ::poll(&waiting, 1, kConnectMilliseconds);
    if (ready < 0) return errno;
    if (ready == 0) return ETIMEDOUT;
    // A writable socket only shows that the attempt has ended; SO_ERROR tells how, for example
    // with ECONNREFUSED.
    int error = 0;
    socklen_t size = sizeof error;
    ::getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &size);
    if (error != 0) return error;
  }
  ::fcntl(descriptor, F_SETFL, flags);
  return 0;
}

}  // namespace

Result<std::unique_ptr<EtherDreamTransport>> OpenTcpTransport(const std::string& host,
                                                              std::uint16_t port) {
  const Result<Ipv4Endpoint> peer = ResolveIpv4(host, port);
  if (!peer) return peer.failure();
  const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (descriptor < 0) return SocketFailure(errno);
  // The transport owns the descriptor before connecting, so a failed attempt closes it on return.
  auto transport = std::make_unique<TcpTransport>(descriptor);
  if (const int error = ConnectWithin(descriptor, *peer); error != 0) return SocketFailure(error);
  // Commands are small and each waits for its answer: they go out at once.
  const int on = 1;
  ::setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  ::setsockopt(descriptor, SOL_SOCKET, SO_SNDTIMEO, &kSendTimeout, sizeof kSendTimeout);
  return std::unique_ptr<EtherDreamTransport>(std::move(transport));
}

}  // namespace vmb
