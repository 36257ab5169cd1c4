#include "app/ui/MainForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cstdio>

#include "app/StartArgument.h"
#include "app/Wheel.h"
#include "app/WindowPlace.h"
#include "app/ui/About.h"
#include "app/ui/ConvertMenu.h"
#include "app/ui/Options.h"
#include "base/ui/DialogFrame.h"
#include "base/ui/Icons.h"
#include "base/ui/Translations.h"
#include "output/OutputEngine.h"
#include "output/PortAccess.h"
#include "output/helios/libusb/HeliosUsb.h"
#include "output/ui/DAC.h"
#include "output/ui/OutProject.h"
#include "output/ui/Remap.h"
#include "show/ItemEditing.h"
#include "show/Preview.h"
#include "show/ProjectFile.h"
#include "show/ShowEdits.h"
#include "show/track/TrackLane.h"
#include "show/ui/PlayProperties.h"
#include "show/ui/RecentShowsMenu.h"
#include "show/ui/ShowEditing.h"
#include "show/ui/ShowFileCommands.h"
#include "show/ui/ShowHistory.h"
#include "show/ui/TrackAnalysis.h"

namespace vmb {
namespace {

QAction* MenuItem(QMenu* menu, const QString& caption, const QString& name) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(name);
  return action;
}

std::uint16_t WheelKeys(const QWheelEvent& event) {
  std::uint16_t keys = 0;
  const Qt::KeyboardModifiers mods = event.modifiers();
  const Qt::MouseButtons buttons = event.buttons();
  if (mods & Qt::ShiftModifier) keys |= kMkShift;
  if (mods & Qt::ControlModifier) keys |= kMkControl;
  if (buttons & Qt::LeftButton) keys |= kMkLButton;
  if (buttons & Qt::RightButton) keys |= kMkRButton;
  if (buttons & Qt::MiddleButton) keys |= kMkMButton;
  if (buttons & Qt::XButton1) keys |= kMkXButton1;
  if (buttons & Qt::XButton2) keys |= kMkXButton2;
  return keys;
}

}  // namespace

