#include "show/ui/RecentShowsMenu.h"

#include <system_error>

#include "base/Text.h"
#include "base/ui/QtServices.h"

namespace vmb {

RecentShowsMenu::RecentShowsMenu(const std::filesystem::path& folder, const Status& folderWritable,
                                 Messages& messages, std::function<void(const std::string&)> open,
                                 QWidget* parent)
    : QMenu(tr("Open &Recent"), parent),
      folder_(folder),
      folderWritable_(folderWritable),
      messages_(messages),
      open_(std::move(open)) {
  setObjectName("mnuOpenRecent");
  // The list is read as the menu opens: the settings folder is chosen after the window is made.
  connect(this, &QMenu::aboutToShow, this, &RecentShowsMenu::Fill);
}

void RecentShowsMenu::Fill() {
  clear();
  const Result<RecentShows> shows = ReadRecentShows(folder_);
  if (!shows || shows->empty()) {
    QAction* none = addAction(shows ? tr("No recent shows") : FromBytes(shows.message()));
    none->setObjectName("mnuRecentNone");
    none->setEnabled(false);
    return;
  }
  for (std::size_t k = 0; k < shows->size(); ++k) {
    const std::string path = (*shows)[k];
    // The number is the access key; an ampersand of the path is shown as it is.
    QAction* item = addAction(QStringLiteral("&%1 %2")
                                  .arg((k + 1) % 10)
                                  .arg(FromBytes(path).replace('&', QStringLiteral("&&"))));
    item->setObjectName(QStringLiteral("mnuRecent_%1").arg(k));
    connect(item, &QAction::triggered, this, [this, path] { Choose(path); });
  }
}

void RecentShowsMenu::Remember(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (folderWritable_) Change(RememberRecentShow(folder_, error ? path : absolute.string()));
}

void RecentShowsMenu::Choose(const std::string& path) {
  std::error_code error;
  if (std::filesystem::exists(path, error)) {
    open_(path);
    return;
  }
  // A settings folder that takes no changes keeps the show on its list.
  const QString note =
      folderWritable_ ? tr("The show %1 is gone; it has been taken off the list of recent shows.")
                      : tr("The show %1 is gone.");
  messages_.Show(note.arg(FromBytes(path)).toStdString(), kProgramName, MessageIcon::Information);
  if (folderWritable_) Change(ForgetRecentShow(folder_, path));
}

void RecentShowsMenu::Change(const Status& written) {
  if (!written) messages_.Tell(written.failure());
  Fill();
}

}  // namespace vmb
