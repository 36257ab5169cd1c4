#include "cli/Commands.h"
#include "cli/ProjectLoading.h"
#include "show/EditList.h"

namespace vmb::cli {
namespace {

constexpr char kDescription[] =
    "Writes the edit list of a project's show, as File, Edit list does: a dated first line "
    "and nine lines per entry, CR LF line ends. OUT is replaced when it exists.";

std::optional<std::string> WriteEditList(AppState& state, const std::string& out) {
  std::string error = WriteEditListFile(state.Show, out);
  if (error.empty()) return std::nullopt;
  return error;
}

}  // namespace

int RunEditList(const QStringList& arguments) {
  return RunShowWriter(arguments, kDescription, "The text file to write.", WriteEditList);
}

}  // namespace vmb::cli
