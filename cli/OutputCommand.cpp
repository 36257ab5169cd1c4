#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <algorithm>
#include <array>
#include <charconv>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/Lifecycle.h"
#include "base/EndSignals.h"
#include "base/ReplacingWriter.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/ProjectLoading.h"
#include "cli/SettingsOption.h"
#include "ilda/Palette.h"
#include "output/Calibration.h"
#include "output/LaserOutput.h"
#include "output/OutputChoice.h"
#include "output/OutputEngine.h"
#include "output/helios/HeliosRecording.h"
#include "output/helios/libusb/HeliosUsb.h"
#include "output/ieee1284/Ieee1284Port.h"
#include "show/track/MusicTrack.h"
#include "show/track/TrackClock.h"
#include "show/track/sndfile/SndfileDecoder.h"
#include "show/track/ui/AudioSinkModule.h"

namespace vmb::cli {
namespace {

constexpr char kOutputDescription[] =
    "Plays the show of a project on the laser as Show, Output's PLAY does, to the output chosen "
    "in DIR (vmb settings output=...) or given with --dac. On the parallel port: with the "
    "engine of the configured DAC type, to the port at the configured base address, or to the "
    "virtual DAC when no port serves it; the Norm DAC 08 and the DAC0832 play only once the scan "
    "speed is calibrated (vmb calibrate --save), held to each entry's speed by the clock, and "
    "each entry ends with the point rate it reached beside the rate it asked. On a network laser "
    "(idn:HOST[:PORT][/SERVICE]; the "
    "first laser the unit lists when no SERVICE is given): each frame in the file's own "
    "coordinates with the preview's colours, paced by the clock, the channel closed at the "
    "end; a laser that cannot be reached or goes silent is told and the output ends as a stop "
    "does, with exit status 1. --passes N plays as with "
    "\"Loop output\" ticked for N passes. With --trace, nothing reaches a port: every port "
    "operation of the engine is written to TRACE, one a line (W ADDRESS VALUE, R ADDRESS, "
    "WAIT COUNT for a busy-wait that is not spun), and every status read finds the ready bit. "
    "An entry that cannot be played is named on standard error and skipped; when none could "
    "be, the exit status is 1 and no trace is written. SIGINT, SIGTERM or SIGHUP stops the "
    "output as STOP does, at the end of the frame, with the rest output; then the program's "
    "shut-down writes 8 to the control register, the trace is written, and vmb ends by that "
    "signal. A second signal ends it at once, leaving any old TRACE as it was. The project's "
    "music track (vmb track) is played with the show from its offset on the default audio "
    "device, and the show keeps to the track's played position; with --audio none, with no "
    "audio device, or with a track that cannot be decoded, it is not heard (a note on standard "
    "error says why) and the show runs on the system clock. With --trace it is not played.";

constexpr char kCalibrateDescription[] =
    "Calibrates the scan speed as the DAC dialog's Calibrate does, with the configured DAC "
    "type and the settings and calibrate.dat of DIR, and prints the speed and the factor. "
    "--save stores them in dac.dat, as the dialog's OK would.";

// The trace, written to its file line by line while output runs, so that memory stays the same
// however long the show plays. The file appears only when it is whole; a run that fails leaves
// an old file as it was. A write that fails stops the output as STOP does.
class TraceFile {
 public:
  TraceFile(const std::string& path, OutputState& output) : writer_(path), output_(output) {}

  bool Open() { return writer_.Open(); }
  void Line(std::string_view operation, std::int64_t a) { Put(operation, {a}); }
  void Line(std::string_view operation, std::int64_t a, std::int64_t b) { Put(operation, {a, b}); }
  bool Commit() { return !writer_.failed() && writer_.Commit(); }
  const std::string& error() const { return writer_.error(); }

