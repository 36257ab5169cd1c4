#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Result.h"
#include "output/idn/IdnPackets.h"
#include "output/idn/UdpSocket.h"

namespace vmb {

// A laser projector service of an IDN unit: what a show can be played to.
struct IdnLaserService {
  std::uint8_t serviceId = 0;
  std::string name;
};

// An IDN unit that answered a scan.
struct IdnUnit {
  Ipv4Endpoint endpoint;  // where it answered from
  std::string unitId;     // its unit ID bytes in hex
  std::string hostName;
  std::uint8_t status = 0;      // idn::UnitStatus bits
  bool listedServices = false;  // whether its service map came in time
  std::vector<IdnLaserService> lasers;

  bool Malfunction() const { return status & idn::kMalfunction; }
  bool Offline() const { return status & idn::kOffline; }
  bool Excluded() const { return status & idn::kExcluded; }
  bool Occupied() const { return status & idn::kOccupied; }
};

// The unit's status bits that keep it from playing as words ("malfunction, occupied"), or ""
// when it is ready.
std::string IdnStatusText(std::uint8_t status);

struct IdnScanRequest {
  std::vector<std::string> hosts;  // HOST or HOST:PORT, the port 7255 when none is given
  bool broadcast = true;           // also to the broadcast address of every IPv4 interface
  double seconds = 0.5;            // how long answers are collected
};

struct IdnScanResult {
  std::vector<IdnUnit> units;  // in the order of their addresses
  // Hosts that could not be asked, each as "HOST: why".
  std::vector<std::string> problems;
};

// Sends a scan request to the broadcast addresses and the named hosts, asks every unit that
// answers for its service map, and collects the answers for `seconds`. Fails only when no
// socket can be opened.
Result<IdnScanResult> ScanForIdn(const IdnScanRequest& request);

}  // namespace vmb
