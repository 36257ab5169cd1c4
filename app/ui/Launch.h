#pragma once

#include <QStringList>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "app/SettingsFolder.h"

namespace vmb {

class MainForm;

// What the program was started with: `vortimundelbrasque [--settings DIR] [FOLDER |
// PROJECT.lsp | FILE.ild]`.
struct LaunchArguments {
  std::optional<std::filesystem::path> settings;
  std::optional<std::string> target;
};
// How a command line that cannot be taken ends: the text to print and the exit status (0
// for --help and --version, 2 for a mistake).
struct LaunchExit {
  std::string text;
  int status = 0;
};

// Reads the program's arguments (the program's name first), as their bytes.
std::variant<LaunchArguments, LaunchExit> ParseLaunchArguments(const QStringList& arguments);

// Runs the window's start-up in `folder`, shows the window, tells what went wrong making the
// settings folder ready, and then opens `target`.
void Launch(MainForm& form, const SettingsFolder& folder, const std::optional<std::string>& target);

}  // namespace vmb
