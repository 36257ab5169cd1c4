/*
 * Keeps the choice of laser in two forms, a fixed binary record in the settings folder and a short
 * command-line text, and converts both ways. Encode and Decode share the offsets below, so a field
 * moved in one moves in the other. OutputChoiceText and ParseOutputChoice share the prefixes and
 * default ports, so a port or number the text leaves out comes back as the same value when parsed.
 */
#include "output/OutputChoice.h"

#include <charconv>
#include <optional>

#include "output/etherdream/EtherDreamPackets.h"
#include "output/idn/IdnPackets.h"

namespace vmb {
namespace {

// Offsets of the fields in output.dat.
constexpr std::size_t kKindAt = 0;
constexpr std::size_t kPortAt = 1;
constexpr std::size_t kServiceAt = 3;
constexpr std::size_t kHostLengthAt = 4;
// The host comes last, so that its length can vary: at its longest it fills bytes 5 to 259, and 5
// + 255 is kOutputChoiceSize.
constexpr std::size_t kHostAt = 5;
constexpr std::uint16_t kIdnPort = idn::kPort;
constexpr std::uint16_t kEtherDreamPort = etherdream::kCommandPort;
constexpr std::string_view kParallelText = "parallel";
constexpr std::string_view kIdnPrefix = "idn:";
constexpr std::string_view kEtherDreamPrefix = "etherdream:";
constexpr std::string_view kHeliosText = "helios";

SettingsRecord Encode(const OutputChoice& choice) {
  SettingsRecord record(kOutputChoiceSize);
  record.SetByte(kKindAt, std::uint8_t(choice.Kind));
  record.SetLittle16(kPortAt, choice.Port);
  record.SetByte(kServiceAt, choice.ServiceId);
  record.SetByte(kHostLengthAt, std::uint8_t(choice.Host.size()));
  for (std::size_t k = 0; k < choice.Host.size(); ++k)
    record.SetByte(kHostAt + k, std::uint8_t(choice.Host[k]));
  return record;
}

Result<OutputChoice> Decode(const SettingsRecord& record, const std::filesystem::path& path) {
  OutputChoice choice;
  if (record.Held() == 0) return choice;
  const std::uint8_t kind = record.Byte(kKindAt);
  // This test relies on the kinds being numbered without gaps and Helios being the last; a kind
  // added after it must take its place here, or saved files naming it are refused.
  if (kind > std::uint8_t(OutputKind::Helios))
    return Failure{path.string() + " names an output kind this program does not know (" +
                   std::to_string(kind) + ")."};
  choice.Kind = OutputKind(kind);
  choice.Port = record.Little16(kPortAt);
  choice.ServiceId = record.Byte(kServiceAt);
  const std::size_t length = record.Byte(kHostLengthAt);
  // The host may end before the full record does, but not beyond the bytes held: with 20 held, a
  // length of 15 passes (5 + 15) and 16 fails.
  if (length > kMostHostBytes || kHostAt + length > record.Held())
    return Failure{path.string() + " is damaged: its host name runs past its end."};
  for (std::size_t k = 0; k < length; ++k) choice.Host.push_back(char(record.Byte(kHostAt + k)));
  return choice;
}

// The whole text must be decimal digits: from_chars takes no plus sign or leading space for an
// unsigned, a value too big for it is an error, and stopping before the end refuses "80x".
std::optional<unsigned> Number(std::string_view text, unsigned most) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty() || value > most)
    return std::nullopt;
  return value;
}

}  // namespace

Status ReadOutputChoice(const std::filesystem::path& appDir, OutputChoice& choice) {
  const std::filesystem::path path = appDir / kOutputChoiceFileName;
  const Result<SettingsRecord> record = ReadSettingsFile(path, kOutputChoiceSize);
  if (!record) return record.failure();
  const Result<OutputChoice> decoded = Decode(*record, path);
  if (!decoded) return decoded.failure();
  choice = *decoded;
  return {};
}

Status SaveOutputChoice(const std::filesystem::path& appDir, const OutputChoice& choice) {
  return WriteSettingsFile(appDir / kOutputChoiceFileName, Encode(choice));
}

