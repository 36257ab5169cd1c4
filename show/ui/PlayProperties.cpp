/*
 * Edits one show entry through working values in the shared show state: sliders write speed and
 * repeat there at once, and the playing time is computed anew from them and the marks. The free
 * functions for the frame index get this dialog as their view and set its frame slider and mark
 * labels through it. Moving the frame slider, by hand or by code, draws that frame in the main
 * window's preview. Load must succeed before the dialog is run; OK stores the entry, and any other
 * way of closing restores speed and repeat.
 */
#include "show/ui/PlayProperties.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <algorithm>

#include "base/ui/DialogFrame.h"
#include "base/ui/QtServices.h"
#include "ilda/ui/DrawingBox.h"
#include "show/ItemEditing.h"
#include "show/track/FitToBeat.h"

namespace vmb {
namespace {

// Gives a slider its name, range and steps and puts it at its minimum. The range is set before the
// value because a slider clamps its value to the range it has at that moment.
QSlider* StepSlider(int min, int max, const QString& name, QSlider* slider) {
  slider->setObjectName(name);
  slider->setRange(min, max);
  slider->setValue(min);
  slider->setSingleStep(1);
  slider->setPageStep(5);
  return slider;
}

QPushButton* Button(const QString& caption, const QString& name, const QString& tip,
                    QWidget* parent, bool bold = false) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  if (!tip.isEmpty()) button->setToolTip(tip);
  if (bold) {
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
  }
  button->setAutoDefault(false);
  return button;
}

QLabel* NamedLabel(const QString& name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  return label;
}

// The preview box's own background, the system's text colour (normally black).
Rgb PreviewBackground() {
  return ToRgb(QApplication::palette().color(QPalette::WindowText));
}

}  // namespace

// The references in `session`, and the preview, messages and format, are kept and not copied, so
// they must outlive the dialog.
PlayProperties::PlayProperties(const Session& session, PreviewView& preview, Messages& messages,
                               const DecimalFormat& format, QWidget* parent)
    : QDialog(parent, kDialogFrame),
      show_(session.show),
      index_(session.index),
      frameCount_(session.frameCount),
      colors_(session.colors),
      preview_(preview),
      messages_(messages),
      format_(format) {
  setObjectName("PlayProperties");
  setWindowTitle(tr("Add file"));
  setModal(true);

  Slider1 = StepSlider(kMinItemSpeed, kMaxItemSpeed, "Slider1", new QSlider(Qt::Horizontal, this));
  Slider2 =
      StepSlider(kMinItemRepeat, kMaxItemRepeat, "Slider2", new QSlider(Qt::Horizontal, this));
  Slider3 = new SelectionSlider(this);
  // A placeholder range, until SetFrameMax gives the number of frames.
  StepSlider(1, 2, "Slider3", Slider3);
  Slider3->setMinimumWidth(260);
  LblPPS = NamedLabel("LblPPS", this);
  LblDelay = NamedLabel("LblDelay", this);
  LblMarkIn = NamedLabel("LblMarkIn", this);
  LblMarkOut = NamedLabel("LblMarkOut", this);
  LblFileDuration = NamedLabel("LblFileDuration", this);
  for (QLabel* label : {LblPPS, LblDelay}) label->setMinimumWidth(48);
  Command2 = Button("<", "Command2", tr("Previous Frame"), this, true);
  Command1 = Button(">", "Command1", tr("Next Frame"), this, true);
  CmdMarkIn = Button(tr("Mark In"), "CmdMarkIn", tr("Mark first frame"), this);
  CmdMarkOut = Button(tr("Mark Out"), "CmdMarkOut", tr("Mark last frame"), this);
  CmdCancel = Button(tr("Cancel"), "CmdCancel", "", this);
  CmdOK = Button(tr("OK"), "CmdOK", "", this);
  CmdFitToBeat = Button(tr("Fit to beat"), "CmdFitToBeat",
                        tr("Set the repeat so that the entry ends on the beat of the music track "
                           "nearest to where it ends now"),
                        this);
  // SetBeats enables it once there are beats to fit to.
  CmdFitToBeat->setEnabled(false);
  for (QPushButton* b : {Command1, Command2}) b->setFixedWidth(32);
  // Enter is OK wherever the focus is, a button that Enter would otherwise press included.
  CmdOK->setDefault(true);

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(tr("PPS"), this), 0, 0);
  grid->addWidget(Slider1, 0, 1);
  grid->addWidget(LblPPS, 0, 2);
  grid->addWidget(new QLabel(tr("Delay"), this), 1, 0);
  grid->addWidget(Slider2, 1, 1);
  grid->addWidget(LblDelay, 1, 2);
  grid->addWidget(CmdFitToBeat, 1, 3);
  auto* markers = new QHBoxLayout;
  markers->addWidget(new QLabel(tr("Markers"), this));
  markers->addWidget(Command2);
  grid->addLayout(markers, 2, 0);
  grid->addWidget(Slider3, 2, 1);
  grid->addWidget(Command1, 2, 2);
  auto* marks = new QHBoxLayout;
  marks->addWidget(LblMarkIn);
  marks->addStretch();
  marks->addWidget(LblMarkOut);
  grid->addWidget(CmdMarkIn, 3, 0);
  grid->addLayout(marks, 3, 1);
  grid->addWidget(CmdMarkOut, 3, 2);
  grid->addWidget(new QLabel(tr("File duration:"), this), 4, 0);
  grid->addWidget(LblFileDuration, 4, 1);
  grid->addWidget(CmdCancel, 5, 0);
  grid->addWidget(CmdOK, 5, 2);
  grid->setSizeConstraint(QLayout::SetFixedSize);

  // The signals are connected after the sliders have their starting values, so no handler runs on
  // working values that Load has not filled yet.
  connect(Slider1, &QSlider::valueChanged, this, &PlayProperties::SpeedChanged);
  connect(Slider2, &QSlider::valueChanged, this, &PlayProperties::RepeatChanged);
  connect(Slider3, &QSlider::valueChanged, this, &PlayProperties::FrameChanged);
  connect(Command1, &QPushButton::clicked, this, &PlayProperties::NextFrame);
  connect(Command2, &QPushButton::clicked, this, &PlayProperties::PreviousFrame);
  connect(CmdMarkIn, &QPushButton::clicked, this, &PlayProperties::MarkIn);
  connect(CmdMarkOut, &QPushButton::clicked, this, &PlayProperties::MarkOut);
  connect(CmdOK, &QPushButton::clicked, this, &PlayProperties::Ok);
  connect(CmdCancel, &QPushButton::clicked, this, &PlayProperties::Cancel);
  connect(CmdFitToBeat, &QPushButton::clicked, this, &PlayProperties::FitToBeat);
}

