#pragma once

#include <string>

#include "app/AppState.h"
#include "base/Result.h"

namespace vmb {

// What the program's one start-up argument names, as a file manager or the desktop's menu
// hands it over.
struct StartArgument {
  enum class Kind { Folder, Project, IldaFile };
  Kind kind = Kind::Folder;
  std::string path;    // absolute
  std::string folder;  // the folder to browse: the folder itself, or the ILDA file's folder
};

// A folder is browsed; a name ending in .lsp (in any case) is a project; anything else is
// taken for an ILDA file whose folder is browsed.
StartArgument ClassifyStartArgument(const std::string& argument);

// The index in BrowserFiles of the listed file `path`; a file the list does not hold is a
// failure that says why.
Result<int> ListedFileIndex(const BrowserState& browser, const std::string& path);

}  // namespace vmb
