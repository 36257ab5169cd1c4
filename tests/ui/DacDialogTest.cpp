/*
 * Tests the DAC settings dialog and the two files it stores, dac.dat for the parallel port and
 * output.dat for the choice of output. DacDialogTest opens the dialog directly over settings held
 * in the fixture, presses its controls through mouse and key events, and compares the fixture's
 * values and the bytes on disk after OK or Cancel. Choices stay pending in the dialog until OK
 * copies them to the settings and writes the files. DacStartTest goes through the main window
 * instead, to check what start-up loads, creates or passes over; there the files have to be
 * written before StartForm.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <memory>

#include "output/DacSettings.h"
#include "output/PortAccess.h"
#include "output/Registers.h"
#include "output/ui/DAC.h"
#include "support/DacFile.h"
#include "support/Fakes.h"
#include "support/FileSizeLimit.h"
#include "support/IdnReceiver.h"
#include "support/IldaBuilder.h"
#include "support/RecordingPort.h"
#include "tests/ui/MainFormFixture.h"

namespace vmb::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Picks the entry `text` from the box's list with the mouse, as a user does.
void ChooseEntry(QComboBox* box, const QString& text) {
  // findText gives -1 for a text that is not listed. The assertion then leaves this helper but not
  // the calling test, which goes on and fails at its own expectations.
  const int row = box->findText(text);
  ASSERT_GE(row, 0) << text.toStdString();
  // The list has to be open before its cells have a place to click on.
  box->showPopup();
  QAbstractItemView* list = box->view();
  const QRect cell = list->visualRect(list->model()->index(row, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
  // A click on an entry closes the list, so a list still open means the click missed.
  ASSERT_FALSE(list->isVisible());
}

// Replaces the box's text by typing `text` into it.
void TypeInto(QComboBox* box, const QString& text) {
  // The old text is removed first, because typing would otherwise add to it. The box sees each
  // partial text on the way, so a pending value must survive texts that match no entry.
  box->lineEdit()->selectAll();
  QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
  QTest::keyClicks(box->lineEdit(), text);
}

void Click(QAbstractButton* button) {
  // Goes through mouse events rather than click(), so the button has to be enabled to respond.
  QTest::mouseClick(button, Qt::LeftButton);
}

// The dialog over settings held here, port access to a recording port that stands for the
// parallel port "parport0" at LPT1's base, and recorded message boxes.
class DacDialogTest : public testing::Test {
 protected:
  // The port access is started before a test opens the dialog, which shows the port's name. The
  // members already exist when this body runs.
  DacDialogTest() { port.InitializeWinIo(); }

  // The dialog works on the fixture's settings and output, so a test sees there what OK stored. It
  // is shown with show(), not run modally, so the test continues at once. The caller owns it and
  // can still read result() and its labels after it has closed.
  std::unique_ptr<DAC> Open() {
    auto dialog = std::make_unique<DAC>(
        DAC::Session{settings, output, portReady, appDir.path(), port}, messages);
    dialog->show();
    return dialog;
  }
  // Read from disk at each call, so a test sees what was really written and not what the settings
  // hold in memory.
  Bytes StoredBytes() const { return ReadAllBytes(appDir / "dac.dat"); }
  Bytes StoredOutput() const { return ReadAllBytes(appDir / "output.dat"); }

  TempDir appDir;
  DacSettings settings;
  OutputChoice output;
  // Scan asks only the hosts typed in and hears no Ether Dream broadcast: a port of its own.
  DAC::ScanPlaces scanPlaces{false, 0};
  bool portReady = true;
  // The recording port answers at base 888 only. At 632 no port is found and output goes to the
  // virtual DAC, which the output-line test relies on.
  test::RecordedPortAccess ports{[](RecordingPort& p) {
    p.onlyBase = 888;
    p.name = "parport0";
  }};
  // A reference to the pointer itself, so it follows if the pointer in `ports` changes. `ports`
  // has to be declared above this and `port`, since members are initialised in order of
  // declaration.
  RecordingPort*& lpt1 = ports.recording;
  PortAccess& port = ports.port;
  RecordingMessages messages;
};

TEST_F(DacDialogTest, OpensWithItsCaptionsAndTheStoredSettings) {
  struct Case {
    const char* name;
    // The values are base address, DAC type, speed factor, point delay, then the flags for invert
    // X, invert Y and swap.
    DacSettings stored;
    QString port, dac;
    int portEntry, dacEntry;
    bool x, y, swap;
  };
  // The entries name their address in hexadecimal: 888 is H378 and 632 is H278. An expected entry
  // of -1 means that the box has nothing chosen.
  for (const Case& c : {
           Case{"LPT1, DAC0832",
                {888, Dac0832, 1, 10, 1, 0, 0},
                "LPT1 H378",
                "DAC0832",
                0,
                1,
                true,
                false,
                false},
           Case{"LPT2, PWM",
                {632, LaserControllerPwm, 0, 0, 0, 1, 1},
                "LPT2 H278",
                "Laser Controller PWM",
                1,
                2,
                false,
                true,
                true},
           Case{"fresh file", {}, "", "Norm DAC 08", -1, 0, false, false, false},
           // Hand-edited: an address and a type that are no entries, flags other than 0 and 1.
           Case{"hand-edited", {889, 7, 0, 0, 2, 0xFF, 0x80}, "", "", -1, -1, true, true, true},
       }) {
    SCOPED_TRACE(c.name);
    // Set before Open, because the boxes are filled from the settings when the dialog is made.
    settings = c.stored;
    auto dialog = Open();
    EXPECT_EQ(dialog->windowTitle(), "DAC settings");
    EXPECT_EQ(dialog->Label1->text(), "Base address");
    EXPECT_EQ(dialog->Label2->text(), "DAC");
    EXPECT_EQ(dialog->Label3->text(), "Driver");
    EXPECT_EQ(dialog->Check1->text(), "Invert X");
    EXPECT_EQ(dialog->Check2->text(), "Invert Y");
    EXPECT_EQ(dialog->Check3->text(), "Swap XY");
    EXPECT_EQ(dialog->CmdCalibrate->text(), "Calibrate");
    EXPECT_EQ(dialog->LblCalibration->text(), "");
    EXPECT_FALSE(dialog->windowFlags() &
                 (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    ASSERT_EQ(dialog->Combo1->count(), 2);
    EXPECT_EQ(dialog->Combo1->itemText(0), "LPT1 H378");
    EXPECT_EQ(dialog->Combo1->itemText(1), "LPT2 H278");
    ASSERT_EQ(dialog->Combo2->count(), 3);
    EXPECT_EQ(dialog->Combo2->itemText(0), "Norm DAC 08");
    EXPECT_EQ(dialog->Combo2->itemText(1), "DAC0832");
    EXPECT_EQ(dialog->Combo2->itemText(2), "Laser Controller PWM");
    EXPECT_TRUE(dialog->Combo1->isEditable());
    EXPECT_FALSE(dialog->Combo2->isEditable());
    EXPECT_EQ(dialog->Combo2->placeholderText(), "None");  // shown while no entry is chosen

    EXPECT_EQ(dialog->Combo1->currentIndex(), c.portEntry);
    EXPECT_EQ(dialog->Combo1->currentText(), c.port);
    EXPECT_EQ(dialog->Combo2->currentIndex(), c.dacEntry);
    EXPECT_EQ(dialog->Combo2->currentText(), c.dac);
    EXPECT_EQ(dialog->Check1->isChecked(), c.x);
    EXPECT_EQ(dialog->Check2->isChecked(), c.y);
    EXPECT_EQ(dialog->Check3->isChecked(), c.swap);
    // Filling the boxes chose entries on the way; the pending values are the stored ones.
    EXPECT_EQ(dialog->PendingBaseAddress, c.stored.BaseAddress);
    // For the hand-edited case both boxes show no entry, yet 889 and 7 stay pending, so OK can
    // write them back unchanged.
    EXPECT_EQ(dialog->PendingDacType, c.stored.DacType);
  }
}

TEST_F(DacDialogTest, TheDriverRowShowsWhetherPortAccessStarted) {
  for (bool ready : {true, false}) {
    SCOPED_TRACE(ready);
    portReady = ready;
    auto dialog = Open();
    EXPECT_EQ(dialog->LblDriverStatus->text(), ready ? "Loaded" : "Not Loaded");
    // Exactly one of the two buttons can be pressed: Register while access is missing, Delete
    // while it is there.
    EXPECT_EQ(dialog->CmdRegister->isEnabled(), !ready);
    EXPECT_EQ(dialog->CmdDelete->isEnabled(), ready);
  }
}

TEST_F(DacDialogTest, OkWithoutChangesWritesTheLoadedValuesBack) {
  struct Case {
    const char* name;
    Bytes file;  // nothing: no file
    DacSettings stored;
  };
  for (const Case& c : {
           // A missing file becomes fifteen zero bytes: base 0 (no entry) is stored again.
           Case{"missing", {}, {}},
           Case{"LPT2, DAC0832",
                DacFileBytes({632, 1, 1.25f, 800, 0, 1, 0}),
                {632, 1, 1.25f, 800, 0, 1, 0}},
           // A type that is no entry is kept; flag bytes other than 0 and 1 become 1.
           Case{"hand-edited",
                DacFileBytes({0x3BC, 5, 0, -1, 2, 0, 0x80}),
                {0x3BC, 5, 0, -1, 1, 0, 1}},
       }) {
    SCOPED_TRACE(c.name);
    // OK in the round before has written a dac.dat, which would spoil the case that needs no file.
    std::filesystem::remove(appDir / "dac.dat");
    if (!c.file.empty()) WriteAllBytes(appDir / "dac.dat", c.file);
    // Cleared so that the values compared below come from this round's load and not from the last
    // one.
    settings = {};
    ASSERT_EQ(MessageOf(LoadDacSettings(appDir.path(), settings)), "");
    auto dialog = Open();
    Click(dialog->CmdOK);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    // Loading turns flags into 0 or 1: in the hand-edited case 2 and 0x80 both become 1, while
    // base 0x3BC and type 5 pass through as they are.
    EXPECT_EQ(settings, c.stored);
    EXPECT_EQ(StoredBytes(), DacFileBytes(c.stored));
  }
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DacDialogTest, ChosenEntriesAndBoxesAreStoredByOk) {
  settings = {888, NormDac08, 1.5f, 321, 0, 0, 0};
  auto dialog = Open();
  ChooseEntry(dialog->Combo1, "LPT2 H278");
  ChooseEntry(dialog->Combo2, "DAC0832");
  EXPECT_EQ(dialog->PendingBaseAddress, 632);
  EXPECT_EQ(dialog->PendingDacType, Dac0832);
  // Both flags start at 0, so one click each sets them; Check2 is left alone to show that its flag
  // stays 0.
  Click(dialog->Check1);
  Click(dialog->Check3);
  // Nothing is stored before OK.
  EXPECT_EQ(settings, (DacSettings{888, NormDac08, 1.5f, 321, 0, 0, 0}));
  Click(dialog->CmdOK);

  EXPECT_EQ(settings, (DacSettings{632, Dac0832, 1.5f, 321, 1, 0, 1}));
  const Bytes stored = StoredBytes();
  EXPECT_EQ(stored, DacFileBytes(settings));
  // Two bytes of address, two of type, four each of speed factor and delay, and three flags: 2 + 2
  // + 4 + 4 + 3 = 15.
  ASSERT_EQ(stored.size(), 15u);
  // Little-endian: 632 is 0x0278, stored as 78 02, and type 1 follows as 01 00.
  EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 4), (Bytes{0x78, 0x02, 0x01, 0x00}));
  EXPECT_EQ(Bytes(stored.begin() + 12, stored.end()), (Bytes{1, 0, 1}));
}

// Calibrate measures the stored DAC: while another is chosen above, the label beside it says so.
TEST_F(DacDialogTest, ALabelSaysWhichDacCalibrateMeasuresWhileAnotherIsChosen) {
  settings = {888, NormDac08, 1.5f, 321, 0, 0, 0};
  auto dialog = Open();
  EXPECT_EQ(dialog->LblCalibration->text(), "");
  ChooseEntry(dialog->Combo2, "DAC0832");
  EXPECT_EQ(dialog->LblCalibration->text(),
            "Calibrate measures the stored DAC (Norm DAC 08 on LPT1); OK stores the choice above.");
  // Going back to the stored type clears the label, so it compares with the stored settings and
  // does not merely note that something was touched.
  ChooseEntry(dialog->Combo2, "Norm DAC 08");
  EXPECT_EQ(dialog->LblCalibration->text(), "");
  // A different address counts as well as a different type, since the stored DAC is named by both.
  ChooseEntry(dialog->Combo1, "LPT2 H278");
  EXPECT_NE(dialog->LblCalibration->text(), "");
}

TEST_F(DacDialogTest, TheAddressBoxTakesTypedTextAndTheDacBoxOnlyItsEntries) {
  settings = {888, LaserControllerPwm, 0, 0, 0, 0, 0};
  auto dialog = Open();
  ChooseEntry(dialog->Combo1, "LPT2 H278");
  // In the address box a text that is no entry keeps the address last chosen.
  TypeInto(dialog->Combo1, "LPT3 H3BC");
  EXPECT_EQ(dialog->PendingBaseAddress, 632);
  EXPECT_EQ(dialog->Combo1->count(), 2);
  // The DAC box has no text to type into: a letter chooses the entry it begins.
  EXPECT_EQ(dialog->Combo2->lineEdit(), nullptr);
  EXPECT_EQ(dialog->PendingDacType, LaserControllerPwm);
  // A closed list box searches by the first letter. The other entries begin with N and L, so D can
  // only reach DAC0832.
  QTest::keyClicks(dialog->Combo2, "D");
  EXPECT_EQ(dialog->Combo2->currentText(), "DAC0832");
  EXPECT_EQ(dialog->PendingDacType, Dac0832);
  EXPECT_EQ(dialog->Combo2->count(), 3);
  Click(dialog->CmdOK);
  EXPECT_EQ(settings.BaseAddress, 632);
  EXPECT_EQ(settings.DacType, Dac0832);
  const Bytes stored = StoredBytes();
  EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 4), (Bytes{0x78, 0x02, 0x01, 0x00}));

  // An entry typed as it stands chooses it.
  auto again = Open();
  // This dialog opens over the values just stored, 632 and DAC0832. Typing changes the address
  // alone, which is why the file below still holds DAC0832.
  TypeInto(again->Combo1, "LPT1 H378");
  EXPECT_EQ(again->PendingBaseAddress, 888);
  Click(again->CmdOK);
  EXPECT_EQ(StoredBytes(), DacFileBytes({888, Dac0832, 0, 0, 0, 0, 0}));
}

TEST_F(DacDialogTest, ADacTypeFromTheFileThatNamesNoDacShowsNoneAndOkKeepsIt) {
  // -1 is also the index of a box with no choice, while 7 lies past the last entry. With both, a
  // dialog that stored the box's index instead of the pending type would be caught: 7 would come
  // back as -1.
  for (const std::int16_t type : {std::int16_t(-1), std::int16_t(7)}) {
    SCOPED_TRACE(type);
    settings = {888, type, 0, 0, 0, 0, 0};
    auto dialog = Open();
    EXPECT_EQ(dialog->Combo2->currentIndex(), -1);
    EXPECT_EQ(dialog->Combo2->currentText(), "");
    EXPECT_EQ(dialog->Combo2->placeholderText(), "None");
    Click(dialog->CmdOK);
    EXPECT_EQ(settings.DacType, type);
    EXPECT_EQ(StoredBytes(), DacFileBytes({888, type, 0, 0, 0, 0, 0}));
  }
}

TEST_F(DacDialogTest, CancelDropsWhatWasChosen) {
  const DacSettings stored{632, Dac0832, 2, 5, 0, 1, 0};
  WriteAllBytes(appDir / "dac.dat", DacFileBytes(stored));
  settings = stored;
  {
    auto dialog = Open();
    ChooseEntry(dialog->Combo1, "LPT1 H378");
    ChooseEntry(dialog->Combo2, "Laser Controller PWM");
    Click(dialog->Check1);
    Click(dialog->Check2);
    Click(dialog->CmdCancel);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
  }
  EXPECT_EQ(settings, stored);
  EXPECT_EQ(StoredBytes(), DacFileBytes(stored));

  // The next opening shows the stored values, and OK stores what the boxes then show.
  auto dialog = Open();
  EXPECT_EQ(dialog->Combo1->currentText(), "LPT2 H278");
  EXPECT_FALSE(dialog->Check1->isChecked());
  EXPECT_TRUE(dialog->Check2->isChecked());
  Click(dialog->Check1);
  Click(dialog->CmdOK);
  // Invert X comes from the click just made and invert Y from the stored file. The clicks before
  // Cancel on the same two boxes have left no trace.
  EXPECT_EQ(StoredBytes(), DacFileBytes({632, Dac0832, 2, 5, 1, 1, 0}));
}

TEST_F(DacDialogTest, AFailedSaveIsToldAndTheDialogStaysOpen) {
  const DacSettings stored{888, NormDac08, 0, 0, 0, 0, 0};
  WriteAllBytes(appDir / "dac.dat", DacFileBytes(stored));
  settings = stored;
  auto dialog = Open();
  ChooseEntry(dialog->Combo2, "DAC0832");
  Click(dialog->Check2);
  {
    // With room for 4 of the 15 bytes the write has to fail partway. The limit is lifted at the
    // closing brace, before the second OK.
    FileSizeLimit limit(4);
    Click(dialog->CmdOK);
  }
  ASSERT_EQ(messages.shown.size(), 1u);
  // rfind from position 0 tests how the text begins; what follows is the reason, which is not
  // compared.
  EXPECT_EQ(messages.shown[0].text.rfind("File write error. ", 0), 0u) << messages.shown[0].text;
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::Critical);
  EXPECT_TRUE(dialog->isVisible());
  // The old file is still whole after the failed write, not cut to the 4 bytes that the limit
  // allowed.
  EXPECT_EQ(StoredBytes(), DacFileBytes(stored));
  // The values of OK are those in use.
  const DacSettings chosen{888, Dac0832, 0, 0, 0, 1, 0};
  EXPECT_EQ(settings, chosen);

  // Once the file can be written, OK stores them and closes.
  Click(dialog->CmdOK);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(StoredBytes(), DacFileBytes(chosen));
  // Still the one message from the failed try, so the successful OK added none.
  EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(DacDialogTest, RegisterTellsHowAccessIsGrantedAndDeleteShowsNothing) {
  portReady = false;
  auto dialog = Open();
  Click(dialog->CmdRegister);
  ASSERT_EQ(messages.shown.size(), 1u);
  const RecordingMessages::Shown& box = messages.shown[0];
  EXPECT_EQ(box.title, "Driver install");
  EXPECT_EQ(box.icon, MessageIcon::None);
  EXPECT_EQ(box.buttons, MessageButtons::Ok);
  const std::size_t lineEnd = box.text.find('\n');
  ASSERT_NE(lineEnd, std::string::npos);
  EXPECT_EQ(box.text.substr(0, lineEnd), "Possibly need to restart");
  // What follows the first line break has to be a single line, and the words looked for must stand
  // in it.
  const std::string second = box.text.substr(lineEnd + 1);
  EXPECT_EQ(second.find('\n'), std::string::npos);
  for (const char* word : {"ppdev", "lp group", "root"})
    EXPECT_NE(second.find(word), std::string::npos) << word;
  EXPECT_EQ(dialog->LblDriverStatus->text(), "Not Loaded");
  EXPECT_TRUE(dialog->CmdRegister->isEnabled());

  portReady = true;
  auto ready = Open();
  Click(ready->CmdDelete);
  // The count is still that of Register, as pressing Delete added no box.
  EXPECT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(ready->LblDriverStatus->text(), "Loaded");
  EXPECT_TRUE(ready->CmdDelete->isEnabled());
  // Neither button sends anything to the port.
  EXPECT_TRUE(lpt1->writes.empty());
}

TEST_F(DacDialogTest, TheOutputLineAndTheNextWriteFollowTheChosenAddress) {
  settings = {888, Dac0832, 0, 0, 0, 0, 0};
  auto dialog = Open();
  // parport0 is the name given to the recording port in the fixture, so the line takes it from the
  // port that answers at the chosen address.
  EXPECT_EQ(dialog->LblOutputPort->text(), "Output goes to the parallel port parport0.");
  ChooseEntry(dialog->Combo1, "LPT2 H278");
  EXPECT_EQ(dialog->LblOutputPort->text(),
            "No parallel port at this address: output goes to the virtual DAC.");
  Click(dialog->CmdOK);

  // The next write at the stored base reaches the virtual DAC, not the port at LPT1.
  EXPECT_TRUE(port.SetPortVal(ControlRegister(settings.BaseAddress), kControlStrobe3, 1));
  EXPECT_TRUE(lpt1->writes.empty());
  // Starts at 0 so that the value found below must come from the read.
  std::uint32_t control = 0;
  // Reading the value back shows that the write arrived at the virtual DAC and was not just
  // dropped.
  EXPECT_TRUE(port.GetPortVal(ControlRegister(632), control, 1));
  EXPECT_EQ(control, kControlStrobe3);

  auto back = Open();
  // A newly opened dialog shows the line for the stored address, 632, before anything is chosen.
  EXPECT_EQ(back->LblOutputPort->text(),
            "No parallel port at this address: output goes to the virtual DAC.");
  ChooseEntry(back->Combo1, "LPT1 H378");
  EXPECT_EQ(back->LblOutputPort->text(), "Output goes to the parallel port parport0.");
  Click(back->CmdOK);
  EXPECT_TRUE(port.SetPortVal(ControlRegister(settings.BaseAddress), kControlStrobe3, 1));
  // The control register lies at base + 2, so 888 gives 890. The list has this one write, which
  // shows that the earlier one at base 632 never came here.
  EXPECT_EQ(lpt1->writes, (std::vector<RecordingPort::Write>{{890, kControlStrobe3}}));
}

// output.dat's bytes: the kind, the port (little-endian), the service, the host's length and
// its bytes in a field of 255.
Bytes OutputFileBytes(std::uint8_t kind, std::uint16_t port, std::uint8_t service,
                      const std::string& host) {
  // 5 bytes of head and the field of 255 make 260. The host must fit that field; what it leaves
  // over stays zero.
  Bytes bytes(260, 0);
  bytes[0] = kind;
  // The cast keeps the low byte: 7300 is 0x1C84, so 0x84 goes here and 0x1C into the next byte.
  bytes[1] = std::uint8_t(port);
  bytes[2] = std::uint8_t(port >> 8);
  bytes[3] = service;
  bytes[4] = std::uint8_t(host.size());
  std::copy(host.begin(), host.end(), bytes.begin() + 5);
  return bytes;
}

TEST_F(DacDialogTest, ALaserTypedInIsStoredInOutputDatWithTheDacFileAsEdited) {
  settings = {888, Dac0832, 1.5f, 250, 0, 0, 0};
  struct Case {
    const char* typed;
    Bytes stored;
  };
  // A port left out takes the default of its kind, 7255 for idn and 7765 for etherdream. The
  // number after the slash is the service, and helios puts its device number in the same byte with
  // port 0 and no host.
  for (const Case& c : {Case{"idn:127.0.0.1:7300", OutputFileBytes(1, 7300, 0, "127.0.0.1")},
                        Case{" idn:laser.local/3 ", OutputFileBytes(1, 7255, 3, "laser.local")},
                        Case{"etherdream:10.0.0.5", OutputFileBytes(2, 7765, 0, "10.0.0.5")},
                        Case{"helios:1", OutputFileBytes(3, 0, 1, "")}}) {
    SCOPED_TRACE(c.typed);
    // Back to the parallel port, so that every round opens with the laser field disabled.
    output = {};
    auto dialog = Open();
    EXPECT_FALSE(dialog->LblLaserNote->isVisibleTo(dialog.get()));
    EXPECT_FALSE(dialog->TxtDac->isEnabled());
    // Entry 1 is the laser. It has to be chosen before typing, because a disabled field takes no
    // keys.
    dialog->CmbOutput->setCurrentIndex(1);
    EXPECT_TRUE(dialog->LblLaserNote->isVisibleTo(dialog.get()));
    EXPECT_EQ(dialog->LblLaserNote->text(),
              "Speed factor and calibration apply to the parallel port only.");
    dialog->TxtDac->clear();
    QTest::keyClicks(dialog->TxtDac, c.typed);
    // Changes a parallel-port setting as well, to show that OK writes dac.dat even when a laser is
    // the output.
    Click(dialog->Check1);
    Click(dialog->CmdOK);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(StoredOutput(), c.stored);
    EXPECT_EQ(StoredBytes(), DacFileBytes({888, Dac0832, 1.5f, 250, 1, 0, 0}));
    // Writing the stored choice out as text gives back what was typed, without the blanks around
    // it.
    EXPECT_EQ(OutputChoiceText(output), ToBytes(QString(c.typed).trimmed()));
    // OK has set the flag to 1. Without this reset the click in the next round would clear it, and
    // the bytes expected above would be wrong.
    settings.InvertX = 0;
  }
  output = {OutputKind::Helios, {}, 0, 1};
  // The stored laser is shown when the dialog opens again; the parallel port is chosen back.
  auto dialog = Open();
  EXPECT_EQ(dialog->CmbOutput->currentIndex(), 1);
  EXPECT_EQ(dialog->TxtDac->text(), "helios:1");
  dialog->CmbOutput->setCurrentIndex(0);
  Click(dialog->CmdOK);
  // Choosing the parallel port drops the laser's details too: the result equals a default
  // OutputChoice, not a Helios entry with another kind.
  EXPECT_EQ(output, OutputChoice{});
  EXPECT_EQ(StoredOutput().at(0), 0);
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DacDialogTest, ALaserTypedWrongIsToldAndNothingIsStored) {
  // In order: nothing typed, a kind without a host, an unknown kind, and a port above 65535, the
  // largest that two bytes hold.
  for (const char* typed : {"", "idn:", "laser:10.0.0.1", "idn:10.0.0.1:99999"}) {
    SCOPED_TRACE(typed);
    messages.shown.clear();
    auto dialog = Open();
    dialog->CmbOutput->setCurrentIndex(1);
    QTest::keyClicks(dialog->TxtDac, typed);
    Click(dialog->CmdOK);
    EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open to put it right";
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text.rfind("The laser is not understood: ", 0), 0u)
        << messages.shown[0].text;
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Critical);
    EXPECT_FALSE(std::filesystem::exists(appDir / "output.dat"));
    // dac.dat is missing too, so the laser text is checked before either file is written.
    EXPECT_FALSE(std::filesystem::exists(appDir / "dac.dat"));
    EXPECT_EQ(output, OutputChoice{});
  }
}

TEST_F(DacDialogTest, ScanListsTheLaserOfAnIdnUnitAndOkStoresTheOneChosen) {
  // Has to live through the scan, since it is what answers on the local machine.
  const IdnTestReceiver receiver;
  settings = {632, NormDac08, 2.0f, 400, 0, 1, 0};
  WriteAllBytes(appDir / "dac.dat", DacFileBytes(settings));
  auto dialog = Open();
  dialog->CmbOutput->setCurrentIndex(1);
  const std::string host = "127.0.0.1:" + std::to_string(receiver.Port());
  QTest::keyClicks(dialog->TxtHosts, QString::fromStdString(host));
  // The scan is over when the click returns: the button is enabled again and the list can be read
  // without waiting.
  Click(dialog->CmdScan);
  EXPECT_TRUE(dialog->CmdScan->isEnabled());

  // The receiver's laser is service 1, which the scan adds to the host and port that were typed.
  const std::string dac = "idn:" + host + "/1";
  QListWidgetItem* found = nullptr;
  // The list also has lines that only report something. A laser's line holds its text for TxtDac
  // under UserRole, so the search compares that and not the words shown.
  for (int row = 0; row < dialog->LstLasers->count(); ++row)
    if (dialog->LstLasers->item(row)->data(Qt::UserRole).toString().toStdString() == dac)
      found = dialog->LstLasers->item(row);
  ASSERT_NE(found, nullptr) << "no line for " << dac;
  const std::string line = found->text().toStdString();
  EXPECT_NE(line.find("Test laser"), std::string::npos) << line;
  EXPECT_NE(line.find("vmb-test-receiver"), std::string::npos) << line;
  EXPECT_NE(line.find("01020304050607"), std::string::npos) << line;  // the unit ID

  const QRect cell = dialog->LstLasers->visualItemRect(found);
  QTest::mouseClick(dialog->LstLasers->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(dialog->TxtDac->text().toStdString(), dac);
  Click(dialog->CmdOK);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(StoredOutput(), OutputFileBytes(1, receiver.Port(), 1, "127.0.0.1"));
  // The settings were written to the file at the start, so equal bytes show that storing a laser
  // left the parallel-port values as they were.
  EXPECT_EQ(StoredBytes(), DacFileBytes(settings)) << "dac.dat unchanged";
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DacDialogTest, AScanThatFindsNothingSaysWhereToLook) {
  auto dialog = Open();
  dialog->CmbOutput->setCurrentIndex(1);
  // No host is typed in, so the scan has no IDN unit to ask.
  Click(dialog->CmdScan);
  QStringList lines;
  for (int row = 0; row < dialog->LstLasers->count(); ++row) {
    const QListWidgetItem* item = dialog->LstLasers->item(row);
    // A line without stored text names no laser, and one that cannot be selected cannot be taken
    // for a choice.
    EXPECT_TRUE(item->data(Qt::UserRole).toString().isEmpty()) << item->text().toStdString();
    EXPECT_FALSE(item->flags() & Qt::ItemIsSelectable);
    lines.append(item->text());
  }
  EXPECT_TRUE(lines.contains("Ether Dream: none heard"));
  // The machine running this may have no USB bus to list; then that is what the line says.
  EXPECT_EQ(lines.filter(QRegularExpression("^Helios: ")).size(), 1)
      << lines.join("\n").toStdString();
  EXPECT_TRUE(lines.last().startsWith("No laser answered")) << lines.last().toStdString();
}

using DacStartTest = MainFormFixture;

TEST_F(DacStartTest, AFreshFolderGetsAnEmptyDacFileAtStart) {
  ASSERT_FALSE(std::filesystem::exists(appDir / "dac.dat"));
  StartForm();
  ASSERT_TRUE(std::filesystem::exists(appDir / "dac.dat"));
  // The new file has no bytes at all, not fifteen zeros. It still stands for the default settings,
  // as the next line checks; the fifteen bytes come with the first OK.
  EXPECT_TRUE(ReadAllBytes(appDir / "dac.dat").empty());
  EXPECT_EQ(state.Dac, DacSettings{});
}

TEST_F(DacStartTest, ADacFileThatCannotBeReadIsPassedOverSilently) {
  // A folder under this name exists but cannot be read as a file, so loading fails without any
  // change of permissions.
  std::filesystem::create_directory(appDir / "dac.dat");
  WriteAllBytes(appDir / "general.dat", {15});
  // Closes a message box, should start-up show one; it ends with the test.
  int boxes = 0;
  // Started before StartForm because a modal box would keep StartForm from returning; the timer
  // then fires inside the box's own loop, counts it and closes it.
  QTimer closer;
  closer.setSingleShot(true);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      ++boxes;
      box->close();
    }
  });
  closer.start(0);
  StartForm();
  EXPECT_EQ(boxes, 0);
  EXPECT_EQ(state.Dac, DacSettings{});
  EXPECT_EQ(state.Preview.PreviewRate, 15);  // the later steps still ran
}

TEST_F(DacStartTest, TheStoredSettingsAreLoadedAtStartAndShownBySystemDac) {
  const DacSettings stored{888, Dac0832, 1.5f, 250, 0, 1, 1};
  WriteAllBytes(appDir / "dac.dat", DacFileBytes(stored));
  StartForm();
  EXPECT_EQ(state.Dac, stored);

  bool opened = false;
  // Queued before the menu action, which returns only when the modal dialog has closed. `opened`
  // shows afterwards that the checks in here ran.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<DAC*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    opened = true;
    EXPECT_EQ(dialog->Combo1->currentText(), "LPT1 H378");
    EXPECT_EQ(dialog->Combo2->currentText(), "DAC0832");
    EXPECT_EQ(dialog->LblDriverStatus->text(), "Loaded");  // the recording port is a real one
    ChooseEntry(dialog->Combo1, "LPT2 H278");
    Click(dialog->CmdOK);
  });
  form->mnuDAC->trigger();
  EXPECT_TRUE(opened);
  EXPECT_EQ(state.Dac.BaseAddress, 632);
  // Only the address differs from the stored file; type, speed factor, delay and flags were
  // carried through the dialog.
  EXPECT_EQ(ReadAllBytes(appDir / "dac.dat"), DacFileBytes({632, Dac0832, 1.5f, 250, 0, 1, 1}));
}

TEST_F(DacStartTest, TheStoredOutputIsLoadedAtStart) {
  // Kind 1 is IDN; the port and service differ from the defaults so that a value not read from the
  // file would show.
  WriteAllBytes(appDir / "output.dat", OutputFileBytes(1, 7300, 2, "10.1.2.3"));
  StartForm();
  EXPECT_EQ(state.Output, (OutputChoice{OutputKind::Idn, "10.1.2.3", 7300, 2}));
}

}  // namespace
}  // namespace vmb::test