MainForm::MainForm(AppState& state, PortAccess& port, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                              Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      state_(state),
      port_(port),
      drivers_(port_, state_.Dac),
      messages_(this),
      audioSinks_(ModuleAudioSinks(AudioModuleFolders(
          QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString()))) {
  setObjectName("MainForm");
  setWindowTitle("Vortimundelbrasque");
  setWindowIcon(ProgramIcon());
  // Where no real port answers, the virtual DAC decodes what the settings configure.
  port_.virtualDac().Follow(state_.Dac);

  frame1 = new PreviewPanel;
  frame2 = new BrowserPanel;
  frame3 = new TimelinePanel;
  auto* central = new QWidget(this);
  auto* upper = new QHBoxLayout;
  upper->addWidget(frame1, 1);
  upper->addWidget(frame2, 2);
  auto* layout = new QVBoxLayout(central);
  layout->addLayout(upper);
  layout->addWidget(frame3);
  setCentralWidget(central);
  StatusBar = statusBar();
  StatusBar->setObjectName("StatusBar");
  StatusBar->setSizeGripEnabled(false);
  history_ = new ShowHistory(
      state_.Show,
      [this](const std::vector<int>& touched, bool bringOnView) {
        ShowHistoryStep(touched, bringOnView);
      },
      this);
  editing_ = new ShowEditing(state_.Show, *history_, *frame3, messages_, this);
  BuildMenus();
  // A file on view that is deleted, made again or rewritten shows so at once.
  timelineWatch_ = new PathWatch(
      [this] {
        if (!state_.WindowClosed) RedrawTimeline();
      },
      this);
  playHeadTimer_ = new QTimer(this);
  playHeadTimer_->setObjectName("PlayHeadTimer");
  playHeadTimer_->setInterval(40);
  connect(playHeadTimer_, &QTimer::timeout, this, &MainForm::MovePlayHead);
  trackAnalysis_ = new TrackAnalysis(this);
  connect(trackAnalysis_, &TrackAnalysis::progressed, frame3, &TimelinePanel::SetMusicProgress);
  connect(trackAnalysis_, &TrackAnalysis::finished, this, [this] {
    frame3->SetMusicProgress(100);
    if (!state_.WindowClosed) ShowMusic();
  });
  ConnectBrowserAndPreview();
  ConnectTimeline();
  showFiles_ = new ShowFileCommands(this, state_.Show, *history_, state_.WindowClosed, messages_,
                                    pump_, [this] { RedrawTimeline(); });
  connect(mnuNew, &QAction::triggered, showFiles_, &ShowFileCommands::NewProject);
  connect(mnuOpen, &QAction::triggered, showFiles_, &ShowFileCommands::OpenProject);
  connect(mnuSave, &QAction::triggered, showFiles_, &ShowFileCommands::SaveProject);
  connect(mnuSaveAs, &QAction::triggered, showFiles_, &ShowFileCommands::SaveProjectAs);
  connect(showFiles_, &ShowFileCommands::projectNamed, mnuOpenRecent, &RecentShowsMenu::Remember);
  connect(mnuEditList, &QAction::triggered, showFiles_, &ShowFileCommands::WriteEditList);
  connect(mnuExport, &QAction::triggered, showFiles_, &ShowFileCommands::ExportIlda);
  connect(mnuMusicTrack, &QAction::triggered, showFiles_, &ShowFileCommands::ChooseMusicTrack);
  convertMenu_ = new ConvertMenu(*frame2, state_, messages_, this);
  KeepWindowsShownUnderModalDialogs(*this);

  // At its least size the window keeps the layout it has always had; it grows from there.
  setMinimumSize(sizeHint());
  resize(minimumSize());
  leastHeight_ = minimumHeight();
  timelineHeight_ = frame3->sizeHint().height();
}

void MainForm::PlaceWindow() {
  std::vector<ScreenRect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect free = screen->availableGeometry();
    screens.push_back({free.x(), free.y(), free.width(), free.height()});
  }
  const std::optional<WindowPlace> kept = LoadWindowPlace(state_.AppDir);
  const std::optional<ScreenRect> place =
      kept ? PlaceOnScreens(kept->normal, screens, minimumWidth(), minimumHeight()) : std::nullopt;
  if (!place) {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
      move(screen->availableGeometry().center() - rect().center());
    return;
  }
  setGeometry(place->x, place->y, place->width, place->height);
  if (kept->maximised) setWindowState(windowState() | Qt::WindowMaximized);
}

void MainForm::KeepWindowPlace() {
  // A window never shown has no place of its own; a folder that takes no changes is only read.
  if (!isVisible() || !state_.SettingsWritable) return;
  const QRect normal = isMaximized() || isFullScreen() ? normalGeometry() : geometry();
  const Status kept = SaveWindowPlace(
      state_.AppDir, {{normal.x(), normal.y(), normal.width(), normal.height()}, isMaximized()});
  if (!kept)
    std::fprintf(stderr, "vortimundelbrasque: the window's place could not be kept: %s\n",
                 kept.message().c_str());
}

void MainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  frame1->SetPreviewPixels(
      GrownPreviewPixels(width() - minimumWidth(), height() - minimumHeight()));
  // The window system applies a grown least size some time after it was set: the window's
  // place is checked once it has.
  if (height() > event->oldSize().height() && height() == minimumHeight()) KeepOnScreen();
}

void MainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  KeepOnScreen();
  frameWhenShown_ = FrameSize();
}

bool MainForm::event(QEvent* event) {
  // A window manager may frame a window only after it is shown, by the time it is first
  // painted: its place is checked again once it has the frame's title and edges.
  if (event->type() == QEvent::Paint && frameWhenShown_) {
    if (FrameSize() != *frameWhenShown_) QTimer::singleShot(0, this, &MainForm::KeepOnScreen);
    frameWhenShown_.reset();
  }
  return QMainWindow::event(event);
}

QSize MainForm::FrameSize() const {
  return frameGeometry().size() - size();
}

void MainForm::KeepOnScreen() {
  const QScreen* screen = this->screen();
  if (!isVisible() || isMaximized() || isFullScreen() || screen == nullptr) return;
  const QRect free = screen->availableGeometry();
  const int below = frameGeometry().bottom() - free.bottom();
  if (below > 0) move(x(), std::max(free.top(), y() - below));
}