// May be called again with other beats; an empty list disables the button.
void PlayProperties::SetBeats(double entryStart, std::vector<double> beats) {
  entryStart_ = entryStart;
  beats_ = std::move(beats);
  CmdFitToBeat->setEnabled(!beats_.empty());
}

void PlayProperties::FitToBeat() {
  // There are three outcomes: a failure is told to the user, an empty optional leaves the repeat
  // as it is, and a number goes to the slider, whose handler stores it as ItemRepeat.
  const Result<std::optional<int>> repeat = FitMarkedFramesToBeat(
      index_, show_.ItemFile, show_.ItemSpeed, show_.ItemRepeat, entryStart_, beats_);
  if (!repeat) {
    messages_.Tell(repeat.failure());
    return;
  }
  // The repeat's change handling shows the new playing time.
  if (*repeat) Slider2->setValue(**repeat);
}

// The order matters: the working values are filled first, the file is indexed with them, and then
// the controls are set, as the slider handlers compute the playing time from that index. On false
// the controls may be half set, so the dialog must not be run.
bool PlayProperties::Load() {
  if (!LoadItemValues(show_, index_)) return false;
  if (show_.EditMode) setWindowTitle(tr("Редактировать файл"));
  if (!SeekFramesProperty()) return false;

  Slider1->setValue(show_.ItemSpeed);
  // The label is set here as well as in SpeedChanged, because a slider sends no signal when its
  // value stays the same. An entry whose speed is kMinItemSpeed, where a new slider already
  // stands, would otherwise show no text. The repeat label and the duration below are set for the
  // same reason.
  LblPPS->setText(QString::fromStdString(SignedText(show_.ItemSpeed) + "K"));
  Slider2->setValue(show_.ItemRepeat);
  LblDelay->setText(QString::fromStdString(SignedText(show_.ItemRepeat) + "X"));
  ShowDuration(index_.MarkedDuration);
  // If this moves the slider, FrameChanged draws the first marked frame in the preview.
  Slider3->setValue(index_.MarkIn);
  return true;
}

int PlayProperties::Open() {
  // A refused file closes the dialog at once, so that OK never stores stale values.
  if (!Load()) {
    // exec() has not run, so done() will not be called to restore the values; it is done here.
    RestoreItemValues(show_);
    return QDialog::Rejected;
  }
  return exec();
}

void PlayProperties::done(int result) {
  // The close box, Escape and Cancel alike leave the addition's speed and repeat as they were.
  if (result != QDialog::Accepted) RestoreItemValues(show_);
  // The values are restored before this call, as it sends the finished and rejected signals, whose
  // receivers may read the show state.
  QDialog::done(result);
}

