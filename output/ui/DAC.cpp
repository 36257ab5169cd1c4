/*
 * Shows the stored output and DAC settings, lets the user change them, and stores them on OK. Load
 * fills the widgets from the program's settings; the change handlers then keep the pending port
 * and DAC type, while the laser text and the axis boxes are read when OK is clicked. Scan and
 * Calibrate run inside their own click handlers and let window events through meanwhile, so other
 * handlers can run before they return. The flags calibrating_ and stopCalibration_ tie a running
 * calibration to OK and to closing the dialog.
 */
#include "output/ui/DAC.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <chrono>
#include <future>
#include <string>

#include "base/ui/DialogButtons.h"
#include "output/Calibration.h"
#include "output/PortAccess.h"
#include "output/etherdream/EtherDreamDiscovery.h"
#include "output/helios/libusb/HeliosUsb.h"
#include "output/idn/IdnDiscovery.h"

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
  // Must follow setEditable(true), which creates the line edit and gives it Qt's default
  // completer; that completer would finish a half-typed address by itself.
  box->setCompleter(nullptr);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setMinimumContentsLength(20);
  return box;
}

// A drop-down list that cannot be typed into; with no entry chosen it reads "None".
QComboBox* ListBox(const QString& name, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  box->setPlaceholderText(QCoreApplication::translate("vmb::DAC", "None"));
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
  // Qt makes push buttons in a dialog auto-default, so without this Enter in a text field could
  // press one of them.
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
  // The entry's position in the box equals its index in `entries`; the change handlers rely on
  // that to get from a choice back to the table. The length is passed along because a string_view
  // need not end in a null.
  for (const auto& entry : entries) {
    const std::string_view text = entryText(entry);
    box->addItem(QString::fromLatin1(text.data(), qsizetype(text.size())));
  }
  // Set after the loop because Qt may select the first entry by itself when an empty box gets one;
  // -1 undoes that.
  box->setCurrentIndex(chosen);
}

std::uint8_t Flag(const QCheckBox* box) {
  return box->isChecked() ? 1 : 0;
}

// The values are positions in CmbOutput, so they must keep the order in which BuildLayout adds its
// two items.
enum OutputEntry { kParallelPortEntry = 0, kLaserEntry = 1 };

// A line of the list of lasers: what it shows, and the laser as text, empty for a line that
// only tells (a unit without a laser, a scan that failed).
struct LaserLine {
  std::string text;
  std::string dac;
};

// A translated text with its %1, %2... filled in by names and addresses.
std::string Filled(const QString& text, std::initializer_list<std::string> args) {
  QString filled = text;
  // Each arg call fills the lowest-numbered marker still left, so the arguments must come in
  // marker order. With an empty list the text is just converted to bytes.
  for (const std::string& arg : args) filled = filled.arg(FromBytes(arg));
  return ToBytes(filled);
}

// "IDN: A" with status "busy" gives "IDN: A (busy)"; an empty status adds no brackets.
std::string WithStatus(std::string text, const std::string& status) {
  return status.empty() ? text : text + " (" + status + ")";
}

// A failed scan gives one line with its message. Otherwise each unit gives one line per laser
// service, or a single telling line if it has none, and the problems met on the way follow at the
// end.
void AddIdnLines(const Result<IdnScanResult>& scan, std::vector<LaserLine>& lines) {
  if (!scan) {
    lines.push_back({"IDN: " + scan.message(), {}});
    return;
  }
  for (const IdnUnit& unit : scan->units) {
    const std::string where = Filled(QCoreApplication::translate("vmb::DAC", "%1 at %2, unit %3"),
                                     {unit.hostName, EndpointText(unit.endpoint), unit.unitId});
    const std::string status = IdnStatusText(unit.status);
    // A unit without lasers is still listed, so that the user sees it was reached. The text
    // separates a unit that listed its services, none of them a laser, from one whose list never
    // arrived.
    if (unit.lasers.empty())
      lines.push_back(
          {WithStatus(
               Filled(unit.listedServices
                          ? QCoreApplication::translate("vmb::DAC", "IDN: %1: no laser service")
                          : QCoreApplication::translate("vmb::DAC",
                                                        "IDN: %1: its services did not come"),
                      {where}),
               status),
           {}});
    // The second text names the laser by address, port and service number instead of by its host
    // name. It goes into TxtDac when the line is chosen, and ClickOK parses it from there.
    for (const IdnLaserService& laser : unit.lasers)
      lines.push_back({WithStatus(Filled(QCoreApplication::translate("vmb::DAC", "IDN: %1 on %2"),
                                         {laser.name, where}),
                                  status),
                       OutputChoiceText({OutputKind::Idn, AddressText(unit.endpoint.address),
                                         unit.endpoint.port, laser.serviceId})});
  }
  for (const std::string& problem : scan->problems) lines.push_back({"IDN: " + problem, {}});
}

