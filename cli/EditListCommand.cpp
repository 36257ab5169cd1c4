/*
 * Supplies the one step that differs for this command, the call to WriteEditListFile, and leaves
 * arguments and exit status to RunShowWriter. The parser parameter stays unnamed because no option
 * is read here.
 */
#include "cli/Commands.h"
#include "cli/ProjectLoading.h"
#include "show/EditList.h"

namespace vmb::cli {
namespace {

constexpr char kDescription[] =
    "Writes the edit list of a project's show, as File, Edit list does: a dated first line "
    "and nine lines per entry, CR LF line ends. OUT is replaced when it exists.";

Status WriteEditList(const ShowState& show, const std::string& out, const QCommandLineParser&) {
  return WriteEditListFile(show, out);
}

}  // namespace

int RunEditList(const QStringList& arguments) {
  return RunShowWriter(arguments, kDescription, "The text file to write.", WriteEditList);
}

}  // namespace vmb::cli
