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
// What went wrong making the user's folder ready is printed as the command's note.
SettingsFolder CommandSettingsFolder(const CommandLine& line, const QCommandLineOption& option,
                                     const QString& command);

}  // namespace vmb::cli
