#include "show/ui/ShowFileCommands.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <utility>

#include "base/FileChangeLock.h"
#include "base/ui/DialogFrame.h"
#include "base/ui/QtServices.h"
#include "base/ui/Translations.h"
#include "show/ProjectFile.h"
#include "show/ShowEdits.h"
#include "show/ShowExport.h"
#include "show/ui/MusicTrackDialog.h"
#include "show/ui/SaveShow.h"

namespace vmb {
namespace {

// Each filter is its description followed by its pattern in brackets, as Qt takes them.
const char* const kProjectFilter = VMB_TEXT("Laser Show Projects *.LSP (*.lsp)");
const char* const kEditListFilter = "*.TXT (*.txt)";
const char* const kExportFilter = VMB_TEXT("Complete Laser Shows *.ILD (*.ild)");
const QString kProjectSuffix = "lsp";
const QString kEditListSuffix = "txt";
const QString kExportSuffix = "ild";

// A save dialog asks before it replaces a file, as the confirming option of Qt's dialog does by
// default, and gives a name typed without an extension the dialog's own.
QFileDialog* MakeDialog(QWidget* parent, const QString& name) {
  auto* dialog = new QFileDialog(parent, kDialogFrame);
  dialog->setObjectName(name);
  CloseCompletionsWithDialog(*dialog);
  return dialog;
}

// The name last chosen, with the extension of the dialog's filter in place of its own.
QString WithSuffix(const QString& name, const QString& suffix) {
  const QFileInfo file(name);
  return file.dir().filePath(file.completeBaseName() + '.' + suffix);
}

}  // namespace

ShowFileCommands::ShowFileCommands(QWidget* window, ShowState& show, ShowHistory& history,
                                   const bool& windowClosed, Messages& messages, EventPump& pump,
                                   std::function<void()> redrawTimeline, LocalClock clock)
    : QObject(window),
      window_(window),
      show_(show),
      history_(history),
      windowClosed_(windowClosed),
      messages_(messages),
      pump_(pump),
      redrawTimeline_(std::move(redrawTimeline)),
      clock_(std::move(clock)) {
  setObjectName("ShowFileCommands");
}

QFileDialog& ShowFileCommands::CommonDialog1() {
  if (commonDialog1_ == nullptr) commonDialog1_ = MakeDialog(window_, "CommonDialog1");
  return *commonDialog1_;
}

QFileDialog& ShowFileCommands::CommonDialog2() {
  if (commonDialog2_ != nullptr) return *commonDialog2_;
  commonDialog2_ = MakeDialog(window_, "CommonDialog2");
  // The tick under the file name needs Qt's own dialog, whose grid takes another row.
  commonDialog2_->setOption(QFileDialog::DontUseNativeDialog);
  ChkStandardExport = new QCheckBox(
      tr("Standard ILDA form (frames numbered from 0, an end section after the last)"),
      commonDialog2_);
  ChkStandardExport->setObjectName("ChkStandardExport");
  if (auto* grid = qobject_cast<QGridLayout*>(commonDialog2_->layout()))
    grid->addWidget(ChkStandardExport, grid->rowCount(), 0, 1, grid->columnCount());
  return *commonDialog2_;
}

std::string ShowFileCommands::ChooseFile(QFileDialog::AcceptMode mode, const QString& filter,
                                         const QString& suffix) {
  QFileDialog* dialog = &CommonDialog1();
  dialog->setAcceptMode(mode);
  dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                      : QFileDialog::AnyFile);
  dialog->setNameFilter(filter);
  dialog->setDefaultSuffix(suffix);
  if (!lastName_.isEmpty()) dialog->selectFile(WithSuffix(lastName_, suffix));
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
  lastName_ = dialog->selectedFiles().first();
  return ToBytes(lastName_);
}

void ShowFileCommands::NewProject() {
  if (show_.ShowCount > 0 &&
      messages_.Show(tr("Создать новый проект?").toStdString(), tr("Новый проект").toStdString(),
                     MessageIcon::None, MessageButtons::YesNo) != MessageAnswer::Yes)
    return;
  const std::vector<ShowItem> before = EntriesOf(show_);
  const std::string beforeName = show_.ProjectName;
  std::optional<MusicTrack> beforeTrack = std::move(show_.Track);
  ClearShow(show_);
  show_.ProjectName.clear();
  show_.Track.reset();
  history_.ShowReplaced(tr("New"), before, beforeName, std::move(beforeTrack));
  redrawTimeline_();
}

bool ShowFileCommands::MayReplaceShow() {
  if (!show_.Changed) return true;
  switch (messages_.Show(kSaveChangesQuestion, kProgramName, MessageIcon::Question,
                         MessageButtons::SaveDiscardCancel)) {
    case MessageAnswer::Discard:
      return true;
    case MessageAnswer::Save:
      return show_.ProjectName.empty() ? SaveThroughDialog() : SaveTo(show_.ProjectName);
    default:
      return false;
  }
}

