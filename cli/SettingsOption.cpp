/*
 * Offers the settings folder option and turns its value, or its absence, into a folder, reporting
 * problems under the command's name.
 */
#include "cli/SettingsOption.h"

#include <QCoreApplication>
#include <optional>

namespace vmb::cli {

QCommandLineOption SettingsOption() {
  return {"settings",
          "The settings folder (default: the program's folder when it is a portable copy, else "
          "~/.config/vortimundelbrasque).",
          "DIR"};
}

SettingsFolder CommandSettingsFolder(const CommandLine& line, const QCommandLineOption& option,
                                     const QString& command, bool copyDataFiles) {
  // Stays empty without the option, so an absent DIR differs from an empty one.
  std::optional<std::filesystem::path> given;
  if (line.Parser().isSet(option)) given = PathBytes(line.Parser().value(option));
  const SettingsFolder folder =
      ChooseSettingsFolder(given, PathBytes(QCoreApplication::applicationDirPath()), copyDataFiles);
  // A problem is only reported; the folder is returned all the same, and a command that writes
  // asks SettingsMayChange first.
  if (!folder.problem.empty()) PrintError(command, folder.problem);
  return folder;
}

bool SettingsMayChange(const SettingsFolder& folder, const QString& command) {
  const Status writable = SettingsWritable(folder);
  if (!writable) PrintError(command, writable.message());
  return writable.ok();
}

}  // namespace vmb::cli
