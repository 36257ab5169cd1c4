#pragma once

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <future>
#include <optional>

#include "app/AppState.h"
#include "app/Lifecycle.h"
#include "app/ui/BrowserPanel.h"
#include "app/ui/PreviewPanel.h"
#include "base/ui/PathWatch.h"
#include "base/ui/QtServices.h"
#include "output/PointDrivers.h"
#include "show/track/TrackClock.h"
#include "show/track/sndfile/SndfileDecoder.h"
#include "show/track/ui/AudioSinkModule.h"
#include "show/ui/PlayProperties.h"
#include "show/ui/TimelinePanel.h"

namespace vmb {

class ConvertMenu;
class PortAccess;
class RecentShowsMenu;
class ShowEditing;
class ShowFileCommands;
class ShowHistory;
class TrackAnalysis;

// The program's one top-level window: the menu bar and the preview, browser and timeline
// panels. It runs start-up before it is first shown and shut-down when it closes.
class MainForm : public QMainWindow, private StartupSteps {
  Q_OBJECT
 public:
  MainForm(AppState& state, PortAccess& port, QWidget* parent = nullptr);

  // The listing the start-up shows in the browser in place of the current directory's; it may
  // be under way on another thread while the window is built.
  void BrowseAtStart(std::future<FileList> listing) { startListing_ = std::move(listing); }
  bool HasStartListing() const { return startListing_.valid(); }
  // Places the window where it last closed, then runs the start-up sequence; call once, before
  // showing the window.
  void Start();
  // What the program was started with: browses a folder, opens a project as File, Open does,
  // or browses an ILDA file's folder with the file shown in the preview.
  void OpenStartArgument(const std::string& argument);
  // Redraws the timeline from the show list; called after every change of the show.
  void RedrawTimeline();
  // Something may play the show now (Show, Preview or output): the play head follows
  // AppState::PlayingClock, polled about 25 times a second, until nothing plays any more.
  void FollowPlayHead();
  // A signal is ending the program: closes the window as its close box does, without asking
  // about a changed show, since no answer can be waited for. Running output ends as STOP
  // ends it, then the shut-down runs.
  void EndOnSignal();
  // The project file a changed show is kept in when a signal ends the program.
  static constexpr const char* kSignalKeptShowName = "show-kept-at-signal.lsp";

  // Where the show's music track is heard: the default audio device unless this is given
  // (tests give a fake one; --audio none gives none).
  void SetAudioSinks(AudioSinkMaker sinks) { audioSinks_ = std::move(sinks); }

  AppState& state() { return state_; }
  Messages& messages() { return messages_; }
  EventPump& pump() { return pump_; }
  ShowFileCommands& fileCommands() { return *showFiles_; }
  ShowHistory& history() { return *history_; }
  ShowEditing& editing() { return *editing_; }
  TrackAnalysis& trackAnalysis() { return *trackAnalysis_; }
  const DecimalFormat& decimalFormat() const { return decimalFormat_; }

  PreviewPanel* frame1;
  BrowserPanel* frame2;
  TimelinePanel* frame3;