void MainForm::BuildMenus() {
  // The ampersands mark the access keys: Alt with the letter opens the menu or item.
  mnuFile = menuBar()->addMenu(tr("&File"));
  mnuFile->setObjectName("mnuFile");
  mnuNew = MenuItem(mnuFile, tr("&New"), "mnuNew");
  mnuOpen = MenuItem(mnuFile, tr("&Open"), "mnuOpen");
  mnuOpenRecent = new RecentShowsMenu(
      state_.AppDir, state_.SettingsWritable, messages_,
      [this](const std::string& path) { showFiles_->OpenProjectAt(path); }, mnuFile);
  mnuFile->addMenu(mnuOpenRecent);
  mnuSave = MenuItem(mnuFile, tr("&Save"), "mnuSave");
  mnuSaveAs = MenuItem(mnuFile, tr("Save &As"), "mnuSaveAs");
  mnuEditList = MenuItem(mnuFile, tr("&Edit list"), "mnuEditList");
  mnuMusicTrack = MenuItem(mnuFile, tr("&Music track..."), "mnuMusicTrack");
  BuildEditMenu();
  mnuShow = menuBar()->addMenu(tr("&Show"));
  mnuShow->setObjectName("mnuShow");
  mnuPreview = MenuItem(mnuShow, tr("&Preview"), "mnuPreview");
  mnuOutputShow = MenuItem(mnuShow, tr("&Output"), "mnuOutputShow");
  mnuExport = MenuItem(mnuShow, tr("&Export ILDA"), "mnuExport");
  mnuSystem = menuBar()->addMenu(tr("S&ystem"));
  mnuSystem->setObjectName("mnuSystem");
  mnuDAC = MenuItem(mnuSystem, tr("&DAC"), "mnuDAC");
  mnuColorRemap = MenuItem(mnuSystem, tr("&Color remap"), "mnuColorRemap");
  mnuOptions = MenuItem(mnuSystem, tr("O&ptions"), "mnuOptions");
  mnuAbout = menuBar()->addAction(tr("&About"));
  mnuAbout->setObjectName("mnuAbout");
  connect(mnuAbout, &QAction::triggered, this, &MainForm::ShowAbout);
  AddShortcuts();
  connect(mnuColorRemap, &QAction::triggered, this, [this] {
    Remap remap(state_.Ttl, state_.Colors, state_.AppDir, messages_, this, state_.SettingsWritable);
    remap.exec();
  });
  connect(mnuDAC, &QAction::triggered, this, &MainForm::OpenDac);
  connect(mnuOutputShow, &QAction::triggered, this, &MainForm::OpenOutput);
}

void MainForm::BuildEditMenu() {
  mnuEdit = menuBar()->addMenu(tr("&Edit"));
  mnuEdit->setObjectName("mnuEdit");
  mnuEdit->addActions({editing_->Undo, editing_->Redo});
  mnuEdit->addSeparator();
  mnuEdit->addActions({editing_->Copy, editing_->Paste, editing_->Delete});
  mnuEdit->addSeparator();
  mnuEdit->addActions({editing_->MoveEarlier, editing_->MoveLater, editing_->SelectAll});
}

void MainForm::AddShortcuts() {
  mnuNew->setShortcut(QKeySequence::New);
  mnuOpen->setShortcut(QKeySequence::Open);
  mnuSave->setShortcut(QKeySequence::Save);
  mnuSaveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  // Ctrl+Q closes the window as its close box does, asking first about a changed show.
  auto* quit = new QAction(this);
  quit->setObjectName("mnuQuit");
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  connect(quit, &QAction::triggered, this, &QWidget::close);
  addAction(quit);
  // F10 opens the menu bar at its first menu.
  auto* menuKey = new QAction(this);
  menuKey->setObjectName("mnuBarKey");
  menuKey->setShortcut(QKeySequence(Qt::Key_F10));
  connect(menuKey, &QAction::triggered, this,
          [this] { menuBar()->setActiveAction(mnuFile->menuAction()); });
  addAction(menuKey);
}

void MainForm::ShowAbout() {
  About about(state_.AppDirLine, this);
  about.exec();
}

