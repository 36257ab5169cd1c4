#pragma once

#include <QCommandLineOption>
#include <QString>
#include <filesystem>

#include "app/SettingsFolder.h"
#include "cli/CommandLine.h"

namespace vmb::cli {

// --settings DIR, which every command that reads the program's files takes.
QCommandLineOption SettingsOption();

// The settings folder as the program chooses it: DIR when given, else by where vmb lies.
// What went wrong making the user's folder ready is printed as the command's note. A command
// that only reads the settings files asks for no copies of the data files.
SettingsFolder CommandSettingsFolder(const CommandLine& line, const QCommandLineOption& option,
                                     const QString& command, bool copyDataFiles = true);

// Whether a change of the settings may be written into `folder`; when not, says why as the
// command's error.
bool SettingsMayChange(const SettingsFolder& folder, const QString& command);

}  // namespace vmb::cli
