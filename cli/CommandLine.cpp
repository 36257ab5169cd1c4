#include "cli/CommandLine.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdlib>

#include "cli/Commands.h"

namespace vmb::cli {

CommandLine::CommandLine(const QString& description, const QList<QCommandLineOption>& options) {
  parser_.setApplicationDescription(description);
  parser_.addHelpOption();
  parser_.addOptions(options);
}

std::optional<QStringList> CommandLine::Parse(const QStringList& arguments, ArgumentCount count,
                                              const QString& wrongCount) {
  command_ = arguments.value(0);
  if (!parser_.parse(arguments)) {
    UsageError(parser_.errorText());
    return std::nullopt;
  }
  if (parser_.isSet("help")) {
    // The parser names the program by the path it was started with; the usage line should
    // read as the user types it: "vmb COMMAND".
    QString help = parser_.helpText();
    const QString program = QCoreApplication::arguments().value(0);
    if (const qsizetype at = help.indexOf(program); at >= 0 && !program.isEmpty())
      help.replace(at, program.size(), "vmb " + command_);
    QTextStream(stdout) << help;
    std::exit(kExitOk);
  }
  const QStringList positional = parser_.positionalArguments();
  if (positional.size() < count.least || (count.most && positional.size() > *count.most)) {
    UsageError(wrongCount);
    return std::nullopt;
  }
  return positional;
}

std::optional<std::int64_t> CommandLine::WholeNumber(const QCommandLineOption& option,
                                                     WholeRange range,
                                                     std::int64_t fallback) const {
  if (!parser_.isSet(option)) return fallback;
  const QString text = parser_.value(option);
  bool ok = false;
  const std::int64_t value = text.toLongLong(&ok);
  if (ok && value >= range.least && (!range.most || value <= *range.most)) return value;
  const QString bounds = range.most ? QString("from %1 to %2").arg(range.least).arg(*range.most)
                                    : QString("from %1 on").arg(range.least);
  UsageError(QString("--%1 takes a whole number %2, not '%3'")
                 .arg(option.names().constFirst(), bounds, text));
  return std::nullopt;
}

int CommandLine::UsageError(const QString& text) const {
  QTextStream(stderr) << "vmb " << command_ << ": " << text << "\n";
  return kExitUsage;
}

std::string PathBytes(const QString& argument) {
  return argument.toLocal8Bit().toStdString();
}

void PrintError(const QString& command, const std::string& message) {
  QTextStream(stderr) << "vmb " << command << ": " << QString::fromLocal8Bit(message) << "\n";
}

}  // namespace vmb::cli