void MainForm::OpenDac() {
  DAC dac({state_.Dac, state_.Output, state_.PortReady, state_.AppDir, port_,
           DAC::CalibrationTools{drivers_, state_.Ttl, decimalFormat_}, state_.SettingsWritable},
          messages_, this);
  RunLoopDialog(dac);
}

void MainForm::OpenOutput() {
  if (state_.Show.ShowCount < 1) return;
  FollowPlayHead();
  // A running preview ends once output is over instead of going on where it was; its track is
  // not heard meanwhile, beside the output's.
  state_.Preview.StopRequested = true;
  if (state_.PlayingClock != nullptr) state_.PlayingClock->LetTrackGo();
  const auto label = [this](void (PreviewPanel::*set)(const std::string&)) {
    return [this, set](const std::string& text) {
      if (!state_.WindowClosed) (frame1->*set)(text);
    };
  };
  OutProject output(
      {state_.Show, state_.Dac, state_.Ttl, port_, drivers_, state_.Output, state_.Colors,
       HeliosLink{OpenHeliosUsb}, pump_, messages_, label(&PreviewPanel::SetFramesText),
       label(&PreviewPanel::SetPointsText), state_.SignalStop, [this] { OpenDac(); },
       [this](ClockNote note) { return PlayClockStart(std::move(note)); }},
      this);
  RunLoopDialog(output);
}

// A dialog opened from another (the DAC settings from the output window) closes that one too when
// the main window closes meanwhile; the outermost then runs the shut-down.
void MainForm::RunLoopDialog(QDialog& dialog) {
  QDialog* const outer = loopDialog_;
  loopDialog_ = &dialog;
  dialog.exec();
  loopDialog_ = outer;
  if (!state_.WindowClosed) return;
  if (outer != nullptr)
    outer->close();
  else
    RunShutdown(state_.Dac, port_);
}

void MainForm::Start() {
  PlaceWindow();
  RunStartup(state_, port_, *this);
}

void MainForm::OpenStartArgument(const std::string& argument) {
  const StartArgument start = ClassifyStartArgument(argument);
  if (start.kind == StartArgument::Kind::Project) {
    showFiles_->OpenProjectAt(start.path);
    return;
  }
  // The start-up pass listed it already when it was named before the start.
  if (state_.Browser.Directory != start.folder)
    frame2->ShowListedDirectory(state_, ListIldaFiles(start.folder));
  if (start.kind == StartArgument::Kind::Folder) return;
  const Result<int> index = ListedFileIndex(state_.Browser, start.path);
  if (!index) {
    messages_.Tell(index.failure());
    return;
  }
  const int columns = state_.Browser.Grid.columns;
  const int row = std::min(*index / columns, frame2->VScroll1->maximum());
  frame2->VScroll1->setValue(row);
  ClickThumbnail(state_, *index - row * columns, *frame1, messages_);
}

void MainForm::HookWheel() {
  if (wheelHooked_) return;
  qApp->installEventFilter(this);
  wheelHooked_ = true;
}

void MainForm::UnhookWheel() {
  if (!wheelHooked_) return;
  qApp->removeEventFilter(this);
  wheelHooked_ = false;
}

bool MainForm::eventFilter(QObject* watched, QEvent* event) {
  // Every vertical wheel turn over this window scrolls the browser, whatever lies under it.
  if (event->type() == QEvent::Wheel && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == this)
    return HandleWheel(static_cast<QWheelEvent*>(event));
  return QMainWindow::eventFilter(watched, event);
}

bool MainForm::HandleWheel(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  if (delta == 0) return false;  // a sideways tilt is not this window's to handle
  const auto clamped = std::int16_t(std::clamp(delta, -32768, 32767));
  QScrollBar* bar = frame2->VScroll1;
  const int value = WheelProc(WheelWord(clamped, WheelKeys(*event)), state_.WheelDirection,
                              {bar->minimum(), bar->maximum(), bar->value()});
  bar->setValue(value);
  event->accept();
  return true;
}

void MainForm::ReportPaletteProblem(const std::string& message) {
  messages_.Show(message, kProgramName, MessageIcon::Error);
}

