/*
 * Finds IDN units by sending scan requests over one UDP socket and gathering replies until a
 * deadline. The first scan reply from an address creates its unit and triggers a service map
 * request; the map that comes back fills in the unit's laser services. Both kinds of reply arrive
 * in the same loop, in whatever order units answer. Trouble with a named host is noted in the
 * result and does not end the scan.
 */
#include "output/idn/IdnDiscovery.h"

#include <array>
#include <map>

#include "base/Clock.h"

namespace vmb {
namespace {

std::string HexOf(const std::vector<std::uint8_t>& bytes) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 0xF];
  }
  return text;
}

}  // namespace

std::string IdnStatusText(std::uint8_t status) {
  struct Bit {
    std::uint8_t mask;
    const char* word;
  };
  std::string text;
  // The order of this list sets the order of the words, and status bits outside it are left out of
  // the text.
  for (const Bit bit : {Bit{idn::kMalfunction, "malfunction"}, Bit{idn::kOffline, "offline"},
                        Bit{idn::kExcluded, "excluded"}, Bit{idn::kOccupied, "occupied"}}) {
    if (!(status & bit.mask)) continue;
    if (!text.empty()) text += ", ";
    text += bit.word;
  }
  return text;
}

Result<IdnScanResult> ScanForIdn(const IdnScanRequest& request) {
  Result<UdpSocket> opened = UdpSocket::Open();
  if (!opened) return Failure{"No socket for the IDN scan: it " + opened.message() + "."};
  UdpSocket& socket = opened.value();
  IdnScanResult result;
  idn::Sequence sequence;
  const auto scan = [&](const Ipv4Endpoint& to) {
    return socket.SendTo(to, idn::HeaderOnly(idn::kScanRequest, sequence.Take()));
  };

  // An interface whose broadcast cannot be sent to has no units to find; it is passed over.
  if (request.broadcast && socket.EnableBroadcast())
    for (const std::uint32_t address : InterfaceBroadcastAddresses())
      (void)scan({address, idn::kPort});
  for (const std::string& host : request.hosts) {
    const Result<HostAndPort> named = ParseHostAndPort(host, idn::kPort);
    if (!named) {
      result.problems.push_back(host + ": " + named.message());
      continue;
    }
    const Result<Ipv4Endpoint> endpoint = ResolveIpv4(named->host, named->port);
    // A name that does not resolve and a request that cannot be sent both end up as this host's
    // problem.
    Status sent = endpoint ? scan(*endpoint) : Status(endpoint.failure());
    if (!sent) result.problems.push_back(host + ": " + sent.message());
  }

  // Keyed by the answering address, so a unit reached both by broadcast and by name appears once,
  // and the result comes out in address order.
  std::map<Ipv4Endpoint, IdnUnit> units;
  std::array<std::uint8_t, idn::kMaxDatagram> datagram{};
  const double deadline = SteadySeconds() + request.seconds;
  for (double now = SteadySeconds(); now < deadline; now = SteadySeconds()) {
    Ipv4Endpoint from;
    // Waits only for the time left: 0.3 seconds into a scan of 0.5, this passes 0.2, so replies do
    // not extend the scan.
    const Result<std::size_t> got = socket.Receive(datagram, deadline - now, &from);
    if (!got || *got == 0) continue;
    const std::span<const std::uint8_t> bytes(datagram.data(), *got);
    if (const std::optional<idn::ScanReply> reply = idn::DecodeScanResponse(bytes)) {
      // Has to be looked up before `units[from]`, which inserts the entry. A repeated scan reply
      // then refreshes the unit without asking for its services again.
      const bool known = units.contains(from);
      IdnUnit& unit = units[from];
      unit.endpoint = from;
      unit.unitId = HexOf(reply->unitId);
      unit.hostName = reply->hostName;
      unit.status = reply->status;
      if (!known)
        (void)socket.SendTo(from, idn::HeaderOnly(idn::kServiceMapRequest, sequence.Take()));
    } else if (const auto services = idn::DecodeServiceMapResponse(bytes)) {
      const auto unit = units.find(from);
      // A service map from an address that has sent no scan reply is ignored.
      if (unit == units.end()) continue;
      unit->second.listedServices = true;
      // A repeated service map replaces the earlier lasers instead of adding them twice.
      unit->second.lasers.clear();
      for (const idn::ServiceEntry& service : *services)
        if (service.serviceType == idn::kLaserProjectorService)
          unit->second.lasers.push_back({service.serviceId, service.name});
    }
  }
  for (auto& [endpoint, unit] : units) result.units.push_back(std::move(unit));
  return result;
}

}  // namespace vmb
