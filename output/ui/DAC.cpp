#include "output/ui/DAC.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <string>

#include "base/ui/DialogButtons.h"
#include "output/Calibration.h"
#include "output/PortAccess.h"

namespace vmb {
namespace {

QLabel* CentredLabel(const QString& caption, const QString& name, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

// A drop-down box with an editable text. Typing neither completes nor adds an entry, so only a
// text that is an entry as it stands chooses it.
QComboBox* EditableBox(const QString& name, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  box->setEditable(true);
  box->setCompleter(nullptr);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setMinimumContentsLength(20);
  return box;
}

// A drop-down list that cannot be typed into; with no entry chosen it reads "None".
QComboBox* ListBox(const QString& name, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  box->setPlaceholderText("None");
  box->setMinimumContentsLength(20);
  return box;
}

QCheckBox* CheckBox(const QString& caption, const QString& name, QWidget* parent) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(name);
  return box;
}

QPushButton* Button(const QString& caption, const QString& name, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setAutoDefault(false);
  return button;
}

QFrame* HorizontalLine(const QString& name, QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setObjectName(name);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

// The list position of the entry that the box's text is, or -1 when the text is none of them.
int ChosenEntry(const QComboBox* box) {
  return box->findText(box->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

// Fills `box` with `entries` and chooses entry `chosen`, or none when it is -1.
template <typename Entries, typename Text>
void FillBox(QComboBox* box, const Entries& entries, Text entryText, int chosen) {
  for (const auto& entry : entries) {
    const std::string_view text = entryText(entry);
    box->addItem(QString::fromLatin1(text.data(), qsizetype(text.size())));
  }
  box->setCurrentIndex(chosen);
}

std::uint8_t Flag(const QCheckBox* box) {
  return box->isChecked() ? 1 : 0;
}

}  // namespace

DAC::DAC(const Session& session, Messages& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      settings_(session.settings),
      portReady_(session.portReady),
      appDir_(session.appDir),
      settingsWritable_(session.settingsWritable),
      port_(session.port),
      messages_(messages),
      calibration_(session.calibration) {
  setObjectName("DAC");
  setWindowTitle("DAC settings");
  setModal(true);
  BuildLayout();

  connect(Combo1, &QComboBox::currentTextChanged, this, &DAC::ChangeCombo1);
  connect(Combo1, &QComboBox::activated, this, &DAC::ChangeCombo1);
  connect(Combo2, &QComboBox::currentTextChanged, this, &DAC::ChangeCombo2);
  connect(Combo2, &QComboBox::activated, this, &DAC::ChangeCombo2);
  connect(CmdRegister, &QPushButton::clicked, this, &DAC::ClickRegister);
  connect(CmdDelete, &QPushButton::clicked, this, &DAC::ClickDelete);
  connect(CmdCalibrate, &QPushButton::clicked, this, &DAC::ClickCalibrate);
  connect(CmdOK, &QPushButton::clicked, this, &DAC::ClickOK);
  connect(CmdCancel, &QPushButton::clicked, this, &QDialog::reject);
  Load();
}

void DAC::BuildLayout() {
  Label1 = CentredLabel("Base adress", "Label1", this);
  Combo1 = EditableBox("Combo1", this);
  Label2 = CentredLabel("DAC", "Label2", this);
  Combo2 = ListBox("Combo2", this);
  Check1 = CheckBox("Invert X", "Check1", this);
  Check2 = CheckBox("Invert Y", "Check2", this);
  Check3 = CheckBox("Swap XY", "Check3", this);
  Label3 = CentredLabel("Driver", "Label3", this);
  LblDriverStatus = CentredLabel("", "LblDriverStatus", this);
  LblOutputPort = new QLabel(this);
  LblOutputPort->setObjectName("LblOutputPort");
  LblOutputPort->setWordWrap(true);
  CmdRegister = Button("Register", "CmdRegister", this);
  CmdDelete = Button("Delete", "CmdDelete", this);
  Line1 = HorizontalLine("Line1", this);
  CmdCalibrate = Button("Calibrate", "CmdCalibrate", this);
  LblCalibration = new QLabel(this);
  LblCalibration->setObjectName("LblCalibration");
  Line2 = HorizontalLine("Line2", this);
  const CancelOkRow buttons = MakeCancelOkRow(this);
  CmdCancel = buttons.cancel;
  CmdOK = buttons.ok;

  auto* grid = new QGridLayout;
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(Combo1, 0, 1, 1, 2);
  grid->addWidget(Label2, 1, 0);
  grid->addWidget(Combo2, 1, 1, 1, 2);
  grid->addWidget(Check1, 2, 0);
  grid->addWidget(Check3, 2, 2);
  grid->addWidget(Check2, 3, 0);
  grid->addWidget(Label3, 4, 0);
  grid->addWidget(LblDriverStatus, 4, 1);
  grid->addWidget(CmdRegister, 4, 2);
  grid->addWidget(LblOutputPort, 5, 0, 1, 2);
  grid->addWidget(CmdDelete, 5, 2, Qt::AlignTop);
  grid->setColumnStretch(1, 1);

  auto* calibration = new QHBoxLayout;
  calibration->addWidget(CmdCalibrate);
  calibration->addWidget(LblCalibration, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(Line1);
  layout->addLayout(calibration);
  layout->addWidget(Line2);
  layout->addLayout(buttons.layout);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The boxes raise their change events while they are filled; the pending values are taken
// from the settings last, so those events leave nothing behind.
void DAC::Load() {
  LblCalibration->setText("");

  int port = -1;
  for (std::size_t k = 0; k < kParallelPorts.size(); ++k)
    if (kParallelPorts[k].baseAddress == settings_.BaseAddress) port = int(k);
  FillBox(
      Combo1, kParallelPorts, [](const ParallelPortName& p) { return p.entry; }, port);

  const int type = DacTypeName(settings_.DacType) ? settings_.DacType : -1;
  FillBox(
      Combo2, kDacTypeNames, [](std::string_view name) { return name; }, type);

  Check1->setChecked(settings_.InvertX != 0);
  Check2->setChecked(settings_.InvertY != 0);
  Check3->setChecked(settings_.SwapXY != 0);

  LblDriverStatus->setText(portReady_ ? "Loaded" : "Not Loaded");
  (portReady_ ? CmdRegister : CmdDelete)->setEnabled(false);

  PendingBaseAddress = settings_.BaseAddress;
  PendingDacType = settings_.DacType;
  ShowOutputPort();
}

void DAC::ChangeCombo1() {
  const int entry = ChosenEntry(Combo1);
  // A text that is no entry keeps the address last chosen.
  if (entry < 0) return;
  PendingBaseAddress = kParallelPorts[std::size_t(entry)].baseAddress;
  ShowOutputPort();
}

// Only a value read from dac.dat chooses no entry; it stays what OK stores until one is chosen.
void DAC::ChangeCombo2() {
  if (const int entry = Combo2->currentIndex(); entry >= 0) PendingDacType = std::int16_t(entry);
}

void DAC::ShowOutputPort() {
  const std::optional<std::string> name = port_.RealPortAt(std::uint16_t(PendingBaseAddress));
  if (!name)
    LblOutputPort->setText("No parallel port at this address: output goes to the virtual DAC.");
  else if (name->empty())
    LblOutputPort->setText("Output goes to the parallel port at this address.");
  else
    LblOutputPort->setText("Output goes to the parallel port " + QString::fromStdString(*name) +
                           ".");
}

void DAC::ClickRegister() {
  const std::string access = port_.InstallWinIoDriver(appDir_.string() + "/", false);
  messages_.Show("Possibly need to restart\n" + access, "Driver instal", MessageIcon::None);
}

// Access is the administrator's business on this system: nothing to remove, nothing to show.
void DAC::ClickDelete() {
  port_.RemoveWinIoDriver();
}

// Runs with the stored settings; the pending choices count only once OK has stored them.
void DAC::ClickCalibrate() {
  CmdCalibrate->setEnabled(false);
  LblCalibration->setText("1\\100");
  if (calibration_ && HasCalibration(settings_.DacType)) {
    calibrating_ = true;
    stopCalibration_ = false;
    delayBeforeCalibration_ = settings_.PointDelay;
    const CalibrationSession session{
        appDir_,
        settings_,
        calibration_->ttl,
        calibration_->drivers,
        pump_,
        [this](const std::string& text) { LblCalibration->setText(QString::fromStdString(text)); },
        stopCalibration_};
    const Result<Calibration> calibrated = RunCalibration(session, messages_, calibration_->format);
    calibrating_ = false;
    // A calibration stopped by closing the dialog has nothing left to tell.
    if (!calibrated && !stopCalibration_) messages_.Tell(calibrated.failure());
  }
  CmdCalibrate->setEnabled(true);
}

void DAC::done(int result) {
  stopCalibration_ = true;
  QDialog::done(result);
}

void DAC::ClickOK() {
  // A folder that takes no changes refuses them all; the dialog stays open for Cancel.
  if (!settingsWritable_) {
    messages_.Show(settingsWritable_.message(), kProgramName, MessageIcon::Critical);
    return;
  }
  settings_.BaseAddress = PendingBaseAddress;
  settings_.DacType = PendingDacType;
  settings_.InvertX = Flag(Check1);
  settings_.InvertY = Flag(Check2);
  settings_.SwapXY = Flag(Check3);
  // OK during a calibration ends it, and the delay it had set aside is what stays and is stored.
  DacSettings stored = settings_;
  if (calibrating_) stored.PointDelay = delayBeforeCalibration_;
  // The settings stay as chosen for this run; the dialog stays open so that the user can try
  // again or cancel.
  if (const Status saved = SaveDacSettings(appDir_, stored); !saved) {
    messages_.Show(saved.message(), kProgramName, MessageIcon::Critical);
    return;
  }
  accept();
}

}  // namespace vmb