void MainForm::LoadTtlTable() {
  // A PaletteTTL.dat that cannot be created or read leaves the table as it was; start-up goes on.
  // A folder that takes no changes is only read.
  const Status created = CreateSettingsFileIfMissing(state_, kTtlFileName);
  if (!created && state_.SettingsWritable) return messages_.Tell(created.failure());
  if (const Status loaded = vmb::LoadTtlTable(state_.AppDir, state_.Ttl, state_.Colors); !loaded)
    messages_.Tell(loaded.failure());
}

void MainForm::ConnectBrowserAndPreview() {
  connect(frame2->Command1, &QPushButton::clicked, this, [this] { frame2->OpenNewPath(state_); });
  connect(frame2->VScroll1, &QScrollBar::valueChanged, this,
          [this](int row) { frame2->ShowPage(state_, row); });
  connect(frame2, &BrowserPanel::thumbnailClicked, this,
          [this](int k) { ClickThumbnail(state_, k, *frame1, messages_); });
  connect(frame2, &BrowserPanel::roomChanged, this, [this] { frame2->FitGrid(state_); });
  connect(frame1->CmdPlay, &QPushButton::clicked, this,
          [this] { ClickPlay(Previewed(), *frame1, pump_, messages_); });
  connect(frame1->CmdStop, &QPushButton::clicked, this, [this] { ClickStop(state_.Preview); });
  connect(frame1->Timer1, &QTimer::timeout, this, [this] { TimerTick(state_.Preview); });
  connect(mnuPreview, &QAction::triggered, this, [this] {
    FollowPlayHead();
    ClickShowPreview(Previewed(), *frame1, pump_);
  });
  connect(mnuOptions, &QAction::triggered, this, [this] {
    Options options(state_, this);
    options.exec();
  });
}

Status MainForm::RunDirectoryPass() {
  frame2->RunStartupPass(
      state_, startListing_.valid() ? startListing_.get() : ListIldaFiles(CurrentDirectory()));
  return {};
}

Status MainForm::ClearFramesLabel() {
  frame1->SetFramesText("");
  return {};
}
Status MainForm::ClearPointsLabel() {
  frame1->SetPointsText("");
  return {};
}

Status MainForm::RefreshTimeline() {
  RedrawTimeline();
  return {};
}

void MainForm::RedrawTimeline() {
  ShowState& show = state_.Show;
  // The scroll bar follows the show's range without running its change handling again.
  frame3->SetScroll(show.TimelineMax, show.TimelineValue);
  show.TimelineValue = frame3->HScroll1->value();
  vmb::RefreshTimeline(show, *frame3, state_.Colors, decimalFormat_);
  KeepTimelineFocusOnAnEntry();
  ShowMusic();
  editing_->UpdateActions();
  QStringList watched;
  for (const std::string& path : PathsOnView(show)) watched.append(FromBytes(path));
  timelineWatch_->Watch(watched);
}

void MainForm::ShowMusic() {
  const std::optional<MusicTrack>& track = state_.Show.Track;
  MusicOnView music;
  if (track) {
    music.track = true;
    music.offset = double(track->offsetMs) / 1000;
    music.picture = trackAnalysis_->Picture(track->audio);
    music.times = SlotTimes(state_.Show, music.offset);
    const QString name = FromBytes(FileNamePart(track->audio));
    const std::string failure = trackAnalysis_->Failure(track->audio);
    if (!failure.empty())
      music.text = tr("Music: %1 cannot be played (%2)")
                       .arg(name, CoreText(QString::fromStdString(failure)));
    else if (!music.picture)
      music.text = tr("Music: %1, reading it...").arg(name);
    else if (music.picture->beats.tempo > 0)
      music.text =
          tr("Music: %1, tempo %2 BPM")
              .arg(name,
                   QString::fromStdString(decimalFormat_.TwoDecimals(music.picture->beats.tempo)));
    else
      music.text = tr("Music: %1, no beats found").arg(name);
  }
  frame3->SetMusic(std::move(music));
  // The lane and its line take room of their own below the least layout. The panel's layout
  // takes in what was just shown only once it runs, which a hidden window's waits for until it
  // is shown: it runs now.
  frame3->layout()->activate();
  const int grown = leastHeight_ + std::max(0, frame3->sizeHint().height() - timelineHeight_);
  if (leastHeight_ == 0 || minimumHeight() == grown) return;
  setMinimumHeight(grown);
  KeepOnScreen();
}

