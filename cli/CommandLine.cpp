/*
 * Gives the commands one way to parse their arguments, report errors and carry file names.
 * Arguments become QStrings in which an undecodable byte is kept as a lone surrogate, and
 * PathBytes reverses that when a command needs the name for the file system. Parse must run before
 * WholeNumber or UsageError, since it stores both the parsed options and the command name they
 * print.
 */
#include "cli/CommandLine.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/Text.h"
#include "cli/Commands.h"

namespace vmb::cli {

CommandLine::CommandLine(const QString& description, const QList<QCommandLineOption>& options) {
  parser_.setApplicationDescription(description);
  parser_.addHelpOption();
  parser_.addOptions(options);
}

std::optional<QStringList> CommandLine::Parse(const QStringList& arguments, ArgumentCount count,
                                              const QString& wrongCount) {
  // Stored before parsing, so that a parse error already carries the name.
  command_ = arguments.value(0);
  if (!parser_.parse(arguments)) {
    UsageError(parser_.errorText());
    return std::nullopt;
  }
  // Help is handled before the positional arguments are counted, so "vmb add --help" works without
  // PROJECT and FILE.
  if (parser_.isSet("help")) {
    // The parser names the program by the path it was started with; the usage line should
    // read as the user types it: "vmb COMMAND".
    QString help = parser_.helpText();
    const QString program = QCoreApplication::arguments().value(0);
    // Only the first occurrence, the one in the usage line, is replaced. An empty name would be
    // found at 0, hence the second test.
    if (const qsizetype at = help.indexOf(program); at >= 0 && !program.isEmpty())
      help.replace(at, program.size(), "vmb " + command_);
    QTextStream(stdout) << help;
    std::exit(kExitOk);
  }
  const QStringList positional = parser_.positionalArguments();
  // A limit of 0 is still a limit: Exactly(0) holds a value in `most`, so one stray argument is
  // refused.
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
  // Text that overflows 64 bits leaves ok false and gets the same error as a word or a number out
  // of range.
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

namespace {

constexpr char16_t kEscapedByteBase = 0xDC00;

// Writes one code point in one to four bytes: U+00E9 gives C3 A9. Surrogates are not refused; a
// lone U+D800 gives ED A0 80.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

}  // namespace

QString ArgumentFromBytes(std::string_view bytes) {
  QString text;
  while (!bytes.empty()) {
    char32_t codePoint = 0;
    std::size_t length = DecodeUtf8(bytes, codePoint);
    if (length == 0) {
      // The cast to an unsigned byte matters where char is signed: E9 must give U+DCE9, while -23
      // would give U+DBE9. Stepping on by one byte lets decoding resume at the next.
      text += QChar(char16_t(kEscapedByteBase + std::uint8_t(bytes[0])));
      length = 1;
    } else {
      text += QString::fromUcs4(&codePoint, 1);
    }
    bytes.remove_prefix(length);
  }
  return text;
}

QStringList ArgumentsFromBytes(int argc, const char* const* argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments.append(ArgumentFromBytes(argv[i]));
  return arguments;
}

std::string PathBytes(const QString& argument) {
  std::string bytes;
  const QStringView units(argument);
  for (qsizetype i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i].unicode();
    // Pairs are recognised first because a low half can look like an escaped byte: U+1F480 is D83D
    // DC80, and its DC80 must not become the byte 80.
    const bool pair = QChar::isHighSurrogate(unit) && i + 1 < units.size() &&
                      QChar::isLowSurrogate(units[i + 1].unicode());
    if (pair) {
      AppendUtf8(bytes, QChar::surrogateToUcs4(unit, units[++i].unicode()));
    } else if (unit >= kEscapedByteBase + 0x80 && unit <= kEscapedByteBase + 0xFF) {
      bytes += char(unit - kEscapedByteBase);
    } else {
      AppendUtf8(bytes, unit);
    }
  }
  return bytes;
}

void PrintError(const QString& command, const std::string& message) {
  const std::string line = "vmb " + command.toStdString() + ": " + message + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace vmb::cli