Status PrepareOutputChoice(SettingsChange& change, const OutputChoice& choice) {
  return change.Prepare(kOutputChoiceFileName, Encode(choice));
}

std::string OutputChoiceText(const OutputChoice& choice) {
  switch (choice.Kind) {
    case OutputKind::ParallelPort:
      return std::string(kParallelText);
    case OutputKind::Helios:
      // Number 0 is left out because the bare word parses to 0.
      return std::string(kHeliosText) +
             (choice.ServiceId != 0 ? ":" + std::to_string(choice.ServiceId) : "");
    case OutputKind::Idn:
    case OutputKind::EtherDream:
      break;
  }
  const bool idn = choice.Kind == OutputKind::Idn;
  std::string text = std::string(idn ? kIdnPrefix : kEtherDreamPrefix) + choice.Host;
  // The default differs by kind, so an Ether Dream set to the IDN port still has its port written
  // out.
  if (choice.Port != (idn ? kIdnPort : kEtherDreamPort)) text += ":" + std::to_string(choice.Port);
  if (idn && choice.ServiceId != 0) text += "/" + std::to_string(choice.ServiceId);
  return text;
}

namespace {

// HOST[:PORT][/SERVICE] after the kind's prefix, into `choice`; false when it is not that.
bool ParseNetworkLaser(std::string_view text, bool takesService, OutputChoice& choice) {
  // The service is cut off before the port is looked for, since it stands last: "lab:7300/2" gives
  // service 2, then port 7300, then host "lab". With the port first, "7300/2" would not read as a
  // number.
  if (const std::size_t slash = text.rfind('/'); takesService && slash != std::string_view::npos) {
    const std::optional<unsigned> service = Number(text.substr(slash + 1), 255);
    // A written 0 is refused: asking for the first laser is done by leaving the service out.
    if (!service || *service == 0) return false;
    choice.ServiceId = std::uint8_t(*service);
    text = text.substr(0, slash);
  }
  // Without a colon the port stays at the default the caller has put in `choice`.
  if (const std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
    const std::optional<unsigned> port = Number(text.substr(colon + 1), 65535);
    if (!port || *port == 0) return false;
    choice.Port = std::uint16_t(*port);
    text = text.substr(0, colon);
  }
  // A slash still here is one too many ("lab/1/2" leaves "lab/1") or belongs to a kind that takes
  // no service. The length limit is what lets the host fit its field in the record.
  if (text.empty() || text.size() > kMostHostBytes || text.find('/') != std::string_view::npos)
    return false;
  choice.Host = std::string(text);
  return true;
}

}  // namespace

Result<OutputChoice> ParseOutputChoice(std::string_view text) {
  // Built up front because each refusal below returns it, and `text` loses its prefix on the way.
  const Failure wrong{"'" + std::string(text) +
                      "': give parallel, idn:HOST[:PORT][/SERVICE], etherdream:HOST[:PORT] or "
                      "helios[:N] (a port 1 to 65535, a service 1 to 255, a DAC number 0 to 255)"};
  if (text == kParallelText) return OutputChoice{};
  if (text == kHeliosText) return OutputChoice{OutputKind::Helios, {}, 0, 0};
  if (text.starts_with(std::string(kHeliosText) + ":")) {
    const std::optional<unsigned> number = Number(text.substr(kHeliosText.size() + 1), 255);
    if (!number) return wrong;
    return OutputChoice{OutputKind::Helios, {}, 0, std::uint8_t(*number)};
  }
  OutputChoice choice;
  if (text.starts_with(kIdnPrefix)) {
    choice = {OutputKind::Idn, {}, kIdnPort, 0};
    text.remove_prefix(kIdnPrefix.size());
  } else if (text.starts_with(kEtherDreamPrefix)) {
    choice = {OutputKind::EtherDream, {}, kEtherDreamPort, 0};
    text.remove_prefix(kEtherDreamPrefix.size());
  } else {
    return wrong;
  }
  // Fields may already be filled when this fails, which does no harm because `choice` is local and
  // is dropped.
  if (!ParseNetworkLaser(text, choice.Kind == OutputKind::Idn, choice)) return wrong;
  return choice;
}

}  // namespace vmb
