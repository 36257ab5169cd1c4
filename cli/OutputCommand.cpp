#include <QTextStream>
#include <memory>
#include <optional>
#include <string>

#include "base/ReplacingWriter.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/ProjectLoading.h"
#include "cli/SettingsOption.h"
#include "output/Calibration.h"
#include "output/OutputEngine.h"
#include "output/ieee1284/Ieee1284Port.h"

namespace vmb::cli {
namespace {

constexpr char kOutputDescription[] =
    "Plays the show of a project on the laser as Show, Output's PLAY does, with the engine of "
    "the configured DAC type and the settings of DIR: to the parallel port at the configured "
    "base address, or to the virtual DAC when no port serves it. --passes N plays as with "
    "\"Loop output\" ticked for N passes. With --trace, nothing reaches a port: every port "
    "operation of the engine is written to TRACE, one a line (W ADDRESS VALUE, R ADDRESS, "
    "WAIT COUNT for a busy-wait that is not spun), and every status read finds the ready bit.";

constexpr char kCalibrateDescription[] =
    "Calibrates the scan speed as the DAC dialog's Calibrate does, with the configured DAC "
    "type and the settings and calibrate.dat of DIR, and prints the speed and the factor. "
    "--save stores them in dac.dat, as the dialog's OK would.";

// A port that takes every write and read and writes each down; the ready bit is always set.
class TracingPort : public PortIo {
 public:
  explicit TracingPort(std::string& trace) : trace_(trace) {}
  bool WriteByte(std::uint16_t address, std::uint8_t value) override {
    trace_ += "W " + std::to_string(address) + " " + std::to_string(value) + "\n";
    return true;
  }
  bool ReadByte(std::uint16_t address, std::uint8_t& value) override {
    trace_ += "R " + std::to_string(address) + "\n";
    value = kReadyBit;
    return true;
  }

 private:
  std::string& trace_;
};

// The output window as the command line has it: the item being played on standard output,
// notes on standard error, "Loop output" ticked until the passes asked for have started.
class CommandLineOutputView : public OutputView {
 public:
  CommandLineOutputView(const ShowState& show, int passes) : show_(show), passes_(passes) {}

  // The text is the item's number, a slash and the count.
  void SetFileNumberText(const std::string& text) override {
    const int item = std::stoi(text);
    if (item == 1) ++passesStarted_;
    QTextStream(stdout) << "Item" << QString::fromStdString(text) << ": "
                        << QString::fromLocal8Bit(show_.ShowItems[std::size_t(item)].Path())
                        << "\n";
  }
  void SetFramesText(const std::string&) override {}
  void SetPointsText(const std::string&) override {}
  void SetPlayStopCaption(const std::string&) override {}
  bool LoopTicked() const override { return passesStarted_ < passes_; }
  std::uint8_t ScanRateSlider() const override { return scanRate; }
  void Note(const std::string& text) override { PrintError("output", text); }

  std::uint8_t scanRate = 5;