  QMenu* mnuFile;
  QAction* mnuNew;
  QAction* mnuOpen;
  RecentShowsMenu* mnuOpenRecent;
  QAction* mnuSave;
  QAction* mnuSaveAs;
  QAction* mnuEditList;
  QAction* mnuMusicTrack;
  QMenu* mnuEdit;
  QMenu* mnuShow;
  QAction* mnuPreview;
  QAction* mnuOutputShow;
  QAction* mnuExport;
  QMenu* mnuSystem;
  QAction* mnuDAC;
  QAction* mnuColorRemap;
  QAction* mnuOptions;
  QAction* mnuAbout;
  QStatusBar* StatusBar;  // the status area along the bottom

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void KeepChangedShow();
  // Opens the window where it was when it last closed (window.dat), else centred at its least
  // size; and keeps its place when it closes.
  void PlaceWindow();
  void KeepWindowPlace();
  void KeepTimelineFocusOnAnEntry();
  // The show's music track under the timeline, its picture asked for (and computed once).
  void ShowMusic();
  // A window whose bottom lies below its screen's moves up by as much, as far as the screen's
  // top: one the music lane grew to its least height, or that grew while hidden.
  void KeepOnScreen();
  // What the window manager's frame adds to the window's size.
  QSize FrameSize() const;
  // One poll of the play head; the polling ends once no clock plays and no preview or output
  // loop runs.
  void MovePlayHead();
  void BuildMenus();
  void BuildEditMenu();
  // After a step of the show's history: the timeline shows the entries it touched when asked.
  void ShowHistoryStep(const std::vector<int>& touched, bool bringOnView);
  void AddShortcuts();
  void ShowAbout();
  void OpenDac();
  void OpenOutput();
  // Runs a dialog whose Click handlers may hold a loop (output, calibration). Closing this
  // window closes the dialog instead of shutting down under its loop; the shut-down follows
  // once the dialog has returned.
  void RunLoopDialog(QDialog& dialog);
  void ConnectBrowserAndPreview();
  // The start of the clocks of one play of the show (Show, Preview or PLAY): its music track
  // heard, the clock playing now seen by the play head, a track not heard told through `note`.
  ShowClockStart PlayClockStart(ClockNote note);
  // What the previews play, with the show's clock and a track not heard told in the status
  // area.
  PreviewSources Previewed();
  void ConnectTimeline();
  PlayProperties::Session ItemSession();
  // Hands the item dialog the music track's beats, for an entry that is to be number `entry`.
  void OfferBeats(PlayProperties& dialog, int entry);
  void EditTimelineEntry(int slot);
  void AddBrowserFile(int slot);
  // A full show takes no more entries: the status area says so at every try, a message box
  // the first time.
  void TellShowFull();

  // Start-up steps.
  void HookWheel() override;
  void ReportPaletteProblem(const std::string& message) override;
  void LoadTtlTable() override;
  Status RunDirectoryPass() override;
  Status ClearFramesLabel() override;
  Status ClearPointsLabel() override;
  Status RefreshTimeline() override;
  Status LoadDacSettings() override;
  Status ParkLaser() override;
  Status LoadPreviewRate() override;

  void UnhookWheel();
  bool HandleWheel(QWheelEvent* event);

  AppState& state_;
  PortAccess& port_;
  PointDrivers drivers_;  // the DAC point drivers for the whole run
  QtMessages messages_;
  QtEventPump pump_;
  LocaleDecimalFormat decimalFormat_;
  bool wheelHooked_ = false;
  bool shutDown_ = false;
  bool showFullTold_ = false;
  bool askBeforeClosing_ = true;            // whether closing asks about a changed show
  QDialog* loopDialog_ = nullptr;           // the dialog RunLoopDialog runs, while it runs
  ShowHistory* history_ = nullptr;          // the show's changes, for undo and redo
  ShowEditing* editing_ = nullptr;          // selecting, deleting, moving, copying entries
  ShowFileCommands* showFiles_ = nullptr;   // File New/Open/Save/Edit list, Show Export
  ConvertMenu* convertMenu_ = nullptr;      // the browser's "Convert to indexed colours..."
  PathWatch* timelineWatch_ = nullptr;      // the files the timeline shows, and their folders
  TrackAnalysis* trackAnalysis_ = nullptr;  // the music tracks' waveforms and beats
  int leastHeight_ = 0;                     // the window's least height without a music track
  int timelineHeight_ = 0;                  // the timeline panel's height without one
  std::future<FileList> startListing_;      // shown at start-up; the current directory if none
  QTimer* playHeadTimer_ = nullptr;         // polls the playing clock for the play head
  std::optional<QSize> frameWhenShown_;     // the frame's size as shown, until first painted
  SndfileDecoder trackDecoder_;             // decodes the music track as it plays
  AudioSinkMaker audioSinks_;               // the default audio device's, from the audio module
};

}  // namespace vmb
