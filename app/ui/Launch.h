#pragma once

#include <QApplication>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <variant>

#include "app/Browser.h"
#include "app/SettingsFolder.h"
#include "base/EndSignals.h"
#include "output/PortAccess.h"

namespace vmb {

class MainForm;

// What the program was started with: `vortimundelbrasque [--settings DIR] [--audio none]
// [FOLDER | PROJECT.lsp | FILE.ild]`.
struct LaunchArguments {
  std::optional<std::filesystem::path> settings;
  std::optional<std::string> target;
  bool audioNone = false;  // the music track is not heard
};
// How a command line that cannot be taken ends: the text to print and the exit status (0
// for --help and --version, 2 for a mistake).
struct LaunchExit {
  std::string text;
  int status = 0;
};

// Reads the program's arguments (the program's name first), as their bytes.
std::variant<LaunchArguments, LaunchExit> ParseLaunchArguments(const QStringList& arguments);

// Starts listing the folder the program browses first (the target's folder, else the current
// directory) on a thread of its own, so that it is read while the window is being built; hand
// it to the window with MainForm::BrowseAtStart.
std::future<FileList> ListStartFolder(const std::optional<std::string>& target);

// Runs the window's start-up in `folder`, shows the window, tells what went wrong making the
// settings folder ready, and then opens `target`. With `signalStop`, its signal closes the
// window as EndOnSignal does from the end of the start-up on; one that came before then closes
// it at the first event loop after it. (The start-up's own message boxes wait for their
// answer.)
void Launch(MainForm& form, const SettingsFolder& settings,
            const std::optional<std::string>& target, const SignalStop* signalStop = nullptr);

// The program's run once `app` is made: reads its arguments (printing --help, --version or a
// mistake and returning its exit status), chooses the settings folder, builds the main window on
// the real port opener `openPort`, hands it to `beforeLaunch` if given, launches it and runs the
// event loop to the end.
int RunProgram(QApplication& app, PortAccess::RealPortOpener openPort,
               const std::function<void(MainForm&)>& beforeLaunch = {});

}  // namespace vmb
