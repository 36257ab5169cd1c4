#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <memory>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "output/DacSettings.h"
#include "output/OutputChoice.h"
#include "output/idn/IdnDiscovery.h"
#include "output/ieee1284/Ieee1284Port.h"

namespace vmb::cli {
namespace {

constexpr char kDescription[] =
    "Lists the outputs a show can be played to: the parallel ports LPT1 and LPT2 (the device "
    "that answers at each, or the built-in virtual DAC), and the laser services of the IDN "
    "network lasers that answer a scan of the local networks and of the hosts named with "
    "--idn within half a second. Each network laser is named as --dac and output= take it. A "
    "firewall that blocks UDP port 7255 keeps network lasers from answering.";

QString Text(const std::string& bytes) {
  return QString::fromLocal8Bit(bytes);
}

// The device at each parallel port's base address, or none where the virtual DAC answers.
struct ParallelPortFound {
  ParallelPortName port;
  std::optional<std::string> device;
};

std::vector<ParallelPortFound> FindParallelPorts() {
  const std::unique_ptr<PortIo> real = OpenIeee1284Port();
  std::vector<ParallelPortFound> found;
  for (const ParallelPortName& port : kParallelPorts) {
    const auto base = std::uint16_t(port.baseAddress);
    found.push_back(
        {port, real && real->Holds(base) ? std::optional(real->NameAt(base)) : std::nullopt});
  }
  return found;
}

std::string IdnChoiceText(const IdnUnit& unit, const IdnLaserService& laser) {
  return OutputChoiceText(
      {OutputKind::Idn, AddressText(unit.endpoint.address), unit.endpoint.port, laser.serviceId});
}

QJsonObject UnitJson(const IdnUnit& unit) {
  QJsonArray lasers;
  for (const IdnLaserService& laser : unit.lasers)
    lasers.append(QJsonObject{{"serviceId", laser.serviceId},
                              {"name", Text(laser.name)},
                              {"dac", Text(IdnChoiceText(unit, laser))}});
  return QJsonObject{{"address", Text(AddressText(unit.endpoint.address))},
                     {"port", unit.endpoint.port},
                     {"unitId", Text(unit.unitId)},
                     {"hostName", Text(unit.hostName)},
                     {"status", Text(IdnStatusText(unit.status))},
                     {"listedServices", unit.listedServices},
                     {"lasers", lasers}};
}

void PrintJson(const std::vector<ParallelPortFound>& ports, const IdnScanResult& scan) {
  QJsonArray parallel, units, problems;
  for (const ParallelPortFound& p : ports)
    parallel.append(QJsonObject{{"name", Text(std::string(p.port.name))},
                                {"baseAddress", p.port.baseAddress},
                                {"device", p.device ? QJsonValue(Text(*p.device)) : QJsonValue()}});
  for (const IdnUnit& unit : scan.units) units.append(UnitJson(unit));
  for (const std::string& problem : scan.problems) problems.append(Text(problem));
  QTextStream(stdout) << QJsonDocument(QJsonObject{{"parallelPorts", parallel},
                                                   {"idn", units},
                                                   {"problems", problems}})
                             .toJson(QJsonDocument::Compact)
                      << "\n";
}

void PrintText(const std::vector<ParallelPortFound>& ports, const IdnScanResult& scan) {
  QTextStream out(stdout);
  out << "Parallel ports (vmb settings --set output=parallel port=LPT1 or port=LPT2):\n";
  for (const ParallelPortFound& p : ports)
    out << "  " << Text(std::string(p.port.entry)) << ": "
        << (p.device ? Text(*p.device) : QString("no port here; the built-in virtual DAC answers"))
        << "\n";
  out << "Network lasers (IDN):\n";
  if (scan.units.empty()) out << "  none answered\n";
  for (const IdnUnit& unit : scan.units) {
    const std::string status = IdnStatusText(unit.status);
    out << "  unit " << Text(unit.hostName) << " at " << Text(EndpointText(unit.endpoint))
        << " (ID " << Text(unit.unitId) << ")" << (status.empty() ? "" : ": " + Text(status))
        << "\n";
    if (unit.lasers.empty())
      out << (unit.listedServices ? "    no laser service\n" : "    its services did not come\n");
    for (const IdnLaserService& laser : unit.lasers)
      out << "    " << Text(IdnChoiceText(unit, laser)) << "  " << Text(laser.name) << "\n";
  }
  for (const std::string& problem : scan.problems) out << "  " << Text(problem) << "\n";
}

}  // namespace

int RunDacs(const QStringList& arguments) {
  const QCommandLineOption json("json", "One JSON object: parallelPorts, idn and problems.");
  const QCommandLineOption idnHost("idn", "Also ask HOST (port 7255 unless given) for IDN lasers.",
                                   "HOST[:PORT]");
  CommandLine line(kDescription, {json, idnHost});
  if (!line.Parse(arguments, Exactly(0), "give no arguments besides the options"))
    return kExitUsage;
  IdnScanRequest request;
  for (const QString& host : line.Parser().values(idnHost))
    request.hosts.push_back(PathBytes(host));
  const Result<IdnScanResult> scan = ScanForIdn(request);
  if (!scan) {
    PrintError("dacs", scan.message());
    return kExitFailed;
  }
  const std::vector<ParallelPortFound> ports = FindParallelPorts();
  if (line.Parser().isSet(json))
    PrintJson(ports, *scan);
  else
    PrintText(ports, *scan);
  return kExitOk;
}

}  // namespace vmb::cli
