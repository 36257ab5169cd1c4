/*
 * Turns the start-up argument into an absolute path with its kind and the folder to browse, and
 * finds a path's index in the browser's list. The lookup compares plain strings, so the path must
 * be spelled as the list spells it.
 */
#include "app/StartArgument.h"

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "app/Browser.h"
#include "base/FileErrors.h"

namespace vmb {
namespace {

namespace fs = std::filesystem;

bool EndsWithProjectSuffix(const std::string& name) {
  if (name.size() < 4) return false;
  std::string suffix = name.substr(name.size() - 4);
  for (char& c : suffix) c = char(std::tolower(static_cast<unsigned char>(c)));
  return suffix == ".lsp";
}

}  // namespace

StartArgument ClassifyStartArgument(const std::string& argument) {
  std::error_code error;
  fs::path path = fs::absolute(fs::path(argument), error).lexically_normal();
  // "/a/shows/" has an empty last part, so its parent "/a/shows" is taken; "/" is its own parent
  // and stays.
  if (!path.has_filename()) path = path.parent_path();  // a trailing '/'

  // The folder test comes before the suffix test, so a folder named "x.lsp" is browsed, not opened
  // as a project.
  if (fs::is_directory(path, error)) return {StartArgument::Kind::Folder, path, path};
  const StartArgument::Kind kind = EndsWithProjectSuffix(path.filename())
                                       ? StartArgument::Kind::Project
                                       : StartArgument::Kind::IldaFile;
  return {kind, path, path.parent_path()};
}

Result<int> ListedFileIndex(const BrowserState& browser, const std::string& path) {
  for (std::size_t i = 0; i < browser.BrowserFiles.size(); ++i)
    if (browser.BrowserFiles[i] == path) return int(i);
  std::error_code error;
  if (!fs::exists(path, error)) return Failure{OpenErrorMessage(path, ENOENT)};
  return Failure{path + " is not an ILDA file (*.ild) of its folder's listing."};
}

}  // namespace vmb
