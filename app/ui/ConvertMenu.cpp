/*
 * Offers to convert a thumbnail's file to indexed colours and carries the conversion out. A menu
 * request on a thumbnail leads to Offer, which remembers the slot and opens the popup; its action
 * leads to Convert, which asks for a target, converts and has the new file shown in the browser.
 * Slots are turned into files through the scroll bar's row and the browser's list.
 */
#include "app/ui/ConvertMenu.h"

#include <QFileInfo>
#include <QProgressDialog>
#include <algorithm>
#include <filesystem>
#include <optional>

#include "base/ui/DialogFrame.h"
#include "base/ui/QtServices.h"
#include "base/ui/Translations.h"
#include "ilda/IldaConvert.h"

namespace vmb {
namespace {

const char* const kIldaFilter = VMB_TEXT("ILDA files *.ILD (*.ild)");
// Files from this size on are converted under a progress bar; smaller ones take a moment.
constexpr std::uintmax_t kProgressFileSize = 4 * 1024 * 1024;

}  // namespace

ConvertMenu::ConvertMenu(BrowserPanel& browser, AppState& state, Messages& messages,
                         QWidget* window)
    : QObject(window), browser_(browser), state_(state), messages_(messages), window_(window) {
  setObjectName("ConvertMenu");
  ConvertPopup = new QMenu(&browser);
  ConvertPopup->setObjectName("ConvertPopup");
  mnuConvertIndexed = ConvertPopup->addAction(CoreText(kConvertCaption));
  mnuConvertIndexed->setObjectName("mnuConvertIndexed");
  // The slot is read when the action is triggered, so one action serves all thumbnails.
  connect(mnuConvertIndexed, &QAction::triggered, this, [this] { Convert(offeredSlot_); });

  connect(&browser, &BrowserPanel::thumbnailMenuRequested, this, &ConvertMenu::Offer);
}

// Made on first use and then reused; what changes from one conversion to the next, the folder and
// the suggested name, is set in Convert.
QFileDialog& ConvertMenu::ConvertDialog() {
  if (convertDialog_ != nullptr) return *convertDialog_;
  convertDialog_ = new QFileDialog(window_, kDialogFrame);
  convertDialog_->setObjectName("ConvertDialog");
  convertDialog_->setWindowTitle(tr("Convert to indexed colours"));
  convertDialog_->setAcceptMode(QFileDialog::AcceptSave);
  convertDialog_->setFileMode(QFileDialog::AnyFile);
  convertDialog_->setNameFilter(CoreText(kIldaFilter));
  convertDialog_->setDefaultSuffix("ild");
  CloseCompletionsWithDialog(*convertDialog_);
  return *convertDialog_;
}

std::string ConvertMenu::SlotFile(int slot) const {
  const BrowserState& b = state_.Browser;
  // With six columns and the bar at row 2, slot 3 is file 2 * 6 + 3 = 15. A slot past the last
  // file, as on a partly filled last page, gives an empty path.
  const int i = browser_.VScroll1->value() * b.Grid.columns + slot;
  if (slot < 0 || slot >= b.Grid.Slots() || i > b.LastFileIndex) return {};
  return b.BrowserFiles[std::size_t(i)];
}

void ConvertMenu::Offer(int slot, const QPoint& at) {
  const std::string path = SlotFile(slot);
  if (path.empty() || !NeedsConversion(path)) return;
  // popup() returns at once, before the user has chosen, so the slot is kept in a member.
  offeredSlot_ = slot;
  ConvertPopup->popup(at);
}

void ConvertMenu::Convert(int slot) {
  const std::string source = SlotFile(slot);
  if (source.empty()) return;
  QFileDialog& dialog = ConvertDialog();
  dialog.setDirectory(QFileInfo(FromBytes(source)).absolutePath());
  dialog.selectFile(FromBytes(IndexedFileName(source)));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const std::string target = ToBytes(dialog.selectedFiles().first());

  std::error_code error;
  // On failure file_size returns the largest value, which would pass as large; the error, tested
  // after the call, rules that out.
  const bool large = std::filesystem::file_size(source, error) >= kProgressFileSize && !error;
  std::optional<QProgressDialog> progress;
  // Stays empty for a small file, which is converted without progress reports.
  ConversionProgress tell;
  if (large) {
    progress.emplace(tr("Converting %1...").arg(FromBytes(FileNamePart(source))), tr("Cancel"), 0,
                     100, window_, kDialogFrame);
    progress->setObjectName("ConvertProgress");
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(0);
    // Otherwise the dialog would reset and close itself on reaching 100, while the conversion may
    // still be running.
    progress->setAutoReset(false);
    progress->show();
    tell = [&progress](std::int64_t done, std::int64_t total) {
      // For a modal dialog setValue also processes events, which lets a click on Cancel arrive. 3
      // of 12 units done shows 25; a total of 0 shows 100.
      progress->setValue(total > 0 ? int(done * 100 / total) : 100);
      return !progress->wasCanceled();
    };
  }
  const Result<ConversionSummary> done = ConvertToIndexed(source, target, state_.Colors, tell);
  // The progress dialog goes before a message is shown.
  progress.reset();
  if (!done) {
    // A conversion the user stopped needs no message.
    if (done.failure().kind == Failure::Kind::Error) messages_.Tell(done.failure());
    return;
  }
  ShowNewFile(target);
}

void ConvertMenu::ShowNewFile(const std::string& path) {
  // The list must be read anew first, or it would lack the file just written.
  browser_.RereadDirectory(state_);
  const std::vector<std::string>& files = state_.Browser.BrowserFiles;
  const auto last = files.begin() + (state_.Browser.LastFileIndex + 1);
  const auto found = std::find_if(files.begin(), last, [&path](const std::string& file) {
    std::error_code error;
    // Compares the files themselves, not their spelling, so the dialog's path may differ from the
    // list's. An error counts as no match.
    return std::filesystem::equivalent(file, path, error);
  });
  // A file saved outside the listed folder is not in the list, and the page and focus stay.
  if (found == last) return;
  const int index = int(found - files.begin());
  const int columns = state_.Browser.Grid.columns;
  // File 20 in six columns is in row 3, slot 2. If the bar ends at row 2, the slot is 20 - 12 = 8,
  // which is why it is worked out from the bar's value after the move.
  browser_.VScroll1->setValue(std::min(index / columns, browser_.VScroll1->maximum()));
  const int slot = index - browser_.VScroll1->value() * columns;
  if (slot >= 0 && slot < int(browser_.PicIcon.size()))
    browser_.PicIcon[std::size_t(slot)]->setFocus();
}

}  // namespace vmb
