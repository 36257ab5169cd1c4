#pragma once

#include <QMenu>
#include <filesystem>
#include <functional>
#include <string>

#include "base/Messages.h"
#include "base/Result.h"
#include "show/RecentShows.h"

namespace vmb {

// File, Open Recent: the last ten shows opened or saved, most recent first, from the list in
// the settings folder. A show that is gone when chosen is taken off the list, and a note says
// so. A settings folder that takes no changes keeps its list as it is.
class RecentShowsMenu : public QMenu {
  Q_OBJECT
 public:
  // `folder` and `folderWritable` are read at each use.
  RecentShowsMenu(const std::filesystem::path& folder, const Status& folderWritable,
                  Messages& messages, std::function<void(const std::string&)> open,
                  QWidget* parent = nullptr);

  // Puts the show at `path` at the top of the list.
  void Remember(const std::string& path);

 private:
  // Reads the list again and makes one item of each show.
  void Fill();
  void Choose(const std::string& path);
  // Writes a change of the list, or tells why it could not be written.
  void Change(const Status& written);

  const std::filesystem::path& folder_;
  const Status& folderWritable_;
  Messages& messages_;
  std::function<void(const std::string&)> open_;
};

}  // namespace vmb