bool PlayProperties::SeekFramesProperty() {
  // The vmb:: is needed, since the member of the same name hides the free function. Passing the
  // dialog as the view lets the indexing set the slider's range, the selection and the mark texts.
  const Status indexed = vmb::SeekFramesProperty(
      index_, {show_.ItemFile, show_.ItemSpeed, show_.ItemRepeat, show_.EditMode}, frameCount_,
      *this);
  if (!indexed) messages_.Tell(indexed.failure());
  return indexed.ok();
}

// Computes the playing time of the marked frames from the current working values, and tells the
// user of a failure. The number returned is read from the index and not from the result, so after
// a failure it is whatever the index then holds.
float PlayProperties::GetFileDuration() {
  const Result<float> duration =
      vmb::GetFileDuration(index_, show_.ItemFile, show_.ItemSpeed, show_.ItemRepeat);
  if (!duration) messages_.Tell(duration.failure());
  return index_.MarkedDuration;
}

void PlayProperties::ShowFrameProperty(std::int32_t FrmNumber, const std::string& FilePath) {
  vmb::ShowFrameProperty(index_, FrmNumber, FilePath, preview_, PreviewBackground(), colors_);
  preview_.SetCaption(PreviewCaption(FilePath));
}

// Nothing in this class enables these controls again, so they stay off until the dialog is
// destroyed. Speed, repeat, OK and Cancel remain usable.
void PlayProperties::DesableMarkers() {
  for (QWidget* w :
       std::initializer_list<QWidget*>{Slider3, Command1, Command2, CmdMarkIn, CmdMarkOut})
    w->setEnabled(false);
}

// Must come before SetFramePosition when the number of frames grows: with the maximum still at 2,
// a position of 40 would be clamped to 2. Lowering the maximum below the current frame moves the
// slider, and so draws another frame.
void PlayProperties::SetFrameMax(std::int32_t max) {
  Slider3->setMaximum(max);
}
// A new position draws the frame through FrameChanged; setting the present one again draws
// nothing.
void PlayProperties::SetFramePosition(std::int32_t frame) {
  Slider3->setValue(frame);
}
void PlayProperties::SetSelection(std::int32_t start, std::int32_t length) {
  Slider3->setSelection(start, length);
}
void PlayProperties::SetMarkInText(const std::string& text) {
  LblMarkIn->setText(QString::fromStdString(text));
}
void PlayProperties::SetMarkOutText(const std::string& text) {
  LblMarkOut->setText(QString::fromStdString(text));
}

void PlayProperties::ShowDuration(float seconds) {
  LblFileDuration->setText(QString::fromStdString(format_.TwoDecimals(double(seconds)) + " Sec"));
}

void PlayProperties::SpeedChanged(int value) {
  // The value is stored before the duration is asked for, because GetFileDuration reads it from
  // the show state. The slider's range must stay within 0 to 255, as the cast would turn 300 into
  // 44.
  show_.ItemSpeed = std::uint8_t(value);
  LblPPS->setText(QString::fromStdString(SignedText(value) + "K"));
  ShowDuration(GetFileDuration());
}

void PlayProperties::RepeatChanged(int value) {
  // As for the speed, the repeat is stored first, and its slider's range must fit in 8 bits.
  show_.ItemRepeat = std::uint8_t(value);
  LblDelay->setText(QString::fromStdString(SignedText(value) + "X"));
  ShowDuration(GetFileDuration());
}

// Runs for each change of the frame slider, whether by dragging, by the step buttons or by the
// index functions, so the frame counter and the picture keep in step with it.
void PlayProperties::FrameChanged(int value) {
  preview_.SetFramesText("Frame" + SignedText(value) + "/" + SignedText(Slider3->maximum()));
  ShowFrameProperty(value, show_.ItemFile);
}

void PlayProperties::NextFrame() {
  // Stops at the last frame: at 10 of 10, 11 <= 10 fails and nothing moves. Otherwise the slider's
  // signal does the drawing.
  if (Slider3->value() + 1 <= Slider3->maximum()) Slider3->setValue(Slider3->value() + 1);
}

void PlayProperties::PreviousFrame() {
  // Frames count from 1, so at frame 1 the test 0 >= 1 fails and the slider stays.
  if (Slider3->value() - 1 >= 1) Slider3->setValue(Slider3->value() - 1);
}

void PlayProperties::MarkIn() {
  // The frame now shown becomes the mark. The duration is asked for afterwards, since it depends
  // on the marked range.
  PressMarkIn(index_, Slider3->value(), *this);
  ShowDuration(GetFileDuration());
}

void PlayProperties::MarkOut() {
  PressMarkOut(index_, Slider3->value(), *this);
  ShowDuration(GetFileDuration());
}

void PlayProperties::Ok() {
  // The entry is stored before accept(), so the show list is up to date when exec() returns to the
  // caller.
  StoreItem(show_, index_);
  accept();
}

void PlayProperties::Cancel() {
  // reject() leads to done(), which restores speed and repeat after this call.
  CancelItem(show_);
  reject();
}

}  // namespace vmb
