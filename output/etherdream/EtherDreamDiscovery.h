#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Result.h"
#include "output/etherdream/EtherDreamPackets.h"
#include "output/idn/UdpSocket.h"

namespace vmb {

// An Ether Dream heard by its status broadcast.
struct EtherDreamUnit {
  std::uint32_t address = 0;  // where the broadcast came from; its commands go to TCP 7765 there
  etherdream::Broadcast broadcast;  // the last one heard

  // "00:11:22:aa:bb:cc".
  std::string MacText() const;
};

struct EtherDreamListenRequest {
  std::uint16_t port = etherdream::kBroadcastPort;
  // Each DAC broadcasts once a second: a little more than that hears every one.
  double seconds = 1.2;
};

// Listens for the broadcasts for `seconds` and gives each DAC heard once, by its MAC address, in
// the order of their addresses. Fails only when the port cannot be listened on.
Result<std::vector<EtherDreamUnit>> ListenForEtherDreams(const EtherDreamListenRequest& request);

}  // namespace vmb
