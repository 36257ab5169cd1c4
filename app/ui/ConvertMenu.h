#pragma once

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QObject>
#include <string>

#include "app/AppState.h"
#include "app/Browser.h"
#include "app/ui/BrowserPanel.h"
#include "base/Messages.h"

namespace vmb {

// The browser's "Convert to indexed colours..." (kConvertCaption): offered by a right-click,
// the context-menu key or Shift+F10 on a thumbnail whose file holds true-colour points or
// colour tables, or headers refused only for their reserved bytes. It
// asks where to save the indexed file (beside the original, "-indexed" added to its name),
// converts it with a progress bar for large files and shows the new file in the browser.
class ConvertMenu : public QObject {
  Q_OBJECT
 public:
  ConvertMenu(BrowserPanel& browser, AppState& state, Messages& messages, QWidget* window);

  // Pops the menu up at `at` (global) for thumbnail `slot`, when its file needs a conversion.
  void Offer(int slot, const QPoint& at);
  // Asks where to save, converts and shows the new file.
  void Convert(int slot);

  QMenu* ConvertPopup;
  QAction* mnuConvertIndexed;
  // The save dialog, made when first used.
  QFileDialog& ConvertDialog();

 private:
  // The listed file in thumbnail `slot` of the page shown; empty when the slot shows none.
  std::string SlotFile(int slot) const;
  // Lists the folder again and scrolls to the page that shows `path`.
  void ShowNewFile(const std::string& path);

  BrowserPanel& browser_;
  AppState& state_;
  Messages& messages_;
  QWidget* window_;
  int offeredSlot_ = -1;
  QFileDialog* convertDialog_ = nullptr;
};

}  // namespace vmb