void MainForm::FollowPlayHead() {
  MovePlayHead();
  playHeadTimer_->start();
}

void MainForm::MovePlayHead() {
  ShowClock* const clock = state_.PlayingClock;
  frame3->SetPlayHead(clock != nullptr ? std::optional(clock->Seconds()) : std::nullopt);
  if (clock == nullptr && state_.Preview.Running == PreviewKind::None && loopDialog_ == nullptr)
    playHeadTimer_->stop();
}

// A slot that had the focus and shows no entry any more (the strip scrolled past the show's end,
// the last entry removed) hands it to the last slot that shows one, or to the scroll bar.
void MainForm::KeepTimelineFocusOnAnEntry() {
  for (int k = 0; k < int(frame3->PicFile.size()); ++k) {
    if (!frame3->PicFile[std::size_t(k)]->hasFocus() || EntryInSlot(state_.Show, k) != 0) continue;
    int last = k;
    while (last >= 0 && EntryInSlot(state_.Show, last) == 0) --last;
    QWidget* next = last >= 0 ? static_cast<QWidget*>(frame3->PicFile[std::size_t(last)])
                              : static_cast<QWidget*>(frame3->HScroll1);
    next->setFocus(Qt::OtherFocusReason);
    return;
  }
}

void MainForm::ConnectTimeline() {
  connect(frame3->HScroll1, &QScrollBar::valueChanged, this, [this](int value) {
    state_.Show.TimelineValue = value;
    RedrawTimeline();
  });
  connect(frame3, &TimelinePanel::slotDoubleClicked, this, &MainForm::EditTimelineEntry);
  connect(frame3, &TimelinePanel::roomChanged, this, [this] {
    if (frame3->FitSlots(state_.Show)) RedrawTimeline();
  });
  connect(frame2, &BrowserPanel::thumbnailDoubleClicked, this, &MainForm::AddBrowserFile);
  connect(frame3->CmdRemove, &QPushButton::clicked, this, [this] {
    if (state_.Show.ShowCount > 0)
      history_->Take(tr("Remove last entry"), {ShowEntries(state_.Show)});
  });
}

void MainForm::ShowHistoryStep(const std::vector<int>& touched, bool bringOnView) {
  ShowState& show = state_.Show;
  if (bringOnView && !touched.empty())
    show.TimelineValue = ScrollPositionShowing(show, touched.front());
  RedrawTimeline();
}

PlayProperties::Session MainForm::ItemSession() {
  return {state_.Show, state_.ItemIndex, state_.FrameCount, state_.Colors};
}

void MainForm::OfferBeats(PlayProperties& dialog, int entry) {
  const std::optional<MusicTrack>& track = state_.Show.Track;
  if (!track) return;
  const std::shared_ptr<const TrackPicture> picture = trackAnalysis_->Picture(track->audio);
  if (!picture) return;
  dialog.SetBeats(double(track->offsetMs) / 1000 + EntryStart(state_.Show, entry),
                  picture->beats.beats);
}

void MainForm::EditTimelineEntry(int slot) {
  // A running animation in the preview box stops before the dialog draws there.
  state_.Preview.StopRequested = true;
  pump_.DoEvents();
  if (state_.WindowClosed) return;
  const int entry = BeginEdit(state_.Show, slot);
  if (entry == 0) return;
  const ShowItem before = state_.Show.ShowItems[std::size_t(entry)];
  PlayProperties dialog(ItemSession(), *frame1, messages_, decimalFormat_, this);
  OfferBeats(dialog, entry);
  dialog.Open();
  history_->Replaced(entry, before);
  RedrawTimeline();
  EndEdit(state_.Show);
}

void MainForm::AddBrowserFile(int slot) {
  const int i = BrowserFileToAdd(state_.Browser, slot, frame2->VScroll1->value());
  if (i < 0) return;
  const Result<bool> addition =
      BeginAddition(state_.Show, state_.Browser.BrowserFiles[std::size_t(i)]);
  if (!addition) {
    messages_.Tell(addition.failure());
    return;
  }
  StatusBar->clearMessage();
  if (!*addition) {
    TellShowFull();
    return;
  }
  const std::optional<int> at = editing_->AskWhereToAdd();
  if (!at) return;
  const int count = state_.Show.ShowCount;
  PlayProperties dialog(ItemSession(), *frame1, messages_, decimalFormat_, this);
  OfferBeats(dialog, *at);
  dialog.Open();
  if (state_.Show.ShowCount == count + 1)
    editing_->RecordAddition(*at);
  else if (state_.Show.ItemAdded)
    RedrawTimeline();
}

