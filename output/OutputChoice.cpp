#include "output/OutputChoice.h"

#include <charconv>
#include <optional>

namespace vmb {
namespace {

// Offsets of the fields in output.dat.
constexpr std::size_t kKindAt = 0;
constexpr std::size_t kPortAt = 1;
constexpr std::size_t kServiceAt = 3;
constexpr std::size_t kHostLengthAt = 4;
constexpr std::size_t kHostAt = 5;
constexpr std::uint16_t kIdnPort = 7255;
constexpr std::string_view kParallelText = "parallel";
constexpr std::string_view kIdnPrefix = "idn:";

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
  if (kind > std::uint8_t(OutputKind::Idn))
    return Failure{path.string() + " names an output kind this program does not know (" +
                   std::to_string(kind) + ")."};
  choice.Kind = OutputKind(kind);
  choice.Port = record.Little16(kPortAt);
  choice.ServiceId = record.Byte(kServiceAt);
  const std::size_t length = record.Byte(kHostLengthAt);
  if (length > kMostHostBytes || kHostAt + length > record.Held())
    return Failure{path.string() + " is damaged: its host name runs past its end."};
  for (std::size_t k = 0; k < length; ++k) choice.Host.push_back(char(record.Byte(kHostAt + k)));
  return choice;
}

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
  if (choice.Kind == OutputKind::ParallelPort) return std::string(kParallelText);
  std::string text = std::string(kIdnPrefix) + choice.Host;
  if (choice.Port != kIdnPort) text += ":" + std::to_string(choice.Port);
  if (choice.ServiceId != 0) text += "/" + std::to_string(choice.ServiceId);
  return text;
}

Result<OutputChoice> ParseOutputChoice(std::string_view text) {
  if (text == kParallelText) return OutputChoice{};
  const Failure wrong{"'" + std::string(text) +
                      "': give parallel or idn:HOST[:PORT][/SERVICE] (a port 1 to 65535, a "
                      "service 1 to 255)"};
  if (!text.starts_with(kIdnPrefix)) return wrong;
  text.remove_prefix(kIdnPrefix.size());
  OutputChoice choice{OutputKind::Idn, {}, kIdnPort, 0};
  if (const std::size_t slash = text.rfind('/'); slash != std::string_view::npos) {
    const std::optional<unsigned> service = Number(text.substr(slash + 1), 255);
    if (!service || *service == 0) return wrong;
    choice.ServiceId = std::uint8_t(*service);
    text = text.substr(0, slash);
  }
  if (const std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
    const std::optional<unsigned> port = Number(text.substr(colon + 1), 65535);
    if (!port || *port == 0) return wrong;
    choice.Port = std::uint16_t(*port);
    text = text.substr(0, colon);
  }
  if (text.empty() || text.size() > kMostHostBytes) return wrong;
  choice.Host = std::string(text);
  return choice;
}

}  // namespace vmb
