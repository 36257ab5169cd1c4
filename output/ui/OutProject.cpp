/*
 * Runs the modal output window, which plays the show from the PLAY click and can move its laser
 * view to a full screen and back. PLAY goes either to the parallel port's engine or to a laser
 * that is connected first and wrapped so that the view sees its points. Both runs block inside the
 * click and get this object as their view. STOP and closing only set OutputStop in the shared
 * output state, and each run clears it before it starts. The laser view is one widget that moves
 * between two windows' layouts.
 */
#include "output/ui/OutProject.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <cmath>

#include "base/Text.h"
#include "base/ui/QtServices.h"
#include "base/ui/Translations.h"
#include "output/LaserOutput.h"
#include "output/PortAccess.h"

namespace vmb {
namespace {

// The range keeps the casts of the slider value to 8 bits lossless and the divisor in
// ScanRateLabelValue between 768 and 3072.
constexpr int kSliderLeast = 1, kSliderMost = 10, kSliderStart = 5;

QLabel* Label(const QString& text, const QString& name, QWidget* parent,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setAlignment(alignment);
  return label;
}

QPushButton* Button(const QString& caption, const QString& name, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  // Qt makes push buttons in a dialog auto-default, so Enter could press one of them; with this
  // off, Enter does not start, stop or close by accident.
  button->setAutoDefault(false);
  return button;
}

QString Latin1(std::string_view text) {
  // A string_view need not end in a null character, so its length is passed along.
  return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// The port's entry name, or its address in the same style when it is neither LPT1 nor LPT2.
QString PortText(std::int16_t baseAddress) {
  if (const auto port = PortAtBase(baseAddress)) return Latin1(port->entry);
  // The cast to unsigned keeps addresses from 0x8000 up, which are negative as 16-bit signed
  // values, from printing with a minus sign: -8192 becomes 57344 and reads HE000.
  return "H" + QString::number(std::uint16_t(baseAddress), 16).toUpper();
}

QString DeviceText(std::int16_t dacType) {
  if (const auto name = DacTypeName(dacType)) return Latin1(*name);
  return QCoreApplication::translate("vmb::OutProject", "None (DAC type %1)").arg(dacType);
}

// What a laser other than the parallel port's is, until PLAY has reached it and it names itself.
QString LaserKindText(OutputKind kind) {
  switch (kind) {
    case OutputKind::Idn:
      return QCoreApplication::translate("vmb::OutProject", "Network laser (IDN)");
    case OutputKind::EtherDream:
      return "Ether Dream";
    case OutputKind::Helios:
      return QCoreApplication::translate("vmb::OutProject", "Helios USB DAC");
    case OutputKind::ParallelPort:
      // Leaves the switch for the return below. With no default label, a compiler can still warn
      // when a new kind has no case.
      break;
  }
  return QCoreApplication::translate("vmb::OutProject", "Parallel port");
}

}  // namespace

std::int32_t ScanRateLabelValue(int sliderValue) {
  // Integer division drops the fraction, and a higher slider value gives a lower rate: 1 gives
  // 16,000,000 / 768 = 20,833, the starting 5 gives 16,000,000 / 1,792 = 8,928, and 10 gives
  // 5,208.
  return 16'000'000 / ((sliderValue + 2) * 256);
}

// The session is copied, but its reference members still point at the caller's objects, so those
// must outlive the window. BuildLayout comes first because the connections and Load use the
// widgets it makes.
OutProject::OutProject(const Session& session, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      session_(session) {
  setObjectName("OutProject");
  setWindowTitle(tr("Project output"));
  setModal(true);
  BuildLayout();
  connect(Slider1, &QSlider::valueChanged, this, &OutProject::ChangeSlider1);
  connect(CmdPlayStop, &QPushButton::clicked, this, &OutProject::ClickPlayStop);
  connect(CmdClose, &QPushButton::clicked, this, &OutProject::ClickClose);
  connect(CmdFullScreen, &QPushButton::clicked, this, &OutProject::ClickFullScreen);
  connect(PicLaser, &LaserView::doubleClicked, this, &OutProject::ToggleFullScreen);
  // This shortcut works while the output window is the active one; the full-screen window handles
  // F11 in its own key handler.
  auto* f11 = new QShortcut(QKeySequence(Qt::Key_F11), this);
  connect(f11, &QShortcut::activated, this, &OutProject::ToggleFullScreen);
  Load();
}

void OutProject::BuildLayout() {
  Label1 = Label(tr("Device:"), "Label1", this, Qt::AlignCenter);
  LblDevice = Label("", "LblDevice", this);
  Label2 = Label(tr("Port:"), "Label2", this, Qt::AlignCenter);
  LblPort = Label("", "LblPort", this);
  ChkLoop = new QCheckBox(tr("Loop output"), this);
  ChkLoop->setObjectName("ChkLoop");
  Slider1 = new QSlider(Qt::Horizontal, this);
  Slider1->setObjectName("Slider1");
  Slider1->setRange(kSliderLeast, kSliderMost);
  Slider1->setSingleStep(1);
  Slider1->setPageStep(1);
  Slider1->setTickPosition(QSlider::TicksBelow);
  // The slider is not connected yet, so this value reaches the output state only when Load calls
  // ChangeSlider1.
  Slider1->setValue(kSliderStart);
  // Stays disabled, with the scan rate labels hidden, unless Load finds the PWM controller chosen
  // on the parallel port.
  Slider1->setEnabled(false);
  LblFileNumber = Label("", "LblFileNumber", this);
  Label4 = Label(tr("Scanrate:"), "Label4", this);
  LblScanrate = Label("", "LblScanrate", this);
  Label4->hide();
  LblScanrate->hide();
  LblRate = Label("", "LblRate", this);
  CmdClose = Button(tr("Close"), "CmdClose", this);
  CmdPlayStop = Button(tr("PLAY"), "CmdPlayStop", this);
  CmdFullScreen = Button(tr("Full screen"), "CmdFullScreen", this);
  CmdFullScreen->setToolTip(
      tr("The laser view alone on a whole screen (F11 or a double-click "
         "on the view); Esc leaves"));
  PicLaser = new LaserView(session_.port.virtualDac(), this);
  LblLaserView = Label("", "LblLaserView", this);
  LblLaserView->setWordWrap(true);
  LblLaserView->setFixedWidth(LaserView::kPixels);
  LstNotes = new QListWidget(this);
  LstNotes->setObjectName("LstNotes");
  LstNotes->setSelectionMode(QAbstractItemView::NoSelection);
  LstNotes->setFocusPolicy(Qt::NoFocus);
  LstNotes->setFixedSize(LaserView::kPixels, 3 * fontMetrics().height() + 8);

  auto* rows = new QGridLayout;
  rows->addWidget(Label1, 0, 0);
  rows->addWidget(LblDevice, 0, 1);
  rows->addWidget(Label2, 1, 0);
  rows->addWidget(LblPort, 1, 1);
  rows->addWidget(ChkLoop, 2, 0);
  rows->addWidget(Slider1, 2, 1);
  rows->addWidget(LblFileNumber, 3, 0, 1, 2);
  rows->addWidget(Label4, 4, 0);
  rows->addWidget(LblScanrate, 4, 1);
  rows->addWidget(LblRate, 5, 0, 1, 2);
  rows->setColumnStretch(1, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(CmdClose);
  buttons->addStretch(1);
  buttons->addWidget(CmdFullScreen);
  buttons->addStretch(1);
  buttons->addWidget(CmdPlayStop);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(rows);
  layout->addLayout(buttons);
  // The window can be made larger; the laser view takes the room it gains.
  layout->addWidget(PicLaser, 1);
  // LeaveFullScreen finds the view's place by looking up this label, so the view has to stay
  // directly above it.
  layout->addWidget(LblLaserView, 0, Qt::AlignHCenter);
  layout->addWidget(LstNotes, 0, Qt::AlignHCenter);
}

// With a single screen there is nothing to choose, so the button acts like F11. Otherwise exec
// blocks until the menu is answered or dismissed, which is why the menu can live on the stack.
void OutProject::ClickFullScreen() {
  const QList<QScreen*> screens = QGuiApplication::screens();
  if (screens.size() <= 1) {
    ToggleFullScreen();
    return;
  }
  QMenu menu(this);
  menu.setObjectName("ScreenMenu");
  for (QScreen* screen : screens) {
    const QRect area = screen->geometry();
    QAction* item =
        menu.addAction(tr("%1 (%2 x %3)").arg(screen->name()).arg(area.width()).arg(area.height()));
    connect(item, &QAction::triggered, this, [this, screen] { ShowLaserFullScreen(*screen); });
  }
  menu.exec(CmdFullScreen->mapToGlobal(QPoint(0, CmdFullScreen->height())));
}

void OutProject::ToggleFullScreen() {
  if (LaserFullScreen()) {
    LeaveFullScreen();
    return;
  }
  QScreen* own = screen();
  // Falls back to the window's own screen when there is no other; with several others, the first
  // in Qt's list is taken.
  QScreen* chosen = own;
  for (QScreen* other : QGuiApplication::screens())
    if (other != own) {
      chosen = other;
      break;
    }
  if (chosen != nullptr) ShowLaserFullScreen(*chosen);
}

void OutProject::ShowLaserFullScreen(QScreen& shown) {
  // Made once and then reused; as a child of this window it is destroyed with it.
  if (laserScreen_ == nullptr) {
    laserScreen_ = new LaserScreen(this);
    connect(laserScreen_, &LaserScreen::left, this, &OutProject::LeaveFullScreen);
  }
  // The view leaves this layout before Show puts it into the other one, since a widget can be
  // managed by only one layout at a time.
  layout()->removeWidget(PicLaser);
  laserScreen_->Show(*PicLaser, shown);
}

void OutProject::LeaveFullScreen() {
  // Lets done call this unconditionally, and makes a repeated left signal harmless.
  if (!LaserFullScreen()) return;
  laserScreen_->hide();
  // Back to its place under the buttons.
  auto* rows = static_cast<QVBoxLayout*>(layout());
  // With the view gone the layout holds rows, buttons, label and notes, so the label is at index 2
  // and the view goes in there, pushing the label to 3. The stretch of 1 repeats the one in
  // BuildLayout, so the view again takes the spare room.
  rows->insertWidget(rows->indexOf(LblLaserView), PicLaser, 1);
  // Changing the parent back has hidden the view, so it must be shown explicitly.
  PicLaser->show();
  activateWindow();
}

void OutProject::Load() {
  CmdPlayStop->setText(tr("PLAY"));
  output_.OutputStop = 0;
  if (ToParallelPort()) {
    LblPort->setText(PortText(session_.dac.BaseAddress));
    LblDevice->setText(DeviceText(session_.dac.DacType));
  } else {
    LblPort->setText(FromBytes(OutputChoiceText(session_.choice)));
    LblDevice->setText(LaserKindText(session_.choice.Kind));
  }
  if (ToParallelPort() && session_.dac.DacType == LaserControllerPwm) {
    Slider1->setEnabled(true);
    Label4->show();
    LblScanrate->show();
  }
  LblFileNumber->setText("");
  LblRate->setText("");
  // Called directly because valueChanged fires only on a change, and the starting value was set
  // before the connection existed.
  ChangeSlider1();
  ShowOutputPort();
}

void OutProject::ChangeSlider1() {
  output_.ScanRate = std::uint8_t(Slider1->value());
  LblScanrate->setText(QString::number(ScanRateLabelValue(Slider1->value())));
}

void OutProject::ShowOutputPort() {
  PicLaser->DrawHanded(!ToParallelPort());
  if (!ToParallelPort()) {
    PicLaser->SetShowing(true);
    LblLaserView->setText(tr("The laser view draws the points sent to the laser."));
    return;
  }
  const auto real = session_.port.RealPortAt(std::uint16_t(session_.dac.BaseAddress));
  // Only a missing value counts as no real port. A port found without a name still keeps the view
  // dark, and just gets the text without a name.
  PicLaser->SetShowing(!real);
  if (!real)
    LblLaserView->setText(
        tr("No parallel port at this address: the virtual DAC draws the output."));
  else
    LblLaserView->setText(
        real->empty() ? tr("Output goes to the parallel port: the laser view stays dark.")
                      : tr("Output goes to the parallel port %1: the laser view stays dark.")
                            .arg(QString::fromStdString(*real)));
}

void OutProject::ClickPlayStop() {
  // A click that finds OutputRunning set comes from inside the earlier PLAY click, which has not
  // returned yet. It must only ask for a stop, because falling through would start a second run
  // within the first.
  if (OutputRunning) {
    output_.OutputStop = -1;
    return;
  }
  if (ToParallelPort())
    PlayToParallelPort();
  else
    PlayToLaser();
}

void OutProject::PlayToParallelPort() {
  // No engine would run: say why instead of pretending to play.
  if (!DacTypeName(session_.dac.DacType)) {
    Note(tr("Nothing plays: no DAC type is chosen (DAC type %1). Choose one in System, DAC.")
             .arg(session_.dac.DacType)
             .toStdString());
    return;
  }
  // Checked before the caption or OutputRunning changes, so a refusal leaves the window idle. Only
  // a missing calibration leads to the offer to open the settings; other failures are just told.
  if (const PacingCheck paced = CheckPacing(session_.dac); !paced.status) {
    if (paced.uncalibrated)
      OfferCalibration(paced.status.failure());
    else
      session_.messages.Tell(paced.status.failure());
    return;
  }
  CmdPlayStop->setText(tr("STOP"));
  OutputRunning = true;
  // An earlier STOP or close leaves -1 here, and that old request must not carry over into this
  // run.
  output_.OutputStop = 0;
  output_.signalStop = session_.signalStop;
  ShowOutputPort();
  // Drops points decoded before this PLAY and restarts the fade clock, so the view does not draw
  // leftovers of an earlier run.
  PicLaser->Restart();
  OutputShow({session_.show, session_.dac, session_.ttl, session_.port, session_.drivers, output_,
              *this, session_.pump, PlayClockStart()});
  // Draws the points decoded since the view's last timer tick, so the end of the run is not left
  // waiting for the next one.
  PicLaser->Refresh();
  OutputRunning = false;
}

// Says why output does not start, and opens the DAC settings when the user wants to calibrate.
void OutProject::OfferCalibration(const Failure& notCalibrated) {
  const std::string question =
      notCalibrated.text + "\n\n" + tr("Open the DAC settings to calibrate now?").toStdString();
  // The callback is tested as well as the answer, since calling an empty std::function throws.
  // PLAY is not resumed afterwards; the user has to press it again.
  if (session_.messages.Show(question, kProgramName, MessageIcon::Question,
                             MessageButtons::YesNo) == MessageAnswer::Yes &&
      session_.openDacSettings)
    session_.openDacSettings();
}

// The laser is reached first (a network laser is asked for its service, a connection opened);
// one that cannot be is noted and the window stays idle. The walk notes any later failure.
void OutProject::PlayToLaser() {
  CmdPlayStop->setText(tr("STOP"));
  OutputRunning = true;
  output_.OutputStop = 0;
  output_.signalStop = session_.signalStop;
  PicLaser->Restart();
  // Reaching the laser blocks this thread, so the wait cursor covers just that call and is
  // restored before either outcome is handled.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Result<std::unique_ptr<FrameOutput>> laser =
      MakeLaserOutput(session_.choice, session_.dac, session_.helios);
  QApplication::restoreOverrideCursor();
  if (laser) {
    LblDevice->setText(FromBytes(laser.value()->Name()));
    // The wrapper holds only references to the laser and the view; the laser stays owned by the
    // result above, which outlives the wrapper and the walk.
    ViewedOutput viewed(*laser.value(), *PicLaser);
    (void)OutputShowTo(
        {session_.show, &session_.colors, output_, *this, session_.pump, PlayClockStart()}, viewed);
  } else {
    Note(laser.message());
    // No walk has run to change the caption, so it is put back here.
    CmdPlayStop->setText(tr("PLAY"));
  }
  PicLaser->Refresh();
  OutputRunning = false;
}

// The clock of this PLAY, with the show's music track; a track not heard is noted below.
ShowClockStart OutProject::PlayClockStart() {
  // An empty result selects the default clock. The note callback captures this window, so it must
  // not be called once the window is gone.
  if (!session_.clockStart) return {};
  return session_.clockStart([this](const std::string& note) { Note(note); });
}

// The parallel port's control register is set to rest; a laser elsewhere rests as the walk ends.
void OutProject::ClickClose() {
  // The stop request stands before the drivers are put to rest; done repeats it for closings that
  // do not come through this button.
  output_.OutputStop = -1;
  if (!ToParallelPort()) {
    done(Accepted);
    return;
  }
  session_.drivers.RestAfterOutputWindow();
  done(Accepted);
}

// A run may still be further up the call stack, so this only requests the stop and must not
// destroy the window. The view is brought back first, so it is not left in the full-screen window
// once this one hides.
void OutProject::done(int result) {
  output_.OutputStop = -1;
  LeaveFullScreen();
  QDialog::done(result);
}

void OutProject::SetItem(int, int item, int count) {
  LblFileNumber->setText(QString::fromStdString(SignedText(item) + "/" + SignedText(count)));
}
void OutProject::SetFramesText(const std::string& text) {
  // The callback is optional, and the text is dropped when none is set.
  if (session_.setFrames) session_.setFrames(text);
}
void OutProject::SetPointsText(const std::string& text) {
  if (session_.setPoints) session_.setPoints(text);
}
void OutProject::SetPlayStopCaption(const std::string& text) {
  CmdPlayStop->setText(QString::fromStdString(text));
}
bool OutProject::LoopTicked() const {
  // Reads the box at each call, so a tick changed during a run counts from the next time it is
  // asked.
  return ChkLoop->isChecked();
}
std::uint8_t OutProject::ScanRateSlider() const {
  return std::uint8_t(Slider1->value());
}
void OutProject::ShowItemRate(int, const ItemRate& rate) {
  // The measured rate is rounded to a whole number before the locale formats it, so 29,999.6 is
  // shown as 30,000.
  LblRate->setText(tr("Point rate: %1 a second reached, %2 asked")
                       .arg(QLocale().toString(std::int64_t(std::nearbyint(rate.reached))),
                            QLocale().toString(rate.asked)));
}
void OutProject::Note(const std::string& text) {
  // Notes are appended and nothing here clears them, so those of earlier runs stay above;
  // scrolling keeps the newest visible in a list about three lines high.
  LstNotes->addItem(CoreText(FromBytes(text)));
  LstNotes->scrollToBottom();
}

}  // namespace vmb