 private:
  const ShowState& show_;
  int passes_;
  int passesStarted_ = 0;
};

// Message boxes on standard output.
class PrintedMessages : public Messages {
 public:
  MessageAnswer Show(const std::string& text, const std::string&, MessageIcon,
                     MessageButtons) override {
    QTextStream(stdout) << QString::fromStdString(text) << "\n";
    return MessageAnswer::Ok;
  }
};

// The DAC settings and the TTL table of the folder, or nothing after telling why.
bool LoadSettings(const QString& command, const std::filesystem::path& folder, DacSettings& dac,
                  TtlSettings& ttl) {
  for (const Status& loaded : {LoadDacSettings(folder, dac), ReadTtlTable(folder, ttl)}) {
    if (!loaded) {
      PrintError(command, loaded.message());
      return false;
    }
  }
  return true;
}

}  // namespace

int RunOutput(const QStringList& arguments) {
  const QCommandLineOption settings = SettingsOption();
  const QCommandLineOption passes("passes", "Play the show N times (default 1).", "N", "1");
  const QCommandLineOption scanRate(
      "scan-rate", "The PWM controller's scan rate, 1 to 10 (default 5).", "1..10", "5");
  const QCommandLineOption trace("trace", "Write the port operations to TRACE instead.",
                                 "TRACE.txt");
  CommandLine line(kOutputDescription, {settings, passes, scanRate, trace});
  line.Parser().addPositionalArgument("PROJECT", "The project file (.lsp).");
  const std::optional<QStringList> projects =
      line.Parse(arguments, Exactly(1), "give exactly one PROJECT");
  if (!projects) return kExitUsage;
  const std::optional<std::int64_t> passCount = line.WholeNumber(passes, {1, 1'000'000}, 1);
  const std::optional<std::int64_t> rate = line.WholeNumber(scanRate, {1, 10}, 5);
  if (!passCount || !rate) return kExitUsage;

  DacSettings dac;
  TtlSettings ttl;
  if (!LoadSettings("output", CommandSettingsFolder(line, settings, "output").path, dac, ttl))
    return kExitFailed;
  ShowState show;
  if (!LoadProject("output", PathBytes(projects->front()), show)) return kExitFailed;
  if (show.ShowCount < 1) {
    PrintError("output", "the show is empty; nothing was played");
    return kExitFailed;
  }

  std::string traced;
  const bool tracing = line.Parser().isSet(trace);
  PortAccess port(tracing ? PortAccess::RealPortOpener(
                                [&traced] { return std::make_unique<TracingPort>(traced); })
                          : PortAccess::RealPortOpener(OpenIeee1284Port));
  port.InitializeWinIo();
  port.virtualDac().Follow(dac);
  PointDrivers drivers(port, dac);
  if (tracing)
    drivers.ReplaceWait(
        [&traced](std::int32_t count) { traced += "WAIT " + std::to_string(count) + "\n"; });
  OutputState output;
  CommandLineOutputView view(show, int(*passCount));
  view.scanRate = std::uint8_t(*rate);
  NullEventPump pump;
  if (!OutputShow({show, dac, ttl, port, drivers, output, view, pump})) {
    PrintError("output", "the DAC type " + std::to_string(dac.DacType) + " has no output engine");
    return kExitFailed;
  }
  if (tracing) {
    const std::string path = PathBytes(line.Parser().value(trace));
    if (const Status written = ReplaceFileContents(
            path, std::span(reinterpret_cast<const std::uint8_t*>(traced.data()), traced.size()));
        !written) {
      PrintError("output", written.message());
      return kExitFailed;
    }
  }
  return kExitOk;
}

int RunCalibrate(const QStringList& arguments) {
  const QCommandLineOption settings = SettingsOption();
  const QCommandLineOption save("save", "Store the new speed factor and delay in dac.dat.");
  CommandLine line(kCalibrateDescription, {settings, save});
  if (!line.Parse(arguments, Exactly(0), "takes no arguments besides its options"))
    return kExitUsage;
  const SettingsFolder chosen = CommandSettingsFolder(line, settings, "calibrate");
  if (line.Parser().isSet(save) && !SettingsMayChange(chosen, "calibrate")) return kExitFailed;
  const std::filesystem::path& folder = chosen.path;
  DacSettings dac;
  TtlSettings ttl;
  if (!LoadSettings("calibrate", folder, dac, ttl)) return kExitFailed;
  PortAccess port(OpenIeee1284Port);
  port.InitializeWinIo();
  port.virtualDac().Follow(dac);
  PointDrivers drivers(port, dac);
  NullEventPump pump;
  const bool neverStopped = false;
  PrintedMessages messages;
  const PlainDecimalFormat decimals;
  const Result<Calibration> calibrated =
      RunCalibration({folder, dac, ttl, drivers, pump, [](const std::string&) {}, neverStopped},
                     messages, decimals);
  if (!calibrated) {
    PrintError("calibrate", calibrated.message());
    return kExitFailed;
  }
  if (line.Parser().isSet(save)) {
    if (const Status saved = SaveDacSettings(folder, dac); !saved) {
      PrintError("calibrate", saved.message());
      return kExitFailed;
    }
  }
  return kExitOk;
}

}  // namespace vmb::cli