void AddEtherDreamLines(const Result<std::vector<EtherDreamUnit>>& heard,
                        std::vector<LaserLine>& lines) {
  if (!heard) {
    lines.push_back({"Ether Dream: " + heard.message(), {}});
    return;
  }
  if (heard->empty())
    lines.push_back(
        {Filled(QCoreApplication::translate("vmb::DAC", "Ether Dream: none heard"), {}), {}});
  // The stored port is the command port, not the one on which the broadcast was heard.
  for (const EtherDreamUnit& unit : *heard)
    lines.push_back({Filled(QCoreApplication::translate("vmb::DAC", "Ether Dream %1 at %2"),
                            {unit.MacText(), AddressText(unit.address)}),
                     OutputChoiceText({OutputKind::EtherDream, AddressText(unit.address),
                                       etherdream::kCommandPort, 0})});
}

void AddHeliosLines(const Result<std::vector<HeliosDevice>>& attached,
                    std::vector<LaserLine>& lines) {
  if (!attached) {
    lines.push_back({"Helios: " + attached.message(), {}});
    return;
  }
  if (attached->empty())
    lines.push_back(
        {Filled(QCoreApplication::translate("vmb::DAC", "Helios: none attached"), {}), {}});
  // A device with a problem is listed along with the reason, but its laser text stays empty so
  // that it cannot be chosen. Address and port are left empty for a USB device; the index alone
  // tells the devices apart.
  for (const HeliosDevice& device : *attached) {
    const std::string dac =
        OutputChoiceText({OutputKind::Helios, {}, 0, std::uint8_t(device.index)});
    if (device.problem.empty())
      lines.push_back({"Helios " + device.name + " (" + dac + ")", dac});
    else
      lines.push_back({"Helios " + dac + ": " + device.problem, {}});
  }
}

// Waits for `pending` while window events run, so that the dialog is drawn and takes clicks.
template <typename T>
T AwaitWithEvents(std::future<T>& pending, EventPump& pump) {
  // Each round waits up to 20 ms for the result and then handles events, so clicks are answered
  // with little delay and the loop does not spin. Handlers of this dialog can therefore run before
  // the function returns.
  while (pending.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
    pump.DoEvents();
  // get() rethrows an exception from the thread and empties the future, so a future can be awaited
  // here just once.
  return pending.get();
}

// Scans for IDN lasers (the hosts named, and the broadcast addresses when asked), listens for
// Ether Dreams and lists the Helios DACs, all at once in threads of their own.
std::vector<LaserLine> ScanForLasers(const std::vector<std::string>& hosts,
                                     const DAC::ScanPlaces& places, EventPump& pump) {
  IdnScanRequest idn;
  idn.hosts = hosts;
  idn.broadcast = places.idnBroadcast;
  // std::launch::async is required: a deferred task never reports ready to wait_for, and
  // AwaitWithEvents would loop forever. The request is captured by value, so the thread does not
  // depend on this function's locals.
  auto idnScan = std::async(std::launch::async, [idn] { return ScanForIdn(idn); });
  auto etherDreams = std::async(std::launch::async, [port = places.etherDreamPort] {
    // The listening time is the request type's own default, read from a default-made request; only
    // the port is chosen here.
    return ListenForEtherDreams({port, EtherDreamListenRequest{}.seconds});
  });
  auto helios = std::async(std::launch::async, [] { return ListHeliosUsb(); });
  std::vector<LaserLine> lines;
  // The results are gathered in a fixed order, so the list shows IDN, Ether Dream and Helios lines
  // in that order whichever finishes first. As the three run side by side, the wait is about as
  // long as the slowest, not the sum.
  AddIdnLines(AwaitWithEvents(idnScan, pump), lines);
  AddEtherDreamLines(AwaitWithEvents(etherDreams, pump), lines);
  AddHeliosLines(AwaitWithEvents(helios, pump), lines);
  return lines;
}

// dac.dat and output.dat as one change of the settings folder: both are saved or neither.
Status StoreSettings(const std::filesystem::path& appDir, const DacSettings& dac,
                     const OutputChoice& output) {
  // Both files are prepared before the single Commit. A failure in any earlier step returns
  // without reaching it.
  SettingsChange change(appDir);
  if (!change.status()) return change.status();
  if (const Status prepared = PrepareDacSettings(change, dac); !prepared) return prepared;
  if (const Status prepared = PrepareOutputChoice(change, output); !prepared) return prepared;
  return change.Commit();
}

}  // namespace

