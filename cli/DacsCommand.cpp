/*
 * Looks for every kind of output in turn and prints what it found as text or as one JSON object.
 * RunDacs scans for IDN lasers, asks the parallel ports, listens for Ether Dreams and lists the
 * Helios DACs, gathering it all in one Found that either printer reads. The choice text helpers
 * are shared by both printers, so a device is named alike in each.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <memory>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "output/DacSettings.h"
#include "output/OutputChoice.h"
#include "output/etherdream/EtherDreamDiscovery.h"
#include "output/helios/libusb/HeliosUsb.h"
#include "output/idn/IdnDiscovery.h"
#include "output/ieee1284/Ieee1284Port.h"

namespace vmb::cli {
namespace {

constexpr char kDescription[] =
    "Lists the outputs a show can be played to: the parallel ports LPT1 and LPT2 (the device "
    "that answers at each, or the built-in virtual DAC), the laser services of the IDN network "
    "lasers that answer a scan of the local networks and of the hosts named with --idn within "
    "half a second, the Ether Dreams heard broadcasting within a second (on --etherdream-port, "
    "7654 unless given), and the Helios USB DACs attached. Each is named as --dac and output= "
    "take it. A firewall that blocks UDP ports 7255 or 7654 keeps network lasers from being "
    "found.";

// Decodes text in the system's encoding, since both QTextStream and the JSON classes are given
// QStrings here.
QString Text(const std::string& bytes) {
  return QString::fromLocal8Bit(bytes);
}

// The device at each parallel port's base address, or none where the virtual DAC answers.
struct ParallelPortFound {
  ParallelPortName port;
  // Empty where no real port answers; printed as null in JSON and as the virtual DAC's line in the
  // text.
  std::optional<std::string> device;
};

// Gives one row for each entry of kParallelPorts, whether or not a device is there.
std::vector<ParallelPortFound> FindParallelPorts() {
  const std::unique_ptr<PortIo> real = OpenIeee1284Port();
  std::vector<ParallelPortFound> found;
  for (const ParallelPortName& port : kParallelPorts) {
    const auto base = std::uint16_t(port.baseAddress);
    // The order of the tests matters: `real` may be null, and NameAt is asked only about an
    // address that Holds has confirmed. Without a real port interface each row simply has no
    // device.
    found.push_back(
        {port, real && real->Holds(base) ? std::optional(real->NameAt(base)) : std::nullopt});
  }
  return found;
}

// Uses the port in the unit's own endpoint, not a fixed one, so the text names the unit where it
// was found. The service ID tells apart several lasers of one unit.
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
  // An empty `lasers` list has two meanings, and listedServices separates them: true when the unit
  // listed its services and none was a laser, false when the list did not come.
  return QJsonObject{{"address", Text(AddressText(unit.endpoint.address))},
                     {"port", unit.endpoint.port},
                     {"unitId", Text(unit.unitId)},
                     {"hostName", Text(unit.hostName)},
                     {"status", Text(IdnStatusText(unit.status))},
                     {"listedServices", unit.listedServices},
                     {"lasers", lasers}};
}

// Everything found, each kind as its listing gave it.
struct Found {
  std::vector<ParallelPortFound> ports;
  IdnScanResult idn;
  std::vector<EtherDreamUnit> etherDreams;
  std::vector<HeliosDevice> helios;
  // Starts with the IDN scan's own problems; failures of the Ether Dream and Helios searches are
  // appended.
  std::vector<std::string> problems;
};

std::string EtherDreamChoiceText(const EtherDreamUnit& unit) {
  // The address comes from the broadcast's sender record, but the port is the fixed command port,
  // not the one being listened on: --etherdream-port does not change this text. The final 0 fills
  // the service field, which is for IDN.
  return OutputChoiceText(
      {OutputKind::EtherDream, AddressText(unit.address), etherdream::kCommandPort, 0});
}

std::string HeliosChoiceText(const HeliosDevice& device) {
  // A USB device has no address or port, so those stay empty and 0, and the device's index takes
  // the place that holds the service ID for IDN.
  return OutputChoiceText({OutputKind::Helios, {}, 0, std::uint8_t(device.index)});
}

QJsonArray EtherDreamsJson(const std::vector<EtherDreamUnit>& units) {
  QJsonArray list;
  for (const EtherDreamUnit& unit : units)
    list.append(QJsonObject{{"address", Text(AddressText(unit.address))},
                            {"mac", Text(unit.MacText())},
                            {"hardwareRevision", unit.broadcast.hardwareRevision},
                            {"softwareRevision", unit.broadcast.softwareRevision},
                            {"bufferCapacity", unit.broadcast.bufferCapacity},
                            {"maxPointRate", double(unit.broadcast.maxPointRate)},
                            {"dac", Text(EtherDreamChoiceText(unit))}});
  return list;
}

QJsonArray HeliosJson(const std::vector<HeliosDevice>& devices) {
  QJsonArray list;
  for (const HeliosDevice& device : devices)
    list.append(QJsonObject{{"index", int(device.index)},
                            {"name", Text(device.name)},
                            {"firmware", double(device.firmware)},
                            {"problem", Text(device.problem)},
                            {"dac", Text(HeliosChoiceText(device))}});
  return list;
}

void PrintJson(const Found& found) {
  // Problems are part of the object instead of going to standard error, so a reader of the JSON
  // can tell a search that failed from one that found nothing.
  const std::vector<ParallelPortFound>& ports = found.ports;
  const IdnScanResult& scan = found.idn;
  QJsonArray parallel, units, problems;
  for (const ParallelPortFound& p : ports)
    parallel.append(QJsonObject{{"name", Text(std::string(p.port.name))},
                                {"baseAddress", p.port.baseAddress},
                                {"device", p.device ? QJsonValue(Text(*p.device)) : QJsonValue()}});
  for (const IdnUnit& unit : scan.units) units.append(UnitJson(unit));
  for (const std::string& problem : found.problems) problems.append(Text(problem));
  QTextStream(stdout) << QJsonDocument(
                             QJsonObject{{"parallelPorts", parallel},
                                         {"idn", units},
                                         {"etherDream", EtherDreamsJson(found.etherDreams)},
                                         {"helios", HeliosJson(found.helios)},
                                         {"problems", problems}})
                             .toJson(QJsonDocument::Compact)
                      << "\n";
}

// Prints a heading for each kind even when nothing was found, followed by a line saying so. The
// choice text comes first on a device's line, ready to be copied into --dac or output=.
void PrintText(const Found& found) {
  const std::vector<ParallelPortFound>& ports = found.ports;
  const IdnScanResult& scan = found.idn;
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
    // The same distinction as in the JSON: a unit that listed no laser reads differently from one
    // whose list never arrived.
    if (unit.lasers.empty())
      out << (unit.listedServices ? "    no laser service\n" : "    its services did not come\n");
    for (const IdnLaserService& laser : unit.lasers)
      out << "    " << Text(IdnChoiceText(unit, laser)) << "  " << Text(laser.name) << "\n";
  }
  out << "Network lasers (Ether Dream):\n";
  if (found.etherDreams.empty()) out << "  none heard\n";
  for (const EtherDreamUnit& unit : found.etherDreams)
    out << "  " << Text(EtherDreamChoiceText(unit)) << "  MAC " << Text(unit.MacText())
        << ", buffer " << unit.broadcast.bufferCapacity << " points, up to "
        << unit.broadcast.maxPointRate << " points a second\n";
  out << "USB DACs (Helios):\n";
  if (found.helios.empty()) out << "  none attached\n";
  for (const HeliosDevice& device : found.helios)
    out << "  " << Text(HeliosChoiceText(device)) << "  "
        << (device.problem.empty() ? Text(device.name) : Text(device.problem)) << "\n";
  // Problems of all the searches come last, after the Helios rows, and are not sorted under their
  // own headings.
  for (const std::string& problem : found.problems) out << "  " << Text(problem) << "\n";
}

}  // namespace

int RunDacs(const QStringList& arguments) {
  const QCommandLineOption json(
      "json", "One JSON object: parallelPorts, idn, etherDream, helios and problems.");
  const QCommandLineOption idnHost("idn", "Also ask HOST (port 7255 unless given) for IDN lasers.",
                                   "HOST[:PORT]");
  const QCommandLineOption etherDreamPort(
      "etherdream-port", "Listen for Ether Dream broadcasts on PORT (default 7654).", "PORT",
      "7654");
  CommandLine line(kDescription, {json, idnHost, etherDreamPort});
  if (!line.Parse(arguments, Exactly(0), "give no arguments besides the options"))
    return kExitUsage;
  // The "7654" given to the option serves the help; an option that was not typed is not set, so
  // WholeNumber returns kBroadcastPort. 0 or 70000 is a usage error.
  const std::optional<std::int64_t> listenPort =
      line.WholeNumber(etherDreamPort, {1, 65535}, etherdream::kBroadcastPort);
  if (!listenPort) return kExitUsage;
  IdnScanRequest request;
  // --idn may be repeated, and each value becomes one more host to ask.
  for (const QString& host : line.Parser().values(idnHost))
    request.hosts.push_back(PathBytes(host));
  const Result<IdnScanResult> scan = ScanForIdn(request);
  // A failed IDN scan ends the command with nothing listed, unlike the two searches below, whose
  // failures only add a problem.
  if (!scan) {
    PrintError("dacs", scan.message());
    return kExitFailed;
  }
  // The values follow the order of Found's fields, so reordering the fields means reordering them
  // here. The parallel ports are asked only now, after the scan has succeeded.
  Found found{FindParallelPorts(), *scan, {}, {}, scan->problems};
  // The cast loses nothing, as WholeNumber has kept the port within 1 to 65535. `heard` stays in
  // scope in the else branch, which reads its message.
  if (const auto heard = ListenForEtherDreams({.port = std::uint16_t(*listenPort)}))
    found.etherDreams = *heard;
  else
    found.problems.push_back(heard.message());
  if (const auto attached = ListHeliosUsb())
    found.helios = *attached;
  else
    found.problems.push_back(attached.message());
  if (line.Parser().isSet(json))
    PrintJson(found);
  else
    PrintText(found);
  // Finding no device, or having problems to list, still counts as success.
  return kExitOk;
}

}  // namespace vmb::cli
