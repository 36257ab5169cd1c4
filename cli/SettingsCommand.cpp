#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <filesystem>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/SettingsOption.h"
#include "output/DacSettings.h"
#include "output/OutputEngine.h"
#include "output/TtlTable.h"

namespace vmb::cli {
namespace {

constexpr char kDescription[] =
    "Prints the DAC settings (dac.dat) and the TTL colour table (PaletteTTL.dat) of a settings "
    "folder, reading them as the program does; a missing file is created empty. With --set, "
    "changes them first and saves them as the program's dialogs do. Keys: port (LPT1, LPT2 or "
    "a base address), dac (0, 1, 2, \"Norm DAC 08\", \"DAC0832\" or \"Laser Controller PWM\"), "
    "invert-x, invert-y, swap-xy and ttl-preview (0 or 1), ttl.N for colour index N from 0 to "
    "255 (letters of r, g and b, or a byte from 0 to 255).";

// Both settings files of a folder, as the program holds them.
struct Settings {
  DacSettings dac;
  TtlSettings ttl;
};

// One KEY=VALUE, checked: the change it makes and the file it touches.
struct Change {
  std::function<void(Settings&)> apply;
  bool dacFile = false;
};

QString Name(std::string_view text) {
  return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

std::optional<int> WholeNumber(const QString& text, int least, int most, int base = 10) {
  bool ok = false;
  const int value = text.toInt(&ok, base);
  if (!ok || value < least || value > most) return std::nullopt;
  return value;
}

std::optional<std::int16_t> PortValue(const QString& text) {
  for (const ParallelPortName& port : kParallelPorts)
    if (text.compare(Name(port.name), Qt::CaseInsensitive) == 0) return port.baseAddress;
  // A base address in decimal or, with 0x, in hex; stored as the 16 bits of an I/O address.
  const std::optional<int> address = WholeNumber(text, 0, 0xFFFF, 0);
  if (!address) return std::nullopt;
  return std::int16_t(std::uint16_t(*address));
}

std::optional<std::int16_t> DacValue(const QString& text) {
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
  if (const std::optional<int> byte = WholeNumber(text, 0, 255)) return std::uint8_t(*byte);
  if (text.isEmpty()) return std::nullopt;
  std::uint8_t bits = 0;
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

template <typename Value, typename Field>
ChangeOrError Assign(std::optional<Value> value, const QString& pair, bool dacFile, Field field) {
  if (!value) return QString("'%1': not a value this key takes").arg(pair);
  return Change{[v = *value, field](Settings& s) { field(s) = v; }, dacFile};
}

ChangeOrError ParseChange(const QString& pair) {
  const qsizetype equals = pair.indexOf('=');
  if (equals <= 0) return QString("'%1': give KEY=VALUE").arg(pair);
  const QString key = pair.left(equals);
  const QString value = pair.mid(equals + 1);
  if (key == "port")
    return Assign(PortValue(value), pair, true,
                  [](Settings& s) -> std::int16_t& { return s.dac.BaseAddress; });
  if (key == "dac")
    return Assign(DacValue(value), pair, true,
                  [](Settings& s) -> std::int16_t& { return s.dac.DacType; });
  if (key == "invert-x")
    return Assign(FlagValue(value), pair, true,
                  [](Settings& s) -> std::uint8_t& { return s.dac.InvertX; });
  if (key == "invert-y")
    return Assign(FlagValue(value), pair, true,
                  [](Settings& s) -> std::uint8_t& { return s.dac.InvertY; });
  if (key == "swap-xy")
    return Assign(FlagValue(value), pair, true,
                  [](Settings& s) -> std::uint8_t& { return s.dac.SwapXY; });
  if (key == "ttl-preview")
    return Assign(FlagValue(value), pair, false,
                  [](Settings& s) -> std::uint8_t& { return s.ttl.TtlPreview; });
  if (key.startsWith("ttl.")) {
    const std::optional<int> index = WholeNumber(key.mid(4), 0, kTtlColors - 1);
    if (!index) return QString("'%1': ttl.N takes a colour index N from 0 to 255").arg(pair);
    return Assign(
        TtlValue(value), pair, false,
        [k = std::size_t(*index)](Settings& s) -> std::uint8_t& { return s.ttl.TtlTable[k]; });
  }
  return QString("'%1': unknown key").arg(pair);
}

QJsonValue NameOrNull(const std::optional<std::string_view>& name) {
  return name ? QJsonValue(Name(*name)) : QJsonValue();
}

std::optional<std::string_view> PortName(std::int16_t baseAddress) {
  if (const std::optional<ParallelPortName> port = PortAtBase(baseAddress)) return port->name;
  return std::nullopt;
}

QJsonObject ToJson(const Settings& s) {
  QJsonArray ttl;
  for (const std::uint8_t byte : s.ttl.TtlTable) ttl.append(int(byte));
  return QJsonObject{{"baseAddress", s.dac.BaseAddress},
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
  out << "port: " << (port ? Name(*port) : QString("none")) << " (base address "
      << s.dac.BaseAddress << ")\n"
      << "dac: " << s.dac.DacType << " (" << (dac ? Name(*dac) : QString("no DAC")) << ")\n"
      << "speed factor: " << QString::number(double(s.dac.SpeedFactor), 'g', 9) << "\n"
      << "point delay: " << s.dac.PointDelay << "\n"
      << "invert-x: " << int(s.dac.InvertX) << "\n"
      << "invert-y: " << int(s.dac.InvertY) << "\n"
      << "swap-xy: " << int(s.dac.SwapXY) << "\n"
      << "ttl-preview: " << int(s.ttl.TtlPreview) << "\n"
      << "ttl (colour indices 0 to 255, 16 a line):\n";
  for (int row = 0; row < kTtlColors; row += 16) {
    out << QString("%1:").arg(row, 4);
    for (int k = row; k < row + 16; ++k)
      out << QString(" %1").arg(int(s.ttl.TtlTable[std::size_t(k)]), 3);
    out << "\n";
  }
}

// Saves the files that `changes` touch; the failure of the first save that fails, if any.
Status SaveChanged(const std::filesystem::path& dir, const Settings& s,
                   const std::vector<Change>& changes) {
  bool dac = false, ttl = false;
  for (const Change& c : changes) (c.dacFile ? dac : ttl) = true;
  if (dac)
    if (Status saved = SaveDacSettings(dir, s.dac); !saved) return saved;
  if (ttl) return SaveTtlTable(dir, s.ttl);
  return {};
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
  if (!rest->isEmpty() && !line.Parser().isSet(set))
    return line.UsageError("KEY=VALUE changes follow --set");

  // Every change is checked before any file is touched.
  std::vector<Change> changes;
  for (const QString& pair : line.Parser().values(set) + *rest) {
    ChangeOrError parsed = ParseChange(pair);
    if (const QString* error = std::get_if<QString>(&parsed)) return line.UsageError(*error);
    changes.push_back(std::get<Change>(std::move(parsed)));
  }

  const SettingsFolder folder = CommandSettingsFolder(line, settingsDir, "settings");
  const std::filesystem::path& dir = folder.path;
  Settings s;
  if (const Status loaded = LoadDacSettings(dir, s.dac); !loaded) {
    PrintError("settings", loaded.message());
    return kExitFailed;
  }
  if (const Status loaded = ReadTtlTable(dir, s.ttl); !loaded) {
    PrintError("settings", loaded.message());
    return kExitFailed;
  }
  for (const Change& c : changes) c.apply(s);
  if (const Status saved = SaveChanged(dir, s, changes); !saved) {
    PrintError("settings", saved.message());
    return kExitFailed;
  }

  // A speed factor that output refuses is told; the settings are shown all the same.
  if (const Status paced = CheckSpeedFactor(s.dac); !paced) PrintError("settings", paced.message());

  QTextStream out(stdout);
  if (line.Parser().isSet(json)) {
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
