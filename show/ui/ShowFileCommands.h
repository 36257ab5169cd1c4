#pragma once

#include <QCheckBox>
#include <QFileDialog>
#include <QObject>
#include <QWidget>
#include <functional>

#include "base/EventPump.h"
#include "base/Messages.h"
#include "base/Text.h"
#include "show/EditList.h"
#include "show/ShowList.h"
#include "show/track/sndfile/SndfileDecoder.h"
#include "show/ui/ShowHistory.h"

namespace vmb {

// Asked before a show changed since it was last opened, saved or started afresh goes.
inline constexpr const char* kSaveChangesQuestion =
    VMB_TEXT("The show has changed since it was last saved. Save the changes?");

// The File menu's New, Open, Save, Save As and Edit list and the Show menu's Export ILDA. The
// project commands and the edit list share one file dialog, so each offers the name last chosen
// in any of them; the export has a dialog of its own. New and Open are steps of the window's
// history, and Save marks where the history has no change.
class ShowFileCommands : public QObject {
  Q_OBJECT
 public:
  // `windowClosed` is set when the main window closes; a running export then ends.
  ShowFileCommands(QWidget* window, ShowState& show, ShowHistory& history, const bool& windowClosed,
                   Messages& messages, EventPump& pump, std::function<void()> redrawTimeline,
                   LocalClock clock = CurrentLocalDateTime);

  void NewProject();
  void OpenProject();
  // Opens the project at `path` as OpenProject does once a file is chosen; the dialogs then
  // offer its name.
  void OpenProjectAt(const std::string& path);
  void SaveProject();
  // Saves the show under a name chosen in the dialog, also an empty show.
  void SaveProjectAs();
  void WriteEditList();
  // Before the show goes (Open, closing the window): a changed show asks Save, Discard or
  // Cancel. Save saves it under the name it was opened or saved with, through the save dialog
  // when it has none yet. Whether the show may go: not after Cancel or a save that was
  // cancelled or failed.
  bool MayReplaceShow();
  void ExportIlda();
  // File, Music track...: sets or removes the show's music track, a step of the history that
  // changes the show. The track is kept beside the project (PROJECT.lsp.track) when it is saved.
  void ChooseMusicTrack();

  // The dialogs, made when first used: a file dialog reads its folder as it is made, which
  // start-up does not wait for.
  QFileDialog& CommonDialog1();  // projects and edit lists
  QFileDialog& CommonDialog2();  // the export
  // In the export's dialog: the standard form of the file instead of the program's own.
  QCheckBox* ChkStandardExport = nullptr;

  // Writes the show and its music track at `path`, under the project's lock.
  Status WriteProject(const std::string& path);

 signals:
  // A project was opened from or saved to `path` (as the file system gives its bytes).
  void projectNamed(const std::string& path);

 private:
  // Opens the project at `path` and shows it, or says why it cannot; whether it opened.
  bool Open(const std::string& path);
  // Saves the show at `path`, or says why it cannot; whether it was saved.
  bool SaveTo(const std::string& path);
  // Saves under a name chosen in the shared dialog; whether it was saved.
  bool SaveThroughDialog();
  // Runs the shared dialog for files of the filter's extension `suffix`; the empty string on
  // Cancel.
  std::string ChooseFile(QFileDialog::AcceptMode mode, const QString& filter,
                         const QString& suffix);
  // The track kept beside the project at `path`, as the open show keeps it, read and its audio
  // opened as the core opens a project's track; a track file that cannot be used, or audio that
  // is gone or cannot be decoded, is noted.
  std::optional<MusicTrack> ReadProjectTrack(const std::string& path);

  QWidget* window_;
  ShowState& show_;
  ShowHistory& history_;
  const bool& windowClosed_;
  Messages& messages_;
  EventPump& pump_;
  std::function<void()> redrawTimeline_;
  LocalClock clock_;
  QString lastName_;
  QFileDialog* commonDialog1_ = nullptr;
  QFileDialog* commonDialog2_ = nullptr;
  bool exporting_ = false;
  SndfileDecoder decoder_;
};

}  // namespace vmb