 private:
  void Put(std::string_view operation, std::initializer_list<std::int64_t> numbers) {
    std::array<char, 64> line;
    char* at = std::copy(operation.begin(), operation.end(), line.data());
    for (const std::int64_t number : numbers) {
      *at++ = ' ';
      at = std::to_chars(at, line.data() + line.size(), number).ptr;
    }
    *at++ = '\n';
    if (!writer_.Write(std::span(reinterpret_cast<const std::uint8_t*>(line.data()),
                                 std::size_t(at - line.data()))))
      output_.OutputStop = -1;
  }

  ReplacingWriter writer_;
  OutputState& output_;
};

// A port that takes every write and read and writes each down; the ready bit is always set.
class TracingPort : public PortIo {
 public:
  explicit TracingPort(TraceFile& trace) : trace_(trace) {}
  bool WriteByte(std::uint16_t address, std::uint8_t value) override {
    trace_.Line("W", address, value);
    return true;
  }
  bool ReadByte(std::uint16_t address, std::uint8_t& value) override {
    trace_.Line("R", address);
    value = kReadyBit;
    return true;
  }

 private:
  TraceFile& trace_;
};

// The output window as the command line has it: the item being played on standard output,
// notes on standard error, "Loop output" ticked until the passes asked for have started.
class CommandLineOutputView : public OutputView {
 public:
  CommandLineOutputView(const ShowState& show, int passes) : show_(show), passes_(passes) {}

  void SetItem(int pass, int item, int count) override {
    passesStarted_ = pass;
    count_ = count;
    ++itemsStarted_;
    QTextStream(stdout) << "Item"
                        << QString::fromStdString(SignedText(item) + "/" + SignedText(count))
                        << ": " << QString::fromLocal8Bit(show_.ShowItems[std::size_t(item)].Path())
                        << "\n";
  }
  void SetFramesText(const std::string&) override {}
  void SetPointsText(const std::string&) override {}
  void SetPlayStopCaption(const std::string&) override {}
  bool LoopTicked() const override { return passesStarted_ < passes_; }
  std::uint8_t ScanRateSlider() const override { return scanRate; }
  // Each item that could not be played is noted once.
  void Note(const std::string& text) override {
    ++itemsNoted_;
    PrintError("output", text);
  }
  // What is played all the same counts as played.
  void Warn(const std::string& text) override { PrintError("output", text); }

  // At the end of each item that was paced by the clock.
  void ShowItemRate(int item, const ItemRate& rate) override {
    QTextStream(stdout) << "Item"
                        << QString::fromStdString(SignedText(item) + "/" + SignedText(count_))
                        << ": " << QString::fromStdString(ItemRateText(rate)) << "\n";
  }

  bool PlayedAny() const { return itemsStarted_ > itemsNoted_; }

  std::uint8_t scanRate = 5;

