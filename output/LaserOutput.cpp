/*
 * Turns a stored choice of laser into the output object that plays to it. The kind picks the
 * class, and each object gets the target or number it needs along with the DAC settings. Only an
 * IDN choice that names no service sends a question over the network first, so that is the slow
 * path, and its failure goes back to the caller unchanged.
 */
#include "output/LaserOutput.h"

#include <string>

#include "base/Text.h"
#include "output/etherdream/EtherDreamOutput.h"
#include "output/idn/IdnDiscovery.h"
#include "output/idn/IdnOutput.h"

namespace vmb {
namespace {

// The IDN service to play to: the one named, or the first laser of the unit at the address.
Result<IdnTarget> FindIdnTarget(const OutputChoice& choice) {
  IdnTarget target{choice.Host, choice.Port, choice.ServiceId, {}};
  // A named service is taken as it stands: the unit is not asked, and serviceName stays empty.
  if (choice.ServiceId != 0) return target;
  const std::string where = choice.Host + ":" + std::to_string(choice.Port);
  const Result<IdnScanResult> scan = ScanForIdn({{where}, false, 0.5});
  if (!scan) return scan.failure();
  for (const IdnUnit& unit : scan->units) {
    // Answers from another port are passed over, and front() below needs a list that is not empty.
    if (unit.endpoint.port != choice.Port || unit.lasers.empty()) continue;
    target.serviceId = unit.lasers.front().serviceId;
    target.serviceName = unit.lasers.front().name;
    return target;
  }
  const std::string why =
      scan->problems.empty() ? "nothing answered, or it lists no laser" : scan->problems.front();
  return Failure{"The network laser at " + where + " cannot be played to: " + why +
                 ". Is it on and reachable (UDP port " + std::to_string(choice.Port) +
                 " through any firewall)?"};
}

}  // namespace

Result<std::unique_ptr<FrameOutput>> MakeLaserOutput(const OutputChoice& choice,
                                                     const DacSettings& dac, HeliosLink helios) {
  switch (choice.Kind) {
    case OutputKind::Idn: {
      const Result<IdnTarget> target = FindIdnTarget(choice);
      if (!target) return target.failure();
      return std::unique_ptr<FrameOutput>(std::make_unique<IdnOutput>(*target, dac));
    }
    case OutputKind::EtherDream:
      return std::unique_ptr<FrameOutput>(
          std::make_unique<EtherDreamOutput>(EtherDreamTarget{choice.Host, choice.Port}, dac));
    case OutputKind::Helios:
      // The link came by value and is handed on only here; for the other kinds it goes away with
      // the call.
      return std::unique_ptr<FrameOutput>(
          std::make_unique<HeliosOutput>(choice.ServiceId, dac, std::move(helios)));
    case OutputKind::ParallelPort:
      break;
  }
  return Failure{
      VMB_TEXT("The parallel port's DAC is played by its engines, not as a laser output.")};
}

}  // namespace vmb
