/*
 * Reads three settings files into one Settings value, changes it if asked, saves the files
 * concerned and prints the result. ParseChange turns a KEY=VALUE into a Change, which pairs a
 * ready assignment with the file it belongs to. RunSettings collects these before it chooses the
 * folder, then reads, applies and saves under one SettingsChange. That order matters, since
 * reading fills the same Settings that the changes are applied to. Printing comes last and works
 * from that value, as text or JSON.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/SettingsOption.h"
#include "output/DacSettings.h"
#include "output/OutputChoice.h"
#include "output/OutputEngine.h"
#include "output/TtlTable.h"

namespace vmb::cli {
namespace {

constexpr char kDescription[] =
    "Prints the output (output.dat), the DAC settings (dac.dat) and the TTL colour table "
    "(PaletteTTL.dat) of a settings folder, reading them as the program does; a missing file "
    "reads as zeros and is not created. With --set, changes them first and saves them as the "
    "program's dialogs do, while other programs wait to change the folder, and replaces no "
    "file unless every file changed could be written whole. Keys: output (parallel, "
    "idn:HOST[:PORT][/SERVICE] or etherdream:HOST[:PORT] for a network laser, helios[:N] for a "
    "Helios USB DAC), port (LPT1, LPT2 or a base address), dac "
    "(0, 1, 2, \"Norm DAC 08\", \"DAC0832\" or \"Laser Controller PWM\"), invert-x, invert-y, "
    "swap-xy and ttl-preview (0 or 1), ttl.N for colour index N from 0 to 255 (letters of r, g "
    "and b, or a byte from 0 to 255).";

// The settings files of a folder, as the program holds them.
struct Settings {
  DacSettings dac;
  TtlSettings ttl;
  OutputChoice output;
};

enum class SettingsFileName { Dac, Ttl, Output };

// One KEY=VALUE, checked: the change it makes and the file it touches.
struct Change {
  // Holds the value already parsed, so applying it has no input left to refuse.
  std::function<void(Settings&)> apply;
  SettingsFileName file = SettingsFileName::Dac;
};

QString Name(std::string_view text) {
  // The length is passed along because a string_view need not end in a zero byte.
  return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// Both limits are included, and text that is no number or does not fit an int gives nothing. Base
// 0 takes the base from the prefix, as C does: 0x378 gives 888 and 010 gives 8. With the default
// base 10, 0x378 is refused.
std::optional<int> WholeNumber(const QString& text, int least, int most, int base = 10) {
  bool ok = false;
  const int value = text.toInt(&ok, base);
  if (!ok || value < least || value > most) return std::nullopt;
  return value;
}

std::optional<std::int16_t> PortValue(const QString& text) {
  // Names are tried before numbers and in either letter case, so lpt1 works like LPT1.
  for (const ParallelPortName& port : kParallelPorts)
    if (text.compare(Name(port.name), Qt::CaseInsensitive) == 0) return port.baseAddress;
  // A base address in decimal or, with 0x, in hex; stored as the 16 bits of an I/O address.
  const std::optional<int> address = WholeNumber(text, 0, 0xFFFF, 0);
  if (!address) return std::nullopt;
  // Going through the unsigned type keeps all 16 bits, though the stored number turns negative
  // from 0x8000 on: 0xD010 is 53264 and is stored as 53264 - 65536 = -12272.
  return std::int16_t(std::uint16_t(*address));
}

std::optional<std::int16_t> DacValue(const QString& text) {
  // The position in kDacTypeNames is the number stored, so reordering that table would change what
  // saved files mean. The digits are compared as text, which refuses 01.
  for (std::size_t k = 0; k < kDacTypeNames.size(); ++k)
    if (text == QString::number(k) ||
        text.compare(Name(kDacTypeNames[k]), Qt::CaseInsensitive) == 0)
      return std::int16_t(k);
  return std::nullopt;
}

std::optional<std::uint8_t> FlagValue(const QString& text) {
  if (text == "0") return 0;
  if (text == "1") return 1;
  return std::nullopt;
}

// Letters of r, g and b (the red, green and blue bits), or the whole byte as a number.
std::optional<std::uint8_t> TtlValue(const QString& text) {
  // A number is tried first. One out of range, such as 256, falls through to the letters and is
  // refused there at its first digit.
  if (const std::optional<int> byte = WholeNumber(text, 0, 255)) return std::uint8_t(*byte);
  // Without this test an empty value would pass the loop and clear the entry to 0.
  if (text.isEmpty()) return std::nullopt;
  std::uint8_t bits = 0;
  // The bits are combined with OR, so order, case and repeats make no difference: gr and RGG both
  // give red and green.
  for (const QChar letter : text.toLower()) {
    if (letter == 'r')
      bits |= kTtlRed;
    else if (letter == 'g')
      bits |= kTtlGreen;
    else if (letter == 'b')
      bits |= kTtlBlue;
    else
      return std::nullopt;
  }
  return bits;
}

// The change that KEY=VALUE makes, or a usage error's text.
using ChangeOrError = std::variant<Change, QString>;

// Joins a parsed value to its place in Settings. `field` gives a reference into whichever Settings
// it is handed, so the change can be built before one has been read; the value is copied into the
// closure because it must outlive this call. An empty `value` becomes the error text.
template <typename Value, typename Field>
ChangeOrError Assign(std::optional<Value> value, const QString& pair, SettingsFileName file,
                     Field field) {
  if (!value) return QString("'%1': not a value this key takes").arg(pair);
  return Change{[v = *value, field](Settings& s) { field(s) = v; }, file};
}

ChangeOrError ParseChange(const QString& pair) {
  const qsizetype equals = pair.indexOf('=');
  // Covers a missing equals sign (-1) and an empty key (0). The split is at the first sign, so a
  // value may contain more of them, and an empty value is left for the key's own parser to judge.
  if (equals <= 0) return QString("'%1': give KEY=VALUE").arg(pair);
  const QString key = pair.left(equals);
  const QString value = pair.mid(equals + 1);
  constexpr SettingsFileName dac = SettingsFileName::Dac, ttl = SettingsFileName::Ttl;
  if (key == "output") {
    const Result<OutputChoice> choice = ParseOutputChoice(PathBytes(value));
    // The parser's own message is passed on here, so Assign below is always given a value.
    if (!choice) return QString::fromStdString(choice.message());
    return Assign(std::optional(*choice), pair, SettingsFileName::Output,
                  [](Settings& s) -> OutputChoice& { return s.output; });
  }
  if (key == "port")
    return Assign(PortValue(value), pair, dac,
                  [](Settings& s) -> std::int16_t& { return s.dac.BaseAddress; });
  if (key == "dac")
    return Assign(DacValue(value), pair, dac,
                  [](Settings& s) -> std::int16_t& { return s.dac.DacType; });
  if (key == "invert-x")
    return Assign(FlagValue(value), pair, dac,
                  [](Settings& s) -> std::uint8_t& { return s.dac.InvertX; });
  if (key == "invert-y")
    return Assign(FlagValue(value), pair, dac,
                  [](Settings& s) -> std::uint8_t& { return s.dac.InvertY; });
  if (key == "swap-xy")
    return Assign(FlagValue(value), pair, dac,
                  [](Settings& s) -> std::uint8_t& { return s.dac.SwapXY; });
  if (key == "ttl-preview")
    return Assign(FlagValue(value), pair, ttl,
                  [](Settings& s) -> std::uint8_t& { return s.ttl.TtlPreview; });
  if (key.startsWith("ttl.")) {
    // The limit keeps the index inside TtlTable, which the closure below relies on when it indexes
    // without a check.
    const std::optional<int> index = WholeNumber(key.mid(4), 0, kTtlColors - 1);
    if (!index) return QString("'%1': ttl.N takes a colour index N from 0 to 255").arg(pair);
    return Assign(
        TtlValue(value), pair, ttl,
        [k = std::size_t(*index)](Settings& s) -> std::uint8_t& { return s.ttl.TtlTable[k]; });
  }
  return QString("'%1': unknown key").arg(pair);
}

QJsonValue NameOrNull(const std::optional<std::string_view>& name) {
  // A default QJsonValue is JSON null, which tells a number without a name from one with a name.
  return name ? QJsonValue(Name(*name)) : QJsonValue();
}

std::optional<std::string_view> PortName(std::int16_t baseAddress) {
  if (const std::optional<ParallelPortName> port = PortAtBase(baseAddress)) return port->name;
  return std::nullopt;
}

QJsonObject ToJson(const Settings& s) {
  QJsonArray ttl;
  for (const std::uint8_t byte : s.ttl.TtlTable) ttl.append(int(byte));
  return QJsonObject{{"output", QString::fromLocal8Bit(OutputChoiceText(s.output))},
                     {"baseAddress", s.dac.BaseAddress},
                     {"port", NameOrNull(PortName(s.dac.BaseAddress))},
                     {"dacType", s.dac.DacType},
                     {"dacName", NameOrNull(DacTypeName(s.dac.DacType))},
                     // The single-precision value, widened exactly.
                     {"speedFactor", double(s.dac.SpeedFactor)},
                     {"pointDelay", s.dac.PointDelay},
                     {"invertX", int(s.dac.InvertX)},
                     {"invertY", int(s.dac.InvertY)},
                     {"swapXY", int(s.dac.SwapXY)},
                     {"ttlPreview", int(s.ttl.TtlPreview)},
                     {"ttl", ttl}};
}

void PrintText(QTextStream& out, const Settings& s) {
  const std::optional<std::string_view> port = PortName(s.dac.BaseAddress);
  const std::optional<std::string_view> dac = DacTypeName(s.dac.DacType);
  out << "output: " << QString::fromLocal8Bit(OutputChoiceText(s.output)) << "\n"
      << "port: " << (port ? Name(*port) : QString("none")) << " (base address "
      << s.dac.BaseAddress << ")\n"
      << "dac: " << s.dac.DacType << " (" << (dac ? Name(*dac) : QString("no DAC")) << ")\n"
      << "speed factor: " << QString::number(double(s.dac.SpeedFactor), 'g', 9) << "\n"
      << "point delay: " << s.dac.PointDelay << "\n"
      << "invert-x: " << int(s.dac.InvertX) << "\n"
      << "invert-y: " << int(s.dac.InvertY) << "\n"
      << "swap-xy: " << int(s.dac.SwapXY) << "\n"
      << "ttl-preview: " << int(s.ttl.TtlPreview) << "\n"
      << "ttl (colour indices 0 to 255, 16 a line):\n";
  // Each line starts with the index of its first entry, so the second begins with 16. The inner
  // loop takes 16 entries without a check, so kTtlColors must stay a multiple of 16.
  for (int row = 0; row < kTtlColors; row += 16) {
    out << QString("%1:").arg(row, 4);
    for (int k = row; k < row + 16; ++k)
      out << QString(" %1").arg(int(s.ttl.TtlTable[std::size_t(k)]), 3);
    out << "\n";
  }
}

// Writes the files that `changes` touch as one change of the folder: both or neither unless
// replacing the second fails after the first, which the failure then says.
Status SaveChanged(SettingsChange& change, const Settings& s, const std::vector<Change>& changes) {
  const auto touched = [&](SettingsFileName file) {
    return std::any_of(changes.begin(), changes.end(),
                       [file](const Change& c) { return c.file == file; });
  };
  // Each touched file is prepared once, however many changes name it: port and dac together
  // prepare the DAC settings a single time. An untouched file is left out altogether.
  for (const auto& [file, prepare] :
       {std::pair<SettingsFileName, std::function<Status()>>{
            SettingsFileName::Dac, [&] { return PrepareDacSettings(change, s.dac); }},
        {SettingsFileName::Ttl, [&] { return PrepareTtlTable(change, s.ttl); }},
        {SettingsFileName::Output, [&] { return PrepareOutputChoice(change, s.output); }}}) {
    if (!touched(file)) continue;
    if (const Status prepared = prepare(); !prepared)
      return Failure{prepared.message() + "; no settings file was changed"};
  }
  // Reached only when every touched file has been prepared, which is what lets the failure above
  // say that nothing was changed.
  return change.Commit();
}

// Reads both files. A change reads them under its lock, so that no other change lands between
// the reading and the saving.
Status ReadSettings(const std::filesystem::path& dir, Settings& s) {
  // Stops at the first file that fails, which can leave `s` partly filled; the caller then exits
  // without using it.
  if (const Status read = ReadDacSettings(dir, s.dac); !read) return read;
  if (const Status read = ReadTtlTable(dir, s.ttl); !read) return read;
  return ReadOutputChoice(dir, s.output);
}

}  // namespace

int RunSettings(const QStringList& arguments) {
  const QCommandLineOption settingsDir = SettingsOption();
  const QCommandLineOption json("json", "One JSON object with every field.");
  const QCommandLineOption set("set", "Change KEY to VALUE; further KEY=VALUE arguments follow it.",
                               "KEY=VALUE");
  CommandLine line(kDescription, {settingsDir, json, set});
  line.Parser().addPositionalArgument("KEY=VALUE", "More changes, after --set.", "[KEY=VALUE...]");
  const std::optional<QStringList> rest = line.Parse(arguments, AtLeast(0), "");
  if (!rest) return kExitUsage;
  // Pairs given without --set are refused, not ignored, so a forgotten option does not look like a
  // change that was made.
  if (!rest->isEmpty() && !line.Parser().isSet(set))
    return line.UsageError("KEY=VALUE changes follow --set");

  // Every change is checked before any file is touched.
  std::vector<Change> changes;
  // Values of --set come first, then the remaining arguments. They are applied in this order, so
  // of two changes to one key the later wins: port=LPT1 port=LPT2 ends with LPT2.
  for (const QString& pair : line.Parser().values(set) + *rest) {
    ChangeOrError parsed = ParseChange(pair);
    if (const QString* error = std::get_if<QString>(&parsed)) return line.UsageError(*error);
    changes.push_back(std::get<Change>(std::move(parsed)));
  }

  // Reading alone writes nothing into the folder, not even copies of the data files.
  const SettingsFolder folder =
      CommandSettingsFolder(line, settingsDir, "settings", !changes.empty());
  if (!changes.empty() && !SettingsMayChange(folder, "settings")) return kExitFailed;
  const std::filesystem::path& dir = folder.path;
  Settings s;
  // Stays empty for plain reading, and its presence is what later decides whether anything is
  // saved. It is declared outside the lambda so that it lives through both reading and saving.
  std::optional<SettingsChange> change;
  if (!changes.empty()) change.emplace(dir);
  // The lambda gathers the steps into one status, so any failure leads to the single message below
  // and nothing is printed as settings. Applying before reading would let the file contents
  // overwrite the changes.
  const Status done = [&]() -> Status {
    if (change && !change->status()) return change->status();
    if (const Status read = ReadSettings(dir, s); !read) return read;
    for (const Change& c : changes) c.apply(s);
    return change ? SaveChanged(*change, s, changes) : Status{};
  }();
  if (!done) {
    PrintError("settings", done.message());
    return kExitFailed;
  }

  // A speed factor that output refuses is told; the settings are shown all the same.
  if (const Status paced = CheckSpeedFactor(s.dac); !paced) PrintError("settings", paced.message());

  QTextStream out(stdout);
  if (line.Parser().isSet(json)) {
    // The folder is added here because Settings holds only what the files contain.
    QJsonObject object = ToJson(s);
    object.insert("settingsFolder", QString::fromLocal8Bit(dir.string()));
    out << QJsonDocument(object).toJson(QJsonDocument::Compact) << "\n";
  } else {
    out << QString::fromLocal8Bit(SettingsFolderLine(folder)) << "\n";
    PrintText(out, s);
  }
  return kExitOk;
}

}  // namespace vmb::cli
