/*
 * Gathers status broadcasts from a UDP port for a set time, keeping the latest per MAC address,
 * and returns them sorted by sender address. Hearing none gives an empty list, not a failure.
 */
#include "output/etherdream/EtherDreamDiscovery.h"

#include <algorithm>
#include <array>
#include <map>

#include "base/Clock.h"

namespace vmb {

std::string EtherDreamUnit::MacText() const {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t b : broadcast.mac) {
    if (!text.empty()) text += ':';
    // High nibble first, always two digits: 0x0a gives "0a".
    text += kDigits[b >> 4];
    text += kDigits[b & 0xF];
  }
  return text;
}

Result<std::vector<EtherDreamUnit>> ListenForEtherDreams(const EtherDreamListenRequest& request) {
  const auto failed = [&](const std::string& why) {
    return Failure{"Cannot listen for Ether Dreams on UDP port " + std::to_string(request.port) +
                   ": it " + why + "."};
  };
  Result<UdpSocket> opened = UdpSocket::Open();
  if (!opened) return failed(opened.message());
  UdpSocket& socket = opened.value();
  if (Status bound = socket.Bind(request.port); !bound) return failed(bound.message());

  std::map<std::array<std::uint8_t, 6>, EtherDreamUnit> heard;
  std::array<std::uint8_t, 512> datagram{};
  const double start = SteadySeconds();
  for (double now = start; now - start < request.seconds; now = SteadySeconds()) {
    Ipv4Endpoint from;
    // Waits only for the time left, so a datagram does not restart the full wait: 0.5 s into 1.2 s
    // leaves 0.7 s.
    const Result<std::size_t> got =
        socket.Receive(datagram, request.seconds - (now - start), &from);
    if (!got) break;  // the socket failed: what was heard stands
    if (*got == 0) continue;
    // Beyond the bytes just received, the buffer may still hold an earlier, longer datagram.
    const auto broadcast = etherdream::DecodeBroadcast(std::span(datagram).first(*got));
    if (broadcast) heard[broadcast->mac] = {from.address, *broadcast};
  }
  std::vector<EtherDreamUnit> units;
  for (const auto& [mac, unit] : heard) units.push_back(unit);
  // Being stable, the sort leaves units that share an address in the map's MAC order.
  std::stable_sort(units.begin(), units.end(),
                   [](const auto& a, const auto& b) { return a.address < b.address; });
  return units;
}

}  // namespace vmb
