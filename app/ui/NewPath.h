#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/Browser.h"
#include "base/ui/QtServices.h"

namespace vmb {

// The directory dialog: a drive list (the mounted file systems), the directory tree of the
// chosen drive and the number of ILDA files in the open directory. OK hands that directory's
// file list to the browser.
class NewPath : public QDialog {
  Q_OBJECT
 public:
  using ListChosen = std::function<void(const FileList&)>;

  // The dialog's load: it opens in `start` (the browsed folder; the process's current directory
  // when empty) with OK disabled.
  explicit NewPath(ListChosen onOk, const std::string& start = {}, QWidget* parent = nullptr);

  // The directory of Dir1.
  const std::string& Directory() const { return directory_; }
  // Opens a directory in Dir1, as a double-click on it does. The open directory chosen again is
  // read again, its files and subdirectories as they are now, and OK is enabled for it.
  void OpenDirectory(const std::string& directory);
  // Reads the open directory again, as the dialog opens once more: its files and
  // subdirectories as they are now. OK stays as it was.
  void Reread();

  QComboBox* Drive1;
  QTreeWidget* Dir1;
  QLabel* LblFileNumber;
  QPushButton* CmdCancel;
  QPushButton* CmdOK;
  FileList File1;  // the hidden file list, "*.ild" in the directory of Dir1

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillDirectoryTree();
  void ListFiles();
  void DirectoryChanged();
  void DriveChanged(int index);
  void ClickOK();

  ListChosen onOk_;
  QtMessages messages_;
  std::vector<std::string> drives_;
  std::map<std::string, std::string> driveDirectories_;  // each drive's current directory
  std::string directory_;
};

}  // namespace vmb
