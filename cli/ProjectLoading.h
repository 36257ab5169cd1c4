#pragma once

#include <QString>
#include <string>

#include "show/ShowList.h"

namespace vmb::cli {

// A path argument as the file system's bytes.
std::string PathBytes(const QString& argument);

// Reads the project into `show`. On failure prints "vmb COMMAND: <message>" to standard error
// and returns false; `show` is then as it was.
bool LoadProject(const QString& command, const std::string& path, ShowState& show);

// Prints "vmb COMMAND: <message>" to standard error.
void PrintError(const QString& command, const std::string& message);

// One readable line per entry, as `vmb list` and `vmb add` show them.
QString EntryLine(int number, const ShowItem& item);

}  // namespace vmb::cli
