/*
 * Keeps one open directory, directory_, and derives the tree, the file list File1 and its count
 * from it. A folder activated in the tree and a readable drive picked in Drive1 both end in
 * OpenDirectory, which records the folder for its drive, refills the tree, enables OK and lists
 * the ILDA files. OK closes the dialog and passes File1 to the callback given at construction.
 * Paths travel as bytes in each item's kPathRole data, while the item's text is for display.
 */
#include "app/ui/NewPath.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>
#include <filesystem>

#include "base/ui/DialogButtons.h"
#include "base/ui/DialogFrame.h"

namespace vmb {
namespace {

// The directories from the drive's root down to `directory`, each with its full path.
std::vector<std::pair<std::string, std::string>> PathSteps(const std::string& drive,
                                                           const std::string& directory) {
  std::vector<std::pair<std::string, std::string>> steps{{drive, drive}};
  // A directory no longer than its drive leaves nothing to split, so the root is the one step;
  // substr would throw for a start beyond the end.
  std::string rest = directory.size() > drive.size() ? directory.substr(drive.size()) : "";
  std::string path = drive;
  std::size_t start = 0;
  while (start < rest.size()) {
    std::size_t end = rest.find('/', start);
    if (end == std::string::npos) end = rest.size();
    // Skips empty names: drive "/media/usb" with directory "/media/usb/shows" leaves "/shows",
    // whose first slash ends an empty name, so the steps are the drive and "shows".
    if (end > start) {
      const std::string name = rest.substr(start, end - start);
      path = BrowserPath(path, name);
      steps.emplace_back(name, path);
    }
    start = end + 1;
  }
  return steps;
}

// An item's path as the file system's bytes: a name that is not valid text must still open.
constexpr int kPathRole = Qt::UserRole;

}  // namespace

NewPath::NewPath(ListChosen onOk, const std::string& start, QWidget* parent)
    : QDialog(parent, kDialogFrame), onOk_(std::move(onOk)), messages_(this) {
  setObjectName("NewPath");
  setWindowTitle(tr("New Path"));
  setModal(true);

  Drive1 = new QComboBox(this);
  Drive1->setObjectName("Drive1");
  Dir1 = new QTreeWidget(this);
  Dir1->setObjectName("Dir1");
  Dir1->setHeaderHidden(true);
  Dir1->setColumnCount(1);
  Dir1->setExpandsOnDoubleClick(false);
  Dir1->setFixedSize(320, 260);
  auto* caption = new QLabel(tr("Files found:"), this);
  caption->setObjectName("Label1");
  LblFileNumber = new QLabel(this);
  LblFileNumber->setObjectName("LblFileNumber");
  const CancelOkRow buttons = MakeCancelOkRow(this);
  CmdCancel = buttons.cancel;
  CmdOK = buttons.ok;

  auto* count = new QHBoxLayout;
  count->addWidget(caption);
  count->addWidget(LblFileNumber, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Drive1);
  layout->addWidget(Dir1);
  layout->addLayout(count);
  layout->addLayout(buttons.layout);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Order matters: DriveOf needs both directory_ and drives_, and the fill below needs them too.
  directory_ = start.empty() ? CurrentDirectory() : start;
  drives_ = MountedFileSystems();
  const std::string drive = DriveOf(directory_, drives_);
  for (const std::string& d : drives_) Drive1->addItem(FromBytes(d));
  // Selected before the signal is connected, so that setting up the dialog does not run
  // DriveChanged.
  Drive1->setCurrentIndex(Drive1->findText(FromBytes(drive)));
  driveDirectories_[drive] = directory_;
  FillDirectoryTree();
  ListFiles();
  CmdOK->setEnabled(false);

  connect(Drive1, &QComboBox::currentIndexChanged, this, &NewPath::DriveChanged);
  // The path is copied out of the item before the call, since OpenDirectory clears the tree and
  // deletes that item.
  connect(Dir1, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
    OpenDirectory(item->data(0, kPathRole).toByteArray().toStdString());
  });
  Dir1->installEventFilter(this);
  connect(CmdOK, &QPushButton::clicked, this, &NewPath::ClickOK);
  connect(CmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Rebuilds the whole tree as one branch: the steps from the drive down to directory_, each the
// parent of the next, then the subdirectories of directory_ as closed folders. Siblings of the
// steps are not listed.
void NewPath::FillDirectoryTree() {
  const QSignalBlocker blocker(Dir1);
  Dir1->clear();
  const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
  QTreeWidgetItem* parent = nullptr;
  for (const auto& [name, path] : PathSteps(DriveOf(directory_, drives_), directory_)) {
    auto* item = parent == nullptr ? new QTreeWidgetItem(Dir1) : new QTreeWidgetItem(parent);
    item->setText(0, FromBytes(name));
    item->setIcon(0, open);
    item->setData(0, kPathRole, QByteArray::fromStdString(path));
    item->setExpanded(true);
    parent = item;
  }
  // PathSteps gives at least the drive, so `parent` is now the item of directory_ itself.
  for (const std::string& name : SubdirectoryNames(directory_)) {
    auto* item = new QTreeWidgetItem(parent);
    item->setText(0, FromBytes(name));
    item->setIcon(0, closed);
    item->setData(0, kPathRole, QByteArray::fromStdString(BrowserPath(directory_, name)));
  }
  if (parent != nullptr) {
    parent->setExpanded(true);
    Dir1->setCurrentItem(parent);
    Dir1->scrollToItem(parent);
  }
}

void NewPath::OpenDirectory(const std::string& directory) {
  directory_ = directory;
  // Remembered per drive, so that DriveChanged can return to this folder when the drive is picked
  // again.
  driveDirectories_[DriveOf(directory_, drives_)] = directory_;
  FillDirectoryTree();
  DirectoryChanged();
}

// Kept apart from ListFiles because the constructor and Reread list files without enabling OK.
void NewPath::DirectoryChanged() {
  CmdOK->setEnabled(true);
  ListFiles();
}

void NewPath::ListFiles() {
  File1 = ListIldaFiles(directory_);
  LblFileNumber->setText(QString::number(File1.names.size()));
}

void NewPath::Reread() {
  FillDirectoryTree();
  ListFiles();
}

// Enter on another folder of the tree opens it and the dialog stays, so that a keyboard user
// goes down level by level; Enter on the folder shown takes it, as OK does. The tree would
// otherwise pass Enter on to the dialog, whose OK would close it at once.
bool NewPath::eventFilter(QObject* watched, QEvent* event) {
  if (watched != Dir1 || event->type() != QEvent::KeyPress)
    return QDialog::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  // Returning false leaves other keys, such as the arrows, to the tree.
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
  const QTreeWidgetItem* item = Dir1->currentItem();
  // Without a current item Enter counts as pressed on the open folder.
  const std::string chosen =
      item == nullptr ? directory_ : item->data(0, kPathRole).toByteArray().toStdString();
  if (chosen != directory_)
    OpenDirectory(chosen);
  else if (CmdOK->isEnabled())
    CmdOK->click();
  // Enter is consumed even while OK is disabled, so on a newly built dialog, where the open folder
  // is the current item, it does nothing.
  return true;
}

void NewPath::DriveChanged(int index) {
  // The combo box reports -1 when it has no selection.
  if (index < 0) return;
  const std::string drive = ToBytes(Drive1->itemText(index));
  const auto known = driveDirectories_.find(drive);
  // A drive not opened before starts at its root; one left at a subfolder opens there again.
  const std::string target = known == driveDirectories_.end() ? drive : known->second;
  // Checked before OpenDirectory changes anything, so a refused drive leaves directory_, File1 and
  // the count untouched.
  if (const Status readable = CheckDirectoryReadable(target); !readable) {
    // Dir1 stays where it was; Drive1 keeps the new selection.
    messages_.Show(readable.message(), tr("Ошибка!").toStdString(), MessageIcon::Critical);
    return;
  }
  OpenDirectory(target);
}

// OK is disabled first, so a dialog shown again needs a folder opened before it can be taken. The
// dialog is closed before the callback runs, and an empty callback is skipped, as calling it would
// throw.
void NewPath::ClickOK() {
  CmdOK->setEnabled(false);
  accept();
  if (onOk_) onOk_(File1);
}

}  // namespace vmb
