#include "app/ui/Launch.h"

#include <QCommandLineParser>
#include <QFile>
#include <cstdio>

#include "app/StartArgument.h"
#include "app/ui/MainForm.h"
#include "app/ui/SingleInstance.h"
#include "base/EndSignals.h"
#include "base/Version.h"
#include "base/ui/SignalNotifier.h"
#include "show/track/TrackClock.h"

namespace vmb {

std::variant<LaunchArguments, LaunchExit> ParseLaunchArguments(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Puts together laser shows from ILDA files and plays them through a DAC on a parallel "
      "port.");
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  const QCommandLineOption settings(
      "settings", "The folder of the program's settings files (default: chosen at start).", "DIR");
  parser.addOption(settings);
  const QCommandLineOption audio(
      "audio",
      "none: the show's music track is not heard (default: it is, on the default audio "
      "device).",
      "none", "default");
  parser.addOption(audio);
  // A short name: the help's first column would break a longer one in two.
  parser.addPositionalArgument(
      "PATH", "A FOLDER to browse, a PROJECT.lsp to open, or a FILE.ild to show with its folder.",
      "[FOLDER | PROJECT.lsp | FILE.ild]");
  if (!parser.parse(arguments))
    return LaunchExit{"vortimundelbrasque: " + parser.errorText().toStdString() + "\n", 2};
  if (parser.isSet(help)) return LaunchExit{parser.helpText().toStdString(), 0};
  if (parser.isSet(version))
    return LaunchExit{std::string("vortimundelbrasque ") + kVersion + "\n", 0};
  const QString heard = parser.value(audio);
  if (heard != "default" && heard != "none")
    return LaunchExit{
        "vortimundelbrasque: --audio takes default or none, not " + heard.toStdString() + "\n", 2};
  const QStringList rest = parser.positionalArguments();
  if (rest.size() > 1)
    return LaunchExit{"vortimundelbrasque: give at most one FOLDER, PROJECT.lsp or FILE.ild\n", 2};
  LaunchArguments taken;
  if (parser.isSet(settings))
    taken.settings = QFile::encodeName(parser.value(settings)).toStdString();
  if (!rest.isEmpty()) taken.target = QFile::encodeName(rest.front()).toStdString();
  taken.audioNone = heard == "none";
  return taken;
}

namespace {

std::string StartFolder(const std::optional<std::string>& target) {
  if (target) {
    const StartArgument start = ClassifyStartArgument(*target);
    if (start.kind != StartArgument::Kind::Project) return start.folder;
  }
  return CurrentDirectory();
}

}  // namespace

std::future<FileList> ListStartFolder(const std::optional<std::string>& target) {
  return std::async(std::launch::async,
                    [folder = StartFolder(target)] { return ListIldaFiles(folder); });
}

void Launch(MainForm& form, const SettingsFolder& settings,
            const std::optional<std::string>& target, const SignalStop* signalStop) {
  form.state().AppDir = settings.path;
  form.state().AppDirLine = SettingsFolderLine(settings);
  form.state().SettingsWritable = SettingsWritable(settings);
  // The folder to browse is listed once, for the start-up itself.
  if (!form.HasStartListing()) {
    const std::string folder = StartFolder(target);
    form.BrowseAtStart(
        std::async(std::launch::deferred, [folder] { return ListIldaFiles(folder); }));
  }
  form.Start();
  // A signal that came during the start-up closes the window at the first event loop that
  // runs from here on: the message box below, or the program's own loop.
  if (signalStop != nullptr)
    new SignalNotifier(
        *signalStop, [&form] { form.EndOnSignal(); }, &form);
  form.show();
  if (!settings.problem.empty())
    form.messages().Show(settings.problem, kProgramName, MessageIcon::Error);
  if (target && !form.state().WindowClosed) form.OpenStartArgument(*target);
}

int RunProgram(QApplication& app, PortAccess::RealPortOpener openPort,
               const std::function<void(MainForm&)>& beforeLaunch) {
  const auto parsed = ParseLaunchArguments(QApplication::arguments());
  if (const auto* exit = std::get_if<LaunchExit>(&parsed)) {
    std::fputs(exit->text.c_str(), exit->status == 0 ? stdout : stderr);
    return exit->status;
  }
  LaunchArguments arguments = std::get<LaunchArguments>(parsed);
  const std::string executableFolder =
      QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
  const SettingsFolder folder = ChooseSettingsFolder(arguments.settings, executableFolder);
  // A program already running on this settings folder is handed what this one was given.
  if (const std::optional<std::string> answer =
          HandToRunningInstance(folder.path, arguments.target)) {
    std::printf("vortimundelbrasque: %s\n", answer->c_str());
    return 0;
  }
  // The first start for a user, with nothing to open given, shows the example files.
  if (!arguments.target)
    if (const auto examples = FirstStartFolder(folder, executableFolder))
      arguments.target = examples->string();

  // From here on the first SIGINT, SIGTERM or SIGHUP closes the window as its close box does,
  // without the question about a changed show; the program then ends by that signal.
  const SignalStop signalStop;
  AppState state;
  state.SignalStop = &signalStop.flag();
  PortAccess port(std::move(openPort));
  // The browsed folder is read while the window is built.
  std::future<FileList> listing = ListStartFolder(arguments.target);
  MainForm form(state, port);
  if (arguments.audioNone) form.SetAudioSinks(NoAudioSinks(kAudioTurnedOff));
  form.BrowseAtStart(std::move(listing));
  if (beforeLaunch) beforeLaunch(form);
  const InstanceServer instances(
      folder.path,
      [&form](const std::optional<std::string>& target) {
        if (target && !form.state().WindowClosed) form.OpenStartArgument(*target);
        form.raise();
        form.activateWindow();
        return target ? "the running program opened " + *target
                      : std::string("the running program came to the front");
      },
      nullptr);
  Launch(form, folder, arguments.target, &signalStop);
  // A window closed by a signal during the launch has already run the shut-down.
  const int status = state.WindowClosed ? 0 : app.exec();
  signalStop.EndBySignal();
  return status;
}

}  // namespace vmb