ShowClockStart MainForm::PlayClockStart(ClockNote note) {
  return ClockStartSeenAt(
      TrackClockStart(state_.Show.Track, {trackDecoder_, audioSinks_, std::move(note)}),
      state_.PlayingClock);
}

PreviewSources MainForm::Previewed() {
  PreviewSources sources = PreviewSourcesOf(state_);
  // A show without music keeps the preview at its frame rate.
  if (!state_.Show.Track) return sources;
  sources.startClock = PlayClockStart([this](const std::string& note) {
    if (!state_.WindowClosed)
      StatusBar->showMessage(
          CoreText(QString::fromStdString(note)).replace('\n', QStringLiteral(" — ")));
  });
  return sources;
}

void MainForm::TellShowFull() {
  const std::string text = ShowFullMessage(state_.Show);
  StatusBar->showMessage(QString::fromStdString(text));
  if (showFullTold_) return;
  showFullTold_ = true;
  messages_.Show(text, kProgramName, MessageIcon::Information);
}

Status MainForm::LoadDacSettings() {
  // A dac.dat that cannot be created reads as missing: all fields 0.
  const Status created = CreateSettingsFileIfMissing(state_, kDacSettingsFileName);
  const Status read = ReadDacSettings(state_.AppDir, state_.Dac);
  const Status loaded = read ? created : read;
  // Start-up goes on; output refuses the factor until a calibration replaces it.
  if (const Status paced = CheckSpeedFactor(state_.Dac); !paced) messages_.Tell(paced.failure());
  // An output choice that cannot be read leaves the parallel port; start-up goes on.
  if (const Status chosen = ReadOutputChoice(state_.AppDir, state_.Output); !chosen)
    messages_.Tell(chosen.failure());
  return loaded;
}

Status MainForm::ParkLaser() {
  drivers_.ParkLaser();
  return {};
}

Status MainForm::LoadPreviewRate() {
  return StartPreviewRate(state_);
}

void MainForm::EndOnSignal() {
  KeepChangedShow();
  askBeforeClosing_ = false;
  close();
  // A message box waits for no answer either: one of the launch would otherwise hold the
  // program, whose event loop has not started to be told to end.
  while (QWidget* modal = QApplication::activeModalWidget())
    if (!modal->close()) break;
}

// Nothing can answer the question about a changed show when a signal ends the program: the show
// is kept in the settings folder instead, and standard error says where.
void MainForm::KeepChangedShow() {
  if (!state_.Show.Changed || state_.Show.ShowCount <= 0) return;
  const std::filesystem::path kept = state_.AppDir / kSignalKeptShowName;
  const Status saved =
      state_.SettingsWritable ? showFiles_->WriteProject(kept.string()) : state_.SettingsWritable;
  if (saved)
    std::fprintf(stderr, "vortimundelbrasque: the changed show was kept in %s\n", kept.c_str());
  else
    std::fprintf(stderr, "vortimundelbrasque: the changed show could not be kept: %s\n",
                 saved.message().c_str());
}

void MainForm::closeEvent(QCloseEvent* event) {
  if (!shutDown_ && askBeforeClosing_ && !showFiles_->MayReplaceShow()) {
    event->ignore();
    return;
  }
  if (!shutDown_) {
    shutDown_ = true;
    KeepWindowPlace();
    // Running loops see these at their next event pump and end without drawing again.
    state_.WindowClosed = true;
    state_.Preview.StopRequested = true;
    UnhookWheel();
    if (loopDialog_ != nullptr)
      loopDialog_->close();
    else
      RunShutdown(state_.Dac, port_);
  }
  event->accept();
  // Hidden dialogs (the directory dialog stays loaded) must not keep the program alive.
  qApp->quit();
}

}  // namespace vmb
