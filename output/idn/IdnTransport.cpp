/*
 * Puts a `UdpSocket` behind the `IdnTransport` interface. Opening resolves the host, creates the
 * socket and connects it, and the first step that fails ends the attempt with its own failure.
 */
#include "output/idn/IdnTransport.h"

#include "output/idn/UdpSocket.h"

namespace vmb {
namespace {

class UdpTransport : public IdnTransport {
 public:
  explicit UdpTransport(UdpSocket socket) : socket_(std::move(socket)) {}
  Status Send(std::span<const std::uint8_t> datagram) override { return socket_.Send(datagram); }
  Result<std::size_t> Receive(std::span<std::uint8_t> into, double seconds) override {
    return socket_.Receive(into, seconds);
  }

 private:
  UdpSocket socket_;
};

}  // namespace

Result<std::unique_ptr<IdnTransport>> OpenUdpTransport(const std::string& host,
                                                       std::uint16_t port) {
  const Result<Ipv4Endpoint> peer = ResolveIpv4(host, port);
  if (!peer) return peer.failure();
  Result<UdpSocket> socket = UdpSocket::Open();
  if (!socket) return socket.failure();
  // On a failed connect the local `socket` goes out of scope and closes its descriptor.
  if (Status connected = socket.value().Connect(*peer); !connected) return connected.failure();
  // The socket cannot be copied, so its ownership moves into the transport.
  return std::unique_ptr<IdnTransport>(std::make_unique<UdpTransport>(std::move(socket.value())));
}

}  // namespace vmb
