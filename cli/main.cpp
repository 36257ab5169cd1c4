/*
 * Picks a command by the first argument and returns its handler's result as the exit status. One
 * table serves both the lookup and the usage text, so an entry added there is found and listed at
 * once. Commands are looked up before --version and --help, which are handled here only when no
 * command matches.
 */
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <functional>
#include <map>

#include "base/EndSignals.h"
#include "base/Version.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"

namespace {

// The handler gets the arguments with the command name first. The usage text carries no indent or
// line end, since Usage adds both.
struct Command {
  std::function<int(const QStringList&)> run;
  const char* usage;
};

// Built once, on the first call, and returned by reference, so the iterators that main compares
// belong to the same map. The map sorts by name: the usage text lists add, beats, calibrate and so
// on, whatever the order written here.
const std::map<QString, Command>& CommandTable() {
  static const std::map<QString, Command> table = {
      {"info", {vmb::cli::RunInfo, "info [--json] FILE...       check and walk ILDA files"}},
      {"add",
       {vmb::cli::RunAdd,
        "add PROJECT.lsp FILE.ild [--speed S] [--repeat R] [--in A] [--out B]   append an entry"}},
      {"list", {vmb::cli::RunList, "list [--json] PROJECT.lsp   the entries of a project"}},
      {"export",
       {vmb::cli::RunExport,
        "export [--standard] PROJECT.lsp OUT.ild   the show as one ILDA file"}},
      {"editlist", {vmb::cli::RunEditList, "editlist PROJECT.lsp OUT.txt   the show's edit list"}},
      {"render",
       {vmb::cli::RunRender,
        "render [--settings DIR] [--frame N] [--scale 256|64] [--true-colour] FILE.ild OUT.png   "
        "draw a frame as "
        "an image"}},
      {"convert",
       {vmb::cli::RunConvert,
        "convert [--settings DIR] [--json] IN.ild OUT.ild   true colour and colour tables to the "
        "indexed formats"}},
      {"duration",
       {vmb::cli::RunDuration,
        "duration [--json] [--speed S] [--repeat R] [--in A] [--out B] FILE.ild   playing time"}},
      {"settings",
       {vmb::cli::RunSettings,
        "settings [--settings DIR] [--json] [--set KEY=VALUE...]   DAC settings and TTL table"}},
      {"output",
       {vmb::cli::RunOutput,
        "output [--settings DIR] [--dac DAC] [--passes N] [--scan-rate 1..10] [--audio none] "
        "[--trace TRACE.txt] PROJECT.lsp   play the show"}},
      {"dacs",
       {vmb::cli::RunDacs, "dacs [--json] [--idn HOST[:PORT]]...   the lasers a show can play to"}},
      {"calibrate",
       {vmb::cli::RunCalibrate, "calibrate [--settings DIR] [--save]   calibrate the scan speed"}},
      {"track",
       {vmb::cli::RunTrack,
        "track PROJECT.lsp [AUDIO [--offset MS]] [--none]   the show's music track"}},
      {"beats", {vmb::cli::RunBeats, "beats [--json] AUDIO   the tempo and beat times of a track"}},
  };
  return table;
}

// The usage text: on standard output when asked for, on standard error after a mistake.
int Usage(std::FILE* stream, int status) {
  // The stream flushes when it is destroyed on return, so the text is out before main ends.
  QTextStream out(stream);
  out << "usage: vmb COMMAND [OPTIONS] ARGUMENTS\n\ncommands:\n";
  for (const auto& [name, command] : CommandTable()) out << "  " << command.usage << "\n";
  out << "\n'vmb COMMAND --help' describes a command's options.\n";
  return status;
}

// For a missing or unknown command; standard output stays empty, so a script reading it gets no
// usage text as data.
int UsageMistake() {
  return Usage(stderr, vmb::cli::kExitUsage);
}

}  // namespace

int main(int argc, char** argv) {
  vmb::InstallFileSignalHandling();
  // Paths are taken as the bytes given, which QCoreApplication's decoded arguments are not.
  const QStringList given = vmb::cli::ArgumentsFromBytes(argc, argv);
  // Qt may take options it knows out of argc and argv here, so the copy above has to be made
  // first. The object lives until main returns, and so through the whole run of the command.
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("vmb");
  QCoreApplication::setApplicationVersion(vmb::kVersion);
  QStringList arguments = given;
  // The first element is the program, so fewer than two means no command was given; this also
  // guards the reads of arguments[1] below.
  if (arguments.size() < 2) return UsageMistake();
  const auto found = CommandTable().find(arguments[1]);
  if (found == CommandTable().end()) {
    // Seen only as the first argument: in "vmb track --version" the option goes to the command's
    // handler instead.
    if (arguments[1] == "--version") {
      QTextStream(stdout) << "vmb " << vmb::kVersion << "\n";
      return vmb::cli::kExitOk;
    }
    if (arguments[1] == "--help" || arguments[1] == "-h") return Usage(stdout, vmb::cli::kExitOk);
    return UsageMistake();
  }
  // For example "vmb track a.lsp" reaches RunTrack as "track", "a.lsp", and RunTrack takes the
  // front element as the command name for its error messages.
  arguments.removeFirst();  // the program; the command name stays first
  return found->second.run(arguments);
}