// settings_ and output_ refer to the program's own objects, so OK changes them in place; the
// folder path and the writable status are copies. The widgets must exist before the signals are
// connected, and Load runs last, with the handlers already active.
DAC::DAC(const Session& session, Messages& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      settings_(session.settings),
      output_(session.output),
      portReady_(session.portReady),
      appDir_(session.appDir),
      settingsWritable_(session.settingsWritable),
      scan_(session.scan),
      port_(session.port),
      messages_(messages),
      calibration_(session.calibration) {
  setObjectName("DAC");
  setWindowTitle(tr("DAC settings"));
  setModal(true);
  BuildLayout();

  connect(CmbOutput, &QComboBox::currentIndexChanged, this, &DAC::ChangeCmbOutput);
  connect(CmdScan, &QPushButton::clicked, this, &DAC::ClickScan);
  connect(LstLasers, &QListWidget::itemSelectionChanged, this, &DAC::ChooseLaser);
  connect(Combo1, &QComboBox::currentTextChanged, this, &DAC::ChangeCombo1);
  // Picking the entry already shown leaves the text unchanged and sends no currentTextChanged;
  // activated covers that case, while currentTextChanged covers typing.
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
  LblOutput = CentredLabel(tr("Output"), "LblOutput", this);
  CmbOutput = ListBox("CmbOutput", this);
  CmbOutput->addItems({tr("Parallel port DAC"), tr("Network laser or Helios USB DAC")});
  LblHosts = CentredLabel(tr("Also ask"), "LblHosts", this);
  TxtHosts = new QLineEdit(this);
  TxtHosts->setObjectName("TxtHosts");
  TxtHosts->setPlaceholderText(tr("HOST[:PORT] of IDN lasers that broadcasts miss"));
  CmdScan = Button(tr("Scan"), "CmdScan", this);
  LstLasers = new QListWidget(this);
  LstLasers->setObjectName("LstLasers");
  // Room for about five lines of text plus 8 pixels; a longer list scrolls.
  LstLasers->setFixedHeight(5 * fontMetrics().height() + 8);
  LstLasers->setMinimumWidth(80 * fontMetrics().averageCharWidth());
  LblDac = CentredLabel(tr("Laser"), "LblDac", this);
  TxtDac = new QLineEdit(this);
  TxtDac->setObjectName("TxtDac");
  TxtDac->setPlaceholderText("idn:HOST[:PORT][/SERVICE], etherdream:HOST[:PORT], helios[:N]");
  LblLaserNote =
      new QLabel(tr("Speed factor and calibration apply to the parallel port only."), this);
  LblLaserNote->setObjectName("LblLaserNote");
  LblLaserNote->setWordWrap(true);
  Line0 = HorizontalLine("Line0", this);
  Label1 = CentredLabel(tr("Base adress"), "Label1", this);
  Combo1 = EditableBox("Combo1", this);
  Label2 = CentredLabel(tr("DAC"), "Label2", this);
  Combo2 = ListBox("Combo2", this);
  Check1 = CheckBox(tr("Invert X"), "Check1", this);
  Check2 = CheckBox(tr("Invert Y"), "Check2", this);
  Check3 = CheckBox(tr("Swap XY"), "Check3", this);
  Label3 = CentredLabel(tr("Driver"), "Label3", this);
  LblDriverStatus = CentredLabel("", "LblDriverStatus", this);
  LblOutputPort = new QLabel(this);
  LblOutputPort->setObjectName("LblOutputPort");
  LblOutputPort->setWordWrap(true);
  CmdRegister = Button(tr("Register"), "CmdRegister", this);
  CmdDelete = Button(tr("Delete"), "CmdDelete", this);
  Line1 = HorizontalLine("Line1", this);
  CmdCalibrate = Button(tr("Calibrate"), "CmdCalibrate", this);
  LblCalibration = new QLabel(this);
  LblCalibration->setObjectName("LblCalibration");
  Line2 = HorizontalLine("Line2", this);
  const CancelOkRow buttons = MakeCancelOkRow(this);
  CmdCancel = buttons.cancel;
  CmdOK = buttons.ok;

  auto* choice = new QGridLayout;
  choice->addWidget(LblOutput, 0, 0);
  choice->addWidget(CmbOutput, 0, 1, 1, 2);
  choice->addWidget(LblHosts, 1, 0);
  choice->addWidget(TxtHosts, 1, 1);
  choice->addWidget(CmdScan, 1, 2);
  choice->addWidget(LstLasers, 2, 0, 1, 3);
  choice->addWidget(LblDac, 3, 0);
  choice->addWidget(TxtDac, 3, 1, 1, 2);
  choice->addWidget(LblLaserNote, 4, 0, 1, 3);
  choice->setColumnStretch(1, 1);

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
  layout->addLayout(choice);
  layout->addWidget(Line0);
  layout->addLayout(grid);
  layout->addWidget(Line1);
  layout->addLayout(calibration);
  layout->addWidget(Line2);
  layout->addLayout(buttons.layout);
  // Ties the window to the layout's size hint: the user cannot resize it, and it grows or shrinks
  // by itself when the laser note or a wrapped label changes.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The boxes raise their change events while they are filled; the pending values are taken
// from the settings last, so those events leave nothing behind.
void DAC::Load() {
  LblCalibration->setText("");
  const bool laser = output_.Kind != OutputKind::ParallelPort;
  TxtDac->setText(laser ? FromBytes(OutputChoiceText(output_)) : QString());
  CmbOutput->setCurrentIndex(laser ? kLaserEntry : kParallelPortEntry);
  // Called directly because setCurrentIndex sends no signal when the index is already the wanted
  // one, and the laser controls would then keep their initial state.
  ChangeCmbOutput();

  // Stays -1 for an address that is not in the table. The box then shows no entry, but the address
  // itself is kept as the pending value and OK stores it again unless another is chosen.
  int port = -1;
  for (std::size_t k = 0; k < kParallelPorts.size(); ++k)
    if (kParallelPorts[k].baseAddress == settings_.BaseAddress) port = int(k);
  FillBox(
      Combo1, kParallelPorts, [](const ParallelPortName& p) { return p.entry; }, port);

  // A DAC type is its own position in kDacTypeNames, which is also its position in the box. A type
  // without a name selects nothing and the box reads "None".
  const int type = DacTypeName(settings_.DacType) ? settings_.DacType : -1;
  FillBox(
      Combo2, kDacTypeNames, [](std::string_view name) { return name; }, type);

  Check1->setChecked(settings_.InvertX != 0);
  Check2->setChecked(settings_.InvertY != 0);
  Check3->setChecked(settings_.SwapXY != 0);

  // Just one of the two driver buttons stays usable: Delete when a port was ready at start-up,
  // Register when not.
  LblDriverStatus->setText(portReady_ ? tr("Loaded") : tr("Not Loaded"));
  (portReady_ ? CmdRegister : CmdDelete)->setEnabled(false);

  PendingBaseAddress = settings_.BaseAddress;
  PendingDacType = settings_.DacType;
  // Both calls read the pending values, so they come after those are set.
  ShowOutputPort();
  ShowCalibrationTarget();
}

// Only the laser controls follow the choice. The port, DAC type and axis controls stay usable with
// a laser chosen too, because OK stores their values in either case.
void DAC::ChangeCmbOutput() {
  const bool laser = CmbOutput->currentIndex() == kLaserEntry;
  for (QWidget* control :
       std::initializer_list<QWidget*>{LblHosts, TxtHosts, CmdScan, LstLasers, LblDac, TxtDac})
    control->setEnabled(laser);
  LblLaserNote->setVisible(laser);
}

void DAC::ClickScan() {
  // Events are handled during the scan, so an enabled button could start a second scan inside the
  // first.
  CmdScan->setEnabled(false);
  LstLasers->clear();
  std::vector<std::string> hosts;
  // Splits at runs of blanks and commas and drops empty parts: " hostA, hostB:7255 " gives "hostA"
  // and "hostB:7255". An empty field gives no hosts.
  for (const QString& host :
       TxtHosts->text().split(QRegularExpression("[\\s,]+"), Qt::SkipEmptyParts))
    hosts.push_back(ToBytes(host));
  // Override cursors form a stack for the whole application, so this one needs the matching
  // restore after the scan.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::vector<LaserLine> lines = ScanForLasers(hosts, scan_, pump_);
  QApplication::restoreOverrideCursor();
  // The hint depends on whether a line can be chosen, not on whether there are lines: with three
  // lines that only report failures or empty results it is still added.
  if (std::none_of(lines.begin(), lines.end(), [](const LaserLine& l) { return !l.dac.empty(); }))
    lines.push_back({tr("No laser answered: check that it is on and that no firewall blocks UDP "
                        "ports 7255 and 7654, or type it in below.")
                         .toStdString(),
                     {}});
  for (const LaserLine& line : lines) {
    // Giving the list as parent also appends the item and leaves its deletion to the list. The
    // laser text travels in the item's user data, apart from the text shown.
    auto* item = new QListWidgetItem(FromBytes(line.text), LstLasers);
    item->setData(Qt::UserRole, FromBytes(line.dac));
    // A line that only tells cannot be chosen.
    if (line.dac.empty()) item->setFlags(Qt::ItemIsEnabled);
  }
  CmdScan->setEnabled(true);
}

void DAC::ChooseLaser() {
  const QList<QListWidgetItem*> chosen = LstLasers->selectedItems();
  // An empty selection, such as after the list is cleared for a new scan, leaves the text in
  // TxtDac as it was.
  if (!chosen.isEmpty()) TxtDac->setText(chosen.front()->data(Qt::UserRole).toString());
}

void DAC::ChangeCombo1() {
  // Runs at each keystroke too, so the pending address changes only at the moment the typed text
  // equals an entry in full.
  const int entry = ChosenEntry(Combo1);
  // A text that is no entry keeps the address last chosen.
  if (entry < 0) return;
  PendingBaseAddress = kParallelPorts[std::size_t(entry)].baseAddress;
  ShowOutputPort();
  ShowCalibrationTarget();
}

// Only a value read from dac.dat chooses no entry; it stays what OK stores until one is chosen.
void DAC::ChangeCombo2() {
  if (const int entry = Combo2->currentIndex(); entry >= 0) PendingDacType = std::int16_t(entry);
  ShowCalibrationTarget();
}

// Calibrate measures the stored DAC: while the choice above differs from it, the label says so.
void DAC::ShowCalibrationTarget() {
  // During a calibration this label carries the progress text, which a change in the boxes must
  // not overwrite.
  if (calibrating_) return;
  // Address and type alone decide; a changed axis box brings up no message.
  if (PendingBaseAddress == settings_.BaseAddress && PendingDacType == settings_.DacType) {
    LblCalibration->setText("");
    return;
  }
  // Either lookup may find nothing for stored values outside the tables: an unknown type reads
  // "none", and an unknown address selects the wording without a port name.
  const std::optional<ParallelPortName> port = PortAtBase(settings_.BaseAddress);
  const std::optional<std::string_view> dac = DacTypeName(settings_.DacType);
  const QString dacName = dac ? QString::fromStdString(std::string(*dac)) : tr("none");
  LblCalibration->setText(
      port
          ? tr("Calibrate measures the stored DAC (%1 on %2); OK stores the choice above.")
                .arg(dacName, QString::fromStdString(std::string(port->name)))
          : tr("Calibrate measures the stored DAC (%1); OK stores the choice above.").arg(dacName));
}

void DAC::ShowOutputPort() {
  // Base addresses are kept as signed 16-bit numbers, and the cast brings back the real one:
  // 0xBC00 is held as -17408 and becomes 48128 again. The answer has three cases: no value for no
  // real port, an empty name for a port without a known name, and a name.
  const std::optional<std::string> name = port_.RealPortAt(std::uint16_t(PendingBaseAddress));
  if (!name)
    LblOutputPort->setText(tr("No parallel port at this address: output goes to the virtual DAC."));
  else if (name->empty())
    LblOutputPort->setText(tr("Output goes to the parallel port at this address."));
  else
    LblOutputPort->setText(
        tr("Output goes to the parallel port %1.").arg(QString::fromStdString(*name)));
}

void DAC::ClickRegister() {
  // The returned text is shown whatever it says. portReady_ is fixed for the dialog's life, so the
  // status label and the two driver buttons stay as Load set them.
  const std::string access = port_.InstallWinIoDriver(appDir_.string() + "/", false);
  messages_.Show(tr("Possibly need to restart\n").toStdString() + access,
                 tr("Driver instal").toStdString(), MessageIcon::None);
}

// Access is the administrator's business on this system: nothing to remove, nothing to show.
void DAC::ClickDelete() {
  port_.RemoveWinIoDriver();
}

// Runs with the stored settings; the pending choices count only once OK has stored them.
void DAC::ClickCalibrate() {
  // Disabled for the whole run, since events handled during the calibration could otherwise start
  // another one inside it.
  CmdCalibrate->setEnabled(false);
  LblCalibration->setText("1\\100");
  // Without the tools, or with a DAC type that has no calibration, nothing is sent and the first
  // progress text is left standing.
  if (calibration_ && HasCalibration(settings_.DacType)) {
    calibrating_ = true;
    // Cleared for each run because done() sets the flag on every close, whether or not a
    // calibration is running.
    stopCalibration_ = false;
    // The run works on settings_ itself, so the delay from before it is kept aside for ClickOK,
    // which may be clicked while the run is still going.
    delayBeforeCalibration_ = settings_.PointDelay;
    const CalibrationSession session{
        appDir_,
        settings_,
        calibration_->ttl,
        calibration_->drivers,
        pump_,
        [this](const std::string& text) { LblCalibration->setText(QString::fromStdString(text)); },
        stopCalibration_};
    // Returns only when the calibration has ended. Until then ClickOK and done() can run from the
    // events handled inside it, which is why calibrating_ is set before and cleared after.
    const Result<Calibration> calibrated = RunCalibration(session, messages_, calibration_->format);
    calibrating_ = false;
    // A calibration stopped by closing the dialog has nothing left to tell; one that failed
    // leaves no pass count standing.
    if (!calibrated && !stopCalibration_) {
      LblCalibration->setText("");
      messages_.Tell(calibrated.failure());
    }
  }
  CmdCalibrate->setEnabled(true);
}

void DAC::done(int result) {
  // Set before the base class closes the dialog, so that a calibration still running further up
  // the call stack finds it when control returns there.
  stopCalibration_ = true;
  QDialog::done(result);
}

void DAC::ClickOK() {
  // A folder that takes no changes refuses them all; the dialog stays open for Cancel.
  if (!settingsWritable_) {
    messages_.Show(settingsWritable_.message(), kProgramName, MessageIcon::Critical);
    return;
  }
  // With the parallel port chosen this default value is what gets stored, and TxtDac is not
  // parsed, so a half-typed laser does not hold up OK.
  OutputChoice output;
  if (CmbOutput->currentIndex() == kLaserEntry) {
    // Parsed before any setting is assigned, so a refused text leaves the program's settings as
    // they were.
    const Result<OutputChoice> typed = ParseOutputChoice(ToBytes(TxtDac->text().trimmed()));
    if (!typed) {
      messages_.Show(tr("The laser is not understood: %1. Choose one that Scan found, or type it "
                        "as idn:HOST[:PORT][/SERVICE], etherdream:HOST[:PORT] or helios[:N].")
                         .arg(FromBytes(typed.message()))
                         .toStdString(),
                     kProgramName, MessageIcon::Critical);
      return;
    }
    output = *typed;
  }
  output_ = output;
  settings_.BaseAddress = PendingBaseAddress;
  settings_.DacType = PendingDacType;
  settings_.InvertX = Flag(Check1);
  settings_.InvertY = Flag(Check2);
  settings_.SwapXY = Flag(Check3);
  // OK during a calibration ends it, and the delay it had set aside is what stays and is stored.
  DacSettings stored = settings_;
  // The delay is put back in the copy alone; settings_, which the running calibration is using,
  // keeps its current value at this point.
  if (calibrating_) stored.PointDelay = delayBeforeCalibration_;
  // The settings stay as chosen for this run; the dialog stays open so that the user can try
  // again or cancel.
  if (const Status saved = StoreSettings(appDir_, stored, output_); !saved) {
    messages_.Show(saved.message(), kProgramName, MessageIcon::Critical);
    return;
  }
  // Ends in done(), which also tells a running calibration to stop.
  accept();
}

}  // namespace vmb
