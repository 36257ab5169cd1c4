#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>

#include "base/Result.h"
#include "show/ShowList.h"

namespace vmb::cli {

// Reads the project into `show`. On failure prints "vmb COMMAND: <message>" to standard error
// and returns false; `show` is then as it was.
bool LoadProject(const QString& command, const std::string& path, ShowState& show);

// Writes the loaded show to the file OUT, as the options given say.
using ShowWriter = std::function<Status(const ShowState& show, const std::string& out,
                                        const QCommandLineParser& options)>;

// `vmb COMMAND [OPTIONS] PROJECT OUT` for the commands that write a project's show to a file:
// reads PROJECT, refuses an empty show ("vmb COMMAND: the show is empty; nothing was written"),
// then runs `write`. Gives the exit status.
int RunShowWriter(const QStringList& arguments, const QString& description,
                  const QString& outDescription, const ShowWriter& write,
                  const QList<QCommandLineOption>& options = {});

// One readable line per entry, as `vmb list` and `vmb add` show them.
QString EntryLine(int number, const ShowItem& item);

}  // namespace vmb::cli