 private:
  const ShowState& show_;
  int passes_;
  int passesStarted_ = 0;
  int count_ = 0;
  std::int64_t itemsStarted_ = 0;
  std::int64_t itemsNoted_ = 0;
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
  // Only read: output writes no settings file into the folder.
  for (const Status& loaded : {ReadDacSettings(folder, dac), ReadTtlTable(folder, ttl)}) {
    if (!loaded) {
      PrintError(command, loaded.message());
      return false;
    }
  }
  return true;
}

// The show on the DAC of the parallel port, or traced; gives the exit status.
int PlayToParallelPort(DacSettings& dac, const TtlSettings& ttl, const ShowState& show,
                       CommandLineOutputView& view, OutputState& output,
                       std::optional<TraceFile>& trace, const ShowClockStart& startClock) {
  // From here on the first signal stops the output as STOP does.
  const SignalStop signalStop;
  output.signalStop = &signalStop.flag();
  PortAccess port(
      trace ? PortAccess::RealPortOpener([&trace] { return std::make_unique<TracingPort>(*trace); })
            : PortAccess::RealPortOpener(OpenIeee1284Port));
  port.InitializeWinIo();
  port.virtualDac().Follow(dac);
  PointDrivers drivers(port, dac);
  if (trace) drivers.ReplaceWait([&trace](std::int32_t count) { trace->Line("WAIT", count); });
  NullEventPump pump;
  if (!OutputShow({show, dac, ttl, port, drivers, output, view, pump, startClock})) {
    PrintError("output", "the DAC type " + std::to_string(dac.DacType) + " has no output engine");
    return kExitFailed;
  }
  const bool stoppedBySignal = signalStop.signal() != 0;
  // A signal ends the program: its shut-down follows the output, as when the window closes.
  if (stoppedBySignal) RunShutdown(dac, port);
  int status = kExitOk;
  if (!stoppedBySignal && !view.PlayedAny()) {
    PrintError("output", "no entry of the show could be played");
    status = kExitFailed;
  } else if (trace && !trace->Commit()) {
    PrintError("output", trace->error());
    status = kExitFailed;
  }
  signalStop.EndBySignal();
  return status;
}

// The show on a network laser or a Helios DAC; gives the exit status. Its colours are the
// preview's. With `trace`, a Helios DAC's transfers go to that file in place of the device,
// which answers ready.
int PlayToLaser(const OutputChoice& choice, const std::filesystem::path& folder,
                const DacSettings& dac, const TtlSettings& ttl, const ShowState& show,
                CommandLineOutputView& view, const std::optional<std::string>& trace,
                const ShowClockStart& startClock) {
  Palette colors;
  if (const Status loaded = LoadPalette(folder, colors).status; !loaded)
    PrintError("output", loaded.message());
  ApplyTtlPreview(ttl, colors);
  std::string transfers;
  Result<std::unique_ptr<FrameOutput>> laser = MakeLaserOutput(
      choice, dac, trace ? TracingHeliosLink(transfers) : HeliosLink{OpenHeliosUsb});
  if (!laser) {
    PrintError("output", laser.message());
    return kExitFailed;
  }
  QTextStream(stdout) << "Output: " << QString::fromLocal8Bit(laser.value()->Name()) << "\n";
  OutputState output;
  const SignalStop signalStop;
  output.signalStop = &signalStop.flag();
  NullEventPump pump;
  const Status played =
      OutputShowTo({show, &colors, output, view, pump, startClock}, *laser.value());
  int status = kExitOk;
  if (signalStop.signal() == 0 && (!played || !view.PlayedAny())) {
    if (played) PrintError("output", "no entry of the show could be played");
    status = kExitFailed;
  } else if (trace) {
    const std::vector<std::uint8_t> bytes(transfers.begin(), transfers.end());
    if (const Status written = ReplaceFileContents(*trace, bytes); !written) {
      PrintError("output", written.message());
      status = kExitFailed;
    }
  }
  signalStop.EndBySignal();
  return status;
}

// The project's music track as the show plays it, into `show`; a track file that cannot be
// used is told, and the show plays without it.
void ReadShowTrack(const std::string& project, ShowState& show) {
  const TrackReading reading = ReadTrackFile(project);
  if (!reading.note.empty()) PrintError("output", TrackNotHeardNote(reading.note));
  if (reading.track) show.Track = TrackInShow(project, *reading.track);
}

}  // namespace

int RunOutput(const QStringList& arguments) {
  const QCommandLineOption settings = SettingsOption();
  const QCommandLineOption passes("passes", "Play the show N times (default 1).", "N", "1");
  const QCommandLineOption scanRate(
      "scan-rate", "The PWM controller's scan rate, 1 to 10 (default 5).", "1..10", "5");
  const QCommandLineOption traceOption(
      "trace", "Write the port operations to TRACE instead (the parallel port only).", "TRACE.txt");
  const QCommandLineOption dacOption(
      "dac",
      "Play to DAC: parallel, idn:HOST[:PORT][/SERVICE] or etherdream:HOST[:PORT] for a "
      "network laser, helios[:N] for a Helios USB DAC (default: the output chosen in the "
      "settings folder).",
      "DAC");
  const QCommandLineOption audioOption(
      "audio", "none: the music track is not heard (default: it is, on the default audio device).",
      "none", "default");
  CommandLine line(kOutputDescription,
                   {settings, passes, scanRate, traceOption, dacOption, audioOption});
  line.Parser().addPositionalArgument("PROJECT", "The project file (.lsp).");
  const std::optional<QStringList> projects =
      line.Parse(arguments, Exactly(1), "give exactly one PROJECT");
  if (!projects) return kExitUsage;
  const std::optional<std::int64_t> passCount = line.WholeNumber(passes, {1, 1'000'000}, 1);
  const std::optional<std::int64_t> rate = line.WholeNumber(scanRate, {1, 10}, 5);
  if (!passCount || !rate) return kExitUsage;
  const QString audio = line.Parser().value(audioOption);
  if (audio != "default" && audio != "none")
    return line.UsageError("--audio takes default or none, not " + audio);

  const std::filesystem::path folder = CommandSettingsFolder(line, settings, "output").path;
  OutputChoice choice;
  if (line.Parser().isSet(dacOption)) {
    const Result<OutputChoice> given = ParseOutputChoice(PathBytes(line.Parser().value(dacOption)));
    if (!given) return line.UsageError(QString::fromStdString(given.message()));
    choice = *given;
  } else if (const Status read = ReadOutputChoice(folder, choice); !read) {
    PrintError("output", read.message());
    return kExitFailed;
  }
  const bool network = choice.Kind != OutputKind::ParallelPort;
  const bool traced = line.Parser().isSet(traceOption);
  if (traced && network && choice.Kind != OutputKind::Helios)
    return line.UsageError(
        "--trace writes the parallel port's operations or a Helios DAC's transfers; give no "
        "--trace for " +
        QString::fromStdString(OutputChoiceText(choice)));

  DacSettings dac;
  TtlSettings ttl;
  if (!LoadSettings("output", folder, dac, ttl)) return kExitFailed;
  // A trace reaches no port: it writes the formula's counts, whatever they are.
  if (const PacingCheck paced = network ? PacingCheck{} : CheckPacing(dac, traced); !paced.status) {
    PrintError("output", paced.status.message());
    return kExitFailed;
  }
  ShowState show;
  const std::string project = PathBytes(projects->front());
  if (!LoadProject("output", project, show)) return kExitFailed;
  if (show.ShowCount < 1) {
    PrintError("output", "the show is empty; nothing was played");
    return kExitFailed;
  }
  // A trace is written as fast as it goes, not in the time of the show: no music with it.
  if (!traced) ReadShowTrack(project, show);
  SndfileDecoder decoder;
  // The frames of a trace are due on the output's own clock (a traced Helios DAC's moves only
  // as it is waited on), not in real time.
  const ShowClockStart startClock =
      traced ? ShowClockStart{}
             : TrackClockStart(
                   show.Track,
                   {decoder,
                    audio == "none" ? NoAudioSinks(kAudioTurnedOff)
                                    : ModuleAudioSinks(AudioModuleFolders(
                                          QFile::encodeName(QCoreApplication::applicationDirPath())
                                              .toStdString())),
                    [](const std::string& note) { PrintError("output", note); }});
  CommandLineOutputView view(show, int(*passCount));
  view.scanRate = std::uint8_t(*rate);
  if (network) {
    const std::optional<std::string> trace =
        traced ? std::optional(PathBytes(line.Parser().value(traceOption))) : std::nullopt;
    return PlayToLaser(choice, folder, dac, ttl, show, view, trace, startClock);
  }
  std::optional<TraceFile> trace;
  OutputState output;
  if (line.Parser().isSet(traceOption)) {
    trace.emplace(PathBytes(line.Parser().value(traceOption)), output);
    if (!trace->Open()) {
      PrintError("output", trace->error());
      return kExitFailed;
    }
  }
  return PlayToParallelPort(dac, ttl, show, view, output, trace, startClock);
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
