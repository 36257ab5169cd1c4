#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vmb::cli {

// How many positional arguments a command takes.
struct ArgumentCount {
  qsizetype least = 0;
  std::optional<qsizetype> most;  // none: no limit
};
inline ArgumentCount Exactly(qsizetype count) {
  return {count, count};
}
inline ArgumentCount AtLeast(qsizetype count) {
  return {count, std::nullopt};
}

// The whole numbers an option accepts.
struct WholeRange {
  std::int64_t least = 0;
  std::optional<std::int64_t> most;  // none: no limit
};

// The command line of one command: a parser with the command's description, --help and the
// command's options, to which the command adds its positional arguments. Its errors are told
// the same way in every command, as "vmb COMMAND: <error>" on standard error; COMMAND is known
// once Parse has run.
class CommandLine {
 public:
  // The help lists --help first, then `options` in their order.
  explicit CommandLine(const QString& description, const QList<QCommandLineOption>& options = {});

  QCommandLineParser& Parser() { return parser_; }
  const QCommandLineParser& Parser() const { return parser_; }

  // Parses the arguments, which begin with the command's name. --help prints the help and ends
  // the program with status 0. A parse error, or a number of positional arguments outside
  // `count` (told as `wrongCount`), is printed and gives nothing; the command then exits with
  // kExitUsage.
  std::optional<QStringList> Parse(const QStringList& arguments, ArgumentCount count,
                                   const QString& wrongCount);

  // The option's value, or `fallback` when it is not given. A value that is not a whole number
  // within `range` is printed as a usage error and gives nothing.
  std::optional<std::int64_t> WholeNumber(const QCommandLineOption& option, WholeRange range,
                                          std::int64_t fallback) const;

  // Prints "vmb COMMAND: <text>" and gives kExitUsage.
  int UsageError(const QString& text) const;

 private:
  QString command_;
  QCommandLineParser parser_;
};

// The program's arguments as text that keeps every byte: valid UTF-8 is decoded, and each byte
// that is not part of it stands for itself as a lone code unit U+DC80..U+DCFF, which valid
// UTF-8 never yields. PathBytes gives the bytes back, so a name that is not valid UTF-8 names
// the same file.
QStringList ArgumentsFromBytes(int argc, const char* const* argv);
QString ArgumentFromBytes(std::string_view bytes);

// An argument, as ArgumentsFromBytes made it, as the bytes it was given: a path as the file
// system's bytes.
std::string PathBytes(const QString& argument);

// Prints "vmb COMMAND: <message>" to standard error; `message` is bytes in the system's
// encoding and is printed as it is.
void PrintError(const QString& command, const std::string& message);

}  // namespace vmb::cli