void ShowFileCommands::OpenProject() {
  if (!MayReplaceShow()) return;
  const std::string path =
      ChooseFile(QFileDialog::AcceptOpen, CoreText(kProjectFilter), kProjectSuffix);
  if (path.empty()) return;
  Open(path);
}

void ShowFileCommands::OpenProjectAt(const std::string& path) {
  if (!MayReplaceShow()) return;
  // A project opened without the dialog is the name the dialogs offer next, as if chosen there.
  if (Open(path)) lastName_ = QFileInfo(FromBytes(path)).absoluteFilePath();
}

bool ShowFileCommands::Open(const std::string& path) {
  const std::vector<ShowItem> before = EntriesOf(show_);
  const std::string beforeName = show_.ProjectName;
  const ProjectContents opened = OpenProjectFile(show_, path);
  // Whatever kept the project from opening, the window tells it as damage.
  if (!opened.ok()) {
    messages_.Error(kProjectDamagedMessage);
    return false;
  }
  show_.ProjectName = path;
  std::optional<MusicTrack> beforeTrack = std::exchange(show_.Track, ReadProjectTrack(path));
  history_.ShowReplaced(tr("Open %1").arg(FromBytes(FileNamePart(path))), before, beforeName,
                        std::move(beforeTrack));
  redrawTimeline_();
  emit projectNamed(path);
  return true;
}

std::optional<MusicTrack> ShowFileCommands::ReadProjectTrack(const std::string& path) {
  const OpenedTrack opened = OpenProjectTrack(path, decoder_);
  if (!opened.track) {
    if (!opened.note.empty()) messages_.Tell(Failure::Notice(opened.note));
    return std::nullopt;
  }
  // Audio that is gone keeps its track, which the next save writes back as it was.
  MusicTrack track = TrackInShow(path, *opened.track);
  if (!opened.source)
    messages_.Show(tr("The music track %1 cannot be played (%2); the show opens without its music.")
                       .arg(FromBytes(track.audio), QString::fromStdString(opened.audioFailure))
                       .toStdString(),
                   kProgramName, MessageIcon::Information);
  return track;
}

void ShowFileCommands::ChooseMusicTrack() {
  MusicTrackDialog dialog(show_.Track, decoder_, messages_, window_);
  if (dialog.exec() != QDialog::Accepted) return;
  std::optional<MusicTrack> before = std::exchange(show_.Track, dialog.chosen());
  history_.TrackChanged(show_.Track ? tr("Set music track") : tr("Remove music track"),
                        std::move(before));
  redrawTimeline_();
}

void ShowFileCommands::SaveProject() {
  if (show_.ShowCount <= 0) return;
  SaveThroughDialog();
}

void ShowFileCommands::SaveProjectAs() {
  SaveThroughDialog();
}

bool ShowFileCommands::SaveThroughDialog() {
  const std::string path =
      ChooseFile(QFileDialog::AcceptSave, CoreText(kProjectFilter), kProjectSuffix);
  return !path.empty() && SaveTo(path);
}

// Under the lock vmb add holds while it reads and replaces a project, so that a save never lands
// between its read and its write, where the addition would undo it. The lock goes before the
// list of recent shows is told, which locks the settings folder: the same folder when the
// project lies in it.
Status ShowFileCommands::WriteProject(const std::string& path) {
  const FileChangeLock lock(path);
  if (!lock.held()) return lock.status();
  if (Status saved = SaveProjectFile(show_, path); !saved) return saved;
  return SaveProjectTrack(path, show_.Track);
}

bool ShowFileCommands::SaveTo(const std::string& path) {
  if (const Status saved = WriteProject(path); !saved) {
    messages_.Tell(saved.failure());
    return false;
  }
  show_.ProjectName = path;
  history_.Saved();
  emit projectNamed(path);
  return true;
}

void ShowFileCommands::WriteEditList() {
  if (show_.ShowCount < 1) return;
  const std::string path = ChooseFile(QFileDialog::AcceptSave, kEditListFilter, kEditListSuffix);
  if (path.empty()) return;
  if (const Status written = WriteEditListFile(show_, path, clock_); !written)
    messages_.Tell(written.failure());
}

void ShowFileCommands::ExportIlda() {
  // The progress window leaves the main window usable; one export at a time.
  if (exporting_ || show_.ShowCount < 1) return;
  QFileDialog* dialog = &CommonDialog2();
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setNameFilter(CoreText(kExportFilter));
  dialog->setDefaultSuffix(kExportSuffix);
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return;
  const std::string path = ToBytes(dialog->selectedFiles().first());
  exporting_ = true;
  ExportResult result;
  {
    SaveShow progress(window_);
    result =
        ExportShow(show_, path, progress, pump_, windowClosed_,
                   ChkStandardExport->isChecked() ? ExportForm::Standard : ExportForm::Program);
  }
  exporting_ = false;
  if (result.ok())
    messages_.Show(tr("Show saved").toStdString(), tr("Export").toStdString(), MessageIcon::None);
  else if (!result.status)
    messages_.Tell(result.status.failure());
}

}  // namespace vmb
