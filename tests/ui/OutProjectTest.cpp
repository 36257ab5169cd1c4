#include "output/ui/OutProject.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "base/EndSignals.h"
#include "base/ui/SignalNotifier.h"
#include "output/OutputEngine.h"
#include "output/PortAccess.h"
#include "output/Registers.h"
#include "output/ui/DAC.h"
#include "show/ProjectFile.h"
#include "show/track/MusicTrack.h"
#include "support/IdnReceiver.h"
#include "support/IldaBuilder.h"
#include "support/OutputFakes.h"
#include "support/RecordingPort.h"
#include "tests/ui/EachPass.h"
#include "tests/ui/MainFormFixture.h"

namespace vmb::test {
namespace {

using Write = RecordingPort::Write;
using Writes = std::vector<Write>;

constexpr std::uint16_t kBase = 888;
constexpr std::uint16_t kControl = kBase + 2, kEpp = kBase + 4;
// A speed factor as a calibration stores it: output plays only with one.
constexpr float kCalibrated = 0.25f;

void Click(QAbstractButton* button) {
  QTest::mouseClick(button, Qt::LeftButton);
}

// `count` corners of a square around (x, 0), the first reached with the beam dark.
std::vector<TestPoint> Outline(std::int16_t x, int count, std::uint8_t color) {
  constexpr std::int16_t d = 8000;
  const std::vector<TestPoint> corners = {{std::int16_t(x - d), -d, kBlankingBit, color},
                                          {std::int16_t(x + d), -d, 0, color},
                                          {std::int16_t(x + d), d, 0, color},
                                          {std::int16_t(x - d), d, 0, color},
                                          {std::int16_t(x - d), -d, 0, color}};
  return {corners.begin(), corners.begin() + count};
}

Writes Tail(const Writes& writes, std::size_t count) {
  return Writes(writes.end() - std::ptrdiff_t(count), writes.end());
}

class OutProjectTest : public MainFormFixture {
 protected:
  // Two items: a.ild's three 3D frames of 5 points each twice, b.ild's two 2D frames of 4.
  void StartWithShow(std::int16_t dacType, std::int16_t base = kBase) {
    StartForm();
    state.Dac.BaseAddress = base;
    state.Dac.DacType = dacType;
    state.Dac.SpeedFactor = kCalibrated;
    state.Ttl.TtlTable[1] = kTtlRed;
    state.Ttl.TtlTable[2] = kTtlGreen | kTtlBlue;
    const auto left = Outline(-16000, 5, 1), right = Outline(16000, 4, 2);
    const std::string a =
        IldaBuilder().Frame(0, left).Frame(0, left).Frame(0, left).End().WriteTo(appDir / "a.ild");
    const std::string b =
        IldaBuilder().Frame(1, right).Frame(1, right).End().WriteTo(appDir / "b.ild");
    AddShowItem(state.Show, {10, 2, 1, 3, 1, 1, 0, a});
    AddShowItem(state.Show, {10, 1, 1, 2, 1, 1, 0, b});
    recording->writes.clear();
  }

  // What the engine of the stored DAC type sends for `show` when it runs by itself.
  Writes EngineAlone(const ShowState& show) {
    test::RecordedPortAccess recorded;
    RecordingPort*& alone = recorded.recording;
    PortAccess& access = recorded.port;
    access.InitializeWinIo();
    DacSettings dac = state.Dac;
    PointDrivers drivers(access, dac);
    OutputState output;
    QuietOutputView view;
    NullEventPump pump;
    OutputShow({show, dac, state.Ttl, access, drivers, output, view, pump});
    return alone->writes;
  }
  // The rest output of the stored DAC type with the stored delay: the end steps of an engine
  // that had nothing to play.
  Writes RestOutput() { return EngineAlone(ShowState{}); }

  std::size_t PwmPackets() const { return recording->WritesTo(kEpp).size() / 3; }

  // Plays the show with Loop output ticked; once 1,000 bytes are out, `close` closes the window
  // from within the engine's loop, and `stopped` looks at it once output has ended. The number
  // of writes made before the close; nothing when the window did not open.
  std::optional<std::size_t> CloseDuringLoopedOutput(
      const std::function<void(OutProject&)>& close,
      const std::function<void(OutProject&)>& stopped = [](OutProject&) {}) {
    std::size_t mark = 0;
    const bool opened = WithOutputWindow([&](OutProject& w) {
      Click(w.ChkLoop);
      EachPass pass([&] {
        if (recording->writes.size() < 1000) return false;
        mark = recording->writes.size();
        close(w);
        return true;
      });
      Click(w.CmdPlayStop);
      stopped(w);
    });
    if (!opened) return std::nullopt;
    return mark;
  }

  // The output ends as the engine's end steps leave it: with the rest output, or for the PWM
  // controller with its last block filled up.
  void ExpectTheEndStepsLast(std::int16_t type) {
    const Writes& writes = recording->writes;
    if (type == LaserControllerPwm) {
      EXPECT_EQ(PwmPackets() % 150, 0u);
      EXPECT_EQ(writes.back(), (Write{kEpp, kPwmFiller}));
    } else {
      const Writes rest = RestOutput();
      EXPECT_EQ(Tail(writes, rest.size()), rest);
    }
  }

  QString MainLabel(const char* name) { return Find<QLabel>(name)->text(); }
};

TEST_F(OutProjectTest, OpensWithTheTextsOfTheStoredSettings) {
  struct Case {
    std::int16_t type, base;
    QString device, port;
    bool pwm;
  };
  for (const Case& c : {Case{NormDac08, 888, "Norm DAC 08", "LPT1 H378", false},
                        Case{Dac0832, 632, "DAC0832", "LPT2 H278", false},
                        Case{LaserControllerPwm, 888, "Laser Controller PWM", "LPT1 H378", true},
                        Case{-1, 0x3BC, "None (DAC type -1)", "H3BC", false}}) {
    SCOPED_TRACE(c.device.toStdString());
    form.reset();
    state.Show = ShowState{};
    StartWithShow(c.type, c.base);
    form->show();
    ASSERT_TRUE(WithOutputWindow([&](OutProject& w) {
      EXPECT_EQ(w.windowTitle(), "Project output");
      EXPECT_TRUE(w.isModal());
      EXPECT_FALSE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
      EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
      EXPECT_LE((w.geometry().center() - form->geometry().center()).manhattanLength(), 2);
      EXPECT_EQ(w.Label1->text(), "Device:");
      EXPECT_EQ(w.Label2->text(), "Port:");
      EXPECT_EQ(w.LblDevice->text(), c.device);
      EXPECT_EQ(w.LblPort->text(), c.port);
      EXPECT_EQ(w.ChkLoop->text(), "Loop output");
      EXPECT_FALSE(w.ChkLoop->isChecked());
      EXPECT_EQ(w.Slider1->minimum(), 1);
      EXPECT_EQ(w.Slider1->maximum(), 10);
      EXPECT_EQ(w.Slider1->value(), 5);
      EXPECT_TRUE(w.Slider1->isVisible());
      EXPECT_EQ(w.Slider1->isEnabled(), c.pwm);
      EXPECT_EQ(w.Label4->isVisible(), c.pwm);
      EXPECT_EQ(w.LblScanrate->isVisible(), c.pwm);
      EXPECT_EQ(w.Label4->text(), "Scanrate:");
      EXPECT_EQ(w.LblScanrate->text(), "8928");
      EXPECT_EQ(w.output().ScanRate, 5);  // set at opening for every DAC type
      EXPECT_EQ(w.LblFileNumber->text(), "");
      EXPECT_EQ(w.CmdClose->text(), "Close");
      EXPECT_EQ(w.CmdPlayStop->text(), "PLAY");
      EXPECT_FALSE(w.OutputRunning);
    }));
    form->hide();
  }
}

TEST_F(OutProjectTest, IsBuiltAfreshEachTimeAndNotAtAllForAnEmptyShow) {
  StartWithShow(LaserControllerPwm);
  ASSERT_TRUE(WithOutputWindow([](OutProject& w) {
    Click(w.ChkLoop);
    w.Slider1->setValue(9);
  }));
  ASSERT_TRUE(WithOutputWindow([](OutProject& w) {
    EXPECT_FALSE(w.ChkLoop->isChecked());
    EXPECT_EQ(w.Slider1->value(), 5);
    EXPECT_EQ(w.LblScanrate->text(), "8928");
  }));
  state.Show = ShowState{};
  EXPECT_FALSE(WithOutputWindow([](OutProject&) {}));
  EXPECT_TRUE(recording->writes.empty());
}

TEST_F(OutProjectTest, TheScanRateLabelFollowsTheSlider) {
  StartWithShow(LaserControllerPwm);
  ASSERT_TRUE(WithOutputWindow([](OutProject& w) {
    const char* table[] = {"20833", "15625", "12500", "10416", "8928",
                           "7812",  "6944",  "6250",  "5681",  "5208"};
    w.Slider1->setFocus();
    QTest::keyClick(w.Slider1, Qt::Key_Home);
    for (int value = 1; value <= 10; ++value) {
      SCOPED_TRACE(value);
      EXPECT_EQ(w.Slider1->value(), value);
      EXPECT_EQ(w.LblScanrate->text(), table[value - 1]);
      EXPECT_EQ(w.output().ScanRate, value);
      QTest::keyClick(w.Slider1, Qt::Key_Right);
    }
  }));
}

TEST_F(OutProjectTest, PlayRunsTheEngineOfTheStoredDacTypeOnce) {
  for (const std::int16_t type : {NormDac08, Dac0832, LaserControllerPwm}) {
    SCOPED_TRACE(type);
    form.reset();
    state.Show = ShowState{};
    StartWithShow(type);
    bool sawRunning = false;
    ASSERT_TRUE(WithOutputWindow([&](OutProject& w) {
      EachPass pass([&] {
        sawRunning = w.OutputRunning && w.CmdPlayStop->text() == "STOP";
        return sawRunning;
      });
      Click(w.CmdPlayStop);
      EXPECT_TRUE(sawRunning);
      EXPECT_FALSE(w.OutputRunning);
      EXPECT_EQ(w.CmdPlayStop->text(), "PLAY");
      EXPECT_EQ(w.LblFileNumber->text(), " 2/ 2");
      EXPECT_EQ(w.output().OutputStop, 0);
      EXPECT_EQ(w.LstNotes->count(), 0);
      // Each tells the rate reached beside the rate asked: the boards that wait by counts
      // their item's, the PWM controller the packets a second of its scan rate (5: 8,928).
      const int asked = type == LaserControllerPwm ? 8928 : 10000;
      EXPECT_TRUE(
          w.LblRate->text().startsWith("Point rate: ") &&
          w.LblRate->text().endsWith(" a second reached, " + QLocale().toString(asked) + " asked"))
          << w.LblRate->text().toStdString();
    }));
    EXPECT_EQ(recording->writes, EngineAlone(state.Show));
    EXPECT_EQ(MainLabel("LblFrames"), "Frame 2/ 2");
    EXPECT_EQ(MainLabel("LblPoints"), "Points 4");
  }
}

TEST_F(OutProjectTest, PlayWithADacTypeWithoutEngineSendsNothingAndSaysWhy) {
  StartWithShow(-1);
  ASSERT_TRUE(WithOutputWindow([](OutProject& w) {
    for (int click = 1; click <= 2; ++click) {
      Click(w.CmdPlayStop);
      EXPECT_EQ(w.CmdPlayStop->text(), "PLAY");
      EXPECT_FALSE(w.OutputRunning);
      ASSERT_EQ(w.LstNotes->count(), click);
      EXPECT_EQ(w.LstNotes->item(click - 1)->text(),
                "Nothing plays: no DAC type is chosen (DAC type -1). Choose one in System, DAC.");
    }
  }));
  EXPECT_TRUE(recording->writes.empty());
}

TEST_F(OutProjectTest, AnItemThatCannotBePlayedIsNotedAndTheNextOnePlays) {
  StartWithShow(Dac0832);
  std::filesystem::remove(appDir / "a.ild");
  ASSERT_TRUE(WithOutputWindow([](OutProject& w) {
    Click(w.CmdPlayStop);
    ASSERT_EQ(w.LstNotes->count(), 1);
    EXPECT_TRUE(w.LstNotes->item(0)->text().startsWith("Item 1 "));
    EXPECT_TRUE(w.LstNotes->item(0)->text().contains("a.ild"));
  }));
  ShowState second;
  AddShowItem(second, {10, 1, 1, 2, 1, 1, 0, (appDir / "b.ild").string()});
  EXPECT_EQ(recording->writes, EngineAlone(second));
}

// A lit point held still for longer than 5 ms is noted in the window once, and played.
TEST_F(OutProjectTest, ALitPointHeldStillTooLongIsNotedAndPlayed) {
  StartWithShow(NormDac08);
  const std::string still = IldaBuilder().Frame(1, {{0, 0, 0, 1}}).End().WriteTo(appDir / "s.ild");
  AddShowItem(state.Show, {10, 60, 1, 1, 1, 1, 0, still});  // 6 ms at 10,000 points a second
  ASSERT_TRUE(WithOutputWindow([](OutProject& w) {
    Click(w.CmdPlayStop);
    ASSERT_EQ(w.LstNotes->count(), 1);
    EXPECT_EQ(w.LstNotes->item(0)->text(),
              "Item 3, frame 1 holds a lit point still for 6.00 ms, longer than 5 ms: a risk for "
              "the eyes of the audience and for the projector.");
  }));
  EXPECT_EQ(recording->writes, EngineAlone(state.Show));
}

TEST_F(OutProjectTest, StopEndsALoopingOutputWithTheRestOutput) {
  for (const std::int16_t type : {NormDac08, Dac0832}) {
    SCOPED_TRACE(type);
    form.reset();
    state.Show = ShowState{};
    StartWithShow(type);
    ASSERT_TRUE(WithOutputWindow([&](OutProject& w) {
      Click(w.ChkLoop);
      EachPass pass([&] {
        if (recording->writes.size() < 1000) return false;
        Click(w.CmdPlayStop);
        EXPECT_EQ(w.output().OutputStop, -1);
        EXPECT_TRUE(w.OutputRunning);  // the engine sees the stop at its next check
        return true;
      });
      Click(w.CmdPlayStop);
      EXPECT_TRUE(pass.Done());
      EXPECT_EQ(w.CmdPlayStop->text(), "PLAY");
      EXPECT_FALSE(w.OutputRunning);
      EXPECT_EQ(w.output().OutputStop, 0);
    }));
    const Writes rest = RestOutput();
    ASSERT_FALSE(rest.empty());
    EXPECT_EQ(Tail(recording->writes, rest.size()), rest);
  }
}

// Close asks the engine to stop and writes 8 and 5 to the control register at once; the
// engine's rest output follows them.
TEST_F(OutProjectTest, CloseDuringOutputWritesEightAndFiveBeforeTheRestOutput) {
  for (const std::int16_t type : {NormDac08, Dac0832, LaserControllerPwm}) {
    SCOPED_TRACE(type);
    form.reset();
    state.Show = ShowState{};
    StartWithShow(type);
    const std::optional<std::size_t> closedAt = CloseDuringLoopedOutput(
        [](OutProject& w) {
          Click(w.CmdClose);
          EXPECT_FALSE(w.isVisible());  // hidden at once, while the engine still runs
          EXPECT_TRUE(w.OutputRunning);
        },
        [](OutProject& w) { EXPECT_FALSE(w.OutputRunning); });
    ASSERT_TRUE(closedAt);
    const std::size_t mark = *closedAt;
    const Writes& writes = recording->writes;
    ASSERT_GT(writes.size(), mark + 2);
    EXPECT_EQ(writes[mark], (Write{kControl, kControlParked}));
    EXPECT_EQ(writes[mark + 1], (Write{kControl, kControlPwmRest}));
    if (type == LaserControllerPwm) {
      for (std::size_t k = mark + 2; k < writes.size(); ++k) EXPECT_EQ(writes[k].address, kEpp);
    }
    ExpectTheEndStepsLast(type);
  }
}

TEST_F(OutProjectTest, CloseWhileIdleWritesEightThenFive) {
  StartWithShow(NormDac08, 632);
  ASSERT_TRUE(WithOutputWindow([](OutProject& w) { Click(w.CmdClose); }));
  EXPECT_EQ(recording->writes, (Writes{{634, kControlParked}, {634, kControlPwmRest}}));
}

// The close box stops the output too, without a write of its own; the rest output still goes
// out.
TEST_F(OutProjectTest, TheCloseBoxDuringOutputWritesNothingOfItsOwn) {
  for (const std::int16_t type : {Dac0832, LaserControllerPwm}) {
    SCOPED_TRACE(type);
    form.reset();
    state.Show = ShowState{};
    StartWithShow(type);
    const std::optional<std::size_t> closedAt = CloseDuringLoopedOutput([](OutProject& w) {
      w.close();
      EXPECT_FALSE(w.isVisible());
    });
    ASSERT_TRUE(closedAt);
    const std::size_t mark = *closedAt;
    const Writes& writes = recording->writes;
    ASSERT_GT(writes.size(), mark);
    for (std::size_t k = mark; k < writes.size(); ++k)
      EXPECT_FALSE(writes[k].address == kControl && writes[k].value == kControlPwmRest);
    if (type == LaserControllerPwm) {
      EXPECT_TRUE(recording->WritesTo(kControl).empty());
    }
    ExpectTheEndStepsLast(type);
  }
}

TEST_F(OutProjectTest, TheSliderWhilePwmOutputRunsSetsTheNextScanRatePacket) {
  StartWithShow(LaserControllerPwm);
  std::size_t packetsAtMove = 0;
  ASSERT_TRUE(WithOutputWindow([&](OutProject& w) {
    Click(w.ChkLoop);
    EachPass pass([&] {
      const std::size_t packets = PwmPackets();
      if (packetsAtMove == 0 && packets >= 200) {
        packetsAtMove = packets;
        w.Slider1->setFocus();
        for (int step = 0; step < 3; ++step) QTest::keyClick(w.Slider1, Qt::Key_Right);
        EXPECT_EQ(w.LblScanrate->text(), "6250");  // at once
        EXPECT_EQ(w.output().ScanRate, 8);
      }
      if (packetsAtMove == 0 || packets < packetsAtMove + 400) return false;
      Click(w.CmdPlayStop);
      return true;
    });
    Click(w.CmdPlayStop);
  }));
  ASSERT_GT(packetsAtMove, 0u);
  const std::vector<std::uint8_t> bytes = recording->WritesTo(kEpp);
  const auto packetAt = [&](std::size_t k) {  // the k-th packet, from 1
    return std::vector<std::uint8_t>(bytes.begin() + std::ptrdiff_t(3 * (k - 1)),
                                     bytes.begin() + std::ptrdiff_t(3 * k));
  };
  // After the move the fillers are the only packets 5, 5, 5.
  std::size_t sent = bytes.size() / 3;
  while (sent > packetsAtMove && packetAt(sent) == std::vector<std::uint8_t>(3, kPwmFiller)) --sent;
  ASSERT_GE(sent, packetsAtMove + 300);
  for (std::size_t k = 150; k <= sent; k += 150) {
    SCOPED_TRACE(k);
    const std::uint8_t rate = k <= packetsAtMove ? 5 : 8;
    EXPECT_EQ(packetAt(k), std::vector<std::uint8_t>(3, rate));
  }
}

// "Loop output" is looked at after each pass: ticked during the last item another pass
// follows, cleared during that pass output ends after it.
TEST_F(OutProjectTest, LoopOutputDecidesAfterEachPass) {
  StartWithShow(Dac0832);
  Writes once;
  ASSERT_TRUE(WithOutputWindow([&](OutProject& w) {
    Click(w.CmdPlayStop);
    once = recording->writes;
    recording->writes.clear();
    bool ticked = false;
    EachPass pass([&] {
      const QString item = w.LblFileNumber->text();
      if (!ticked && item == " 2/ 2") {
        Click(w.ChkLoop);
        ticked = true;
      } else if (ticked && item == " 1/ 2") {
        Click(w.ChkLoop);
        return true;
      }
      return false;
    });
    Click(w.CmdPlayStop);
    EXPECT_TRUE(pass.Done());
  }));
  const std::size_t restSize = RestOutput().size();
  ASSERT_GT(once.size(), restSize);
  Writes twice(once.begin(), once.end() - std::ptrdiff_t(restSize));
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(recording->writes, twice);
}

// Closing the main window during output ends it as the close box does; the shut-down follows
// the rest output.
TEST_F(OutProjectTest, ClosingTheMainWindowDuringOutputEndsItBeforeTheShutDown) {
  StartWithShow(Dac0832);
  bool closed = false;
  ASSERT_TRUE(WithOutputWindow([&](OutProject& w) {
    Click(w.ChkLoop);
    EachPass pass([&] {
      if (recording->writes.size() < 1000) return false;
      // The show was never saved: the question whether to save it is answered Discard.
      QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
          box->button(QMessageBox::Discard)->click();
      });
      closed = form->close();
      EXPECT_FALSE(w.isVisible());
      EXPECT_TRUE(w.OutputRunning);
      EXPECT_TRUE(port.SetPortVal(kBase, 0, 1));  // port access lasts while the engine runs
      recording->writes.pop_back();
      return true;
    });
    Click(w.CmdPlayStop);
    EXPECT_FALSE(w.OutputRunning);
  }));
  ASSERT_TRUE(closed);
  EXPECT_TRUE(state.WindowClosed);
  const Writes rest = RestOutput();
  const Writes& writes = recording->writes;
  ASSERT_GT(writes.size(), rest.size() + 1);
  EXPECT_EQ(writes.back(), (Write{kControl, kControlParked}));
  EXPECT_EQ(Writes(writes.end() - std::ptrdiff_t(rest.size() + 1), writes.end() - 1), rest);
  EXPECT_FALSE(port.SetPortVal(kBase, 0, 1));  // released
}

// The program's handling of the signals that end it, as it runs it: the first closes the main
// window as its close box does.
class TakenSignals {
 public:
  TakenSignals(AppState& state, MainForm& form)
      : notifier_(stop_, [&form] { form.EndOnSignal(); }) {
    InstallFileSignalHandling();
    state.SignalStop = &stop_.flag();
  }
  int signal() const { return stop_.signal(); }

 private:
  SignalStop stop_;
  SignalNotifier notifier_;
};

// A signal during output stops it after the current frame, as the close box does, without the
// question about the changed show; the rest output follows and then the shut-down.
TEST_F(OutProjectTest, ASignalDuringOutputEndsItAfterTheFrameThenTheShutDownRuns) {
  for (const std::int16_t type : {Dac0832, LaserControllerPwm}) {
    SCOPED_TRACE(type);
    form.reset();
    state = AppState{};
    state.AppDir = appDir.path();
    StartWithShow(type);
    state.Show.Changed = true;
    const TakenSignals taken(state, *form);
    const std::optional<std::size_t> raisedAt =
        CloseDuringLoopedOutput([](OutProject&) { ::raise(SIGTERM); },
                                [](OutProject& w) { EXPECT_FALSE(w.OutputRunning); });
    ASSERT_TRUE(raisedAt);
    EXPECT_EQ(taken.signal(), SIGTERM);
    EXPECT_TRUE(state.WindowClosed);
    EXPECT_FALSE(form->isVisible());
    Writes& writes = recording->writes;
    ASSERT_EQ(writes.back(), (Write{kControl, kControlParked}));
    writes.pop_back();
    ExpectTheEndStepsLast(type);
    // The signal came while a frame's header was read: that frame at most, 5 points twice of 6
    // writes each, went out before the rest output.
    if (type == Dac0832) {
      EXPECT_LE(writes.size() - RestOutput().size(), *raisedAt + 60);
    }
    EXPECT_FALSE(port.SetPortVal(kBase, 0, 1));  // released
  }
}

// A signal while nothing runs closes the window at once, without the question about the
// changed show, and shuts down.
TEST_F(OutProjectTest, ASignalWhileIdleClosesTheWindowWithoutAskingAndShutsDown) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    form.reset();
    state = AppState{};
    state.AppDir = appDir.path();
    StartWithShow(NormDac08);
    state.Show.Changed = true;
    state.Show.Track = MusicTrack{(appDir / "music.wav").string(), 250};
    form->show();
    const TakenSignals taken(state, *form);
    QStringList asked;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&asked] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        asked.append(box->text());
        box->button(QMessageBox::No)->click();
      }
    });
    closer.start(10);
    ::raise(signal);
    EXPECT_TRUE(QTest::qWaitFor([this] { return state.WindowClosed; }));
    EXPECT_EQ(taken.signal(), signal);
    EXPECT_TRUE(asked.empty()) << asked.join("; ").toStdString();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(recording->writes, (Writes{{kControl, kControlParked}}));
    EXPECT_FALSE(port.SetPortVal(kBase, 0, 1));  // released
    // The changed show nobody could be asked about is kept in the settings folder.
    const ProjectContents kept = ReadProjectFile((appDir / MainForm::kSignalKeptShowName).string());
    ASSERT_TRUE(kept.ok());
    EXPECT_EQ(kept.count, state.Show.ShowCount);
    // ... and its music track beside it.
    const TrackReading track = ReadTrackFile((appDir / MainForm::kSignalKeptShowName).string());
    EXPECT_EQ(track.track, (MusicTrack{"music.wav", 250})) << track.note;
    std::filesystem::remove(appDir / MainForm::kSignalKeptShowName);
  }
}

// PLAY does not start with a speed factor that output cannot pace by, and says why.
TEST_F(OutProjectTest, PlayRefusesASpeedFactorThatCannotPaceTheOutput) {
  StartWithShow(NormDac08);
  state.Dac.SpeedFactor = std::numeric_limits<float>::infinity();
  QString told;
  ASSERT_TRUE(WithOutputWindow([&](OutProject& w) {
    QTimer::singleShot(0, [&told] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        told = box->text();
        box->accept();
      }
    });
    Click(w.CmdPlayStop);
    EXPECT_FALSE(w.OutputRunning);
    EXPECT_EQ(w.CmdPlayStop->text(), "PLAY");
  }));
  EXPECT_TRUE(told.startsWith("The speed factor in dac.dat, inf, is not a finite number"))
      << told.toStdString();
  EXPECT_TRUE(recording->writes.empty());
}

// The laser view grows with the window, goes full screen on F11 or a double-click, where it
// fills the screen's height, and comes back on Esc; closing the window brings it back too.
TEST_F(OutProjectTest, TheLaserViewGrowsAndGoesFullScreenUntilEsc) {
  StartWithShow(Dac0832);
  ASSERT_TRUE(WithOutputWindow([](OutProject& w) {
    QApplication::processEvents();
    EXPECT_EQ(w.PicLaser->image().size(), QSize(LaserView::kPixels, LaserView::kPixels));
    w.resize(w.width() + 200, w.height() + 150);
    QApplication::processEvents();
    EXPECT_GT(w.PicLaser->image().width(), LaserView::kPixels);
    EXPECT_EQ(w.PicLaser->image().width(), std::min(w.PicLaser->width(), w.PicLaser->height()));

    QTest::keyClick(&w, Qt::Key_F11);
    QApplication::processEvents();
    ASSERT_TRUE(w.LaserFullScreen());
    QWidget* screenWindow = w.PicLaser->window();
    EXPECT_NE(screenWindow, &w);
    EXPECT_TRUE(screenWindow->isFullScreen());
    const QRect screen = screenWindow->screen()->geometry();
    EXPECT_EQ(w.PicLaser->image().width(), std::min(screen.width(), screen.height()));

    QTest::keyClick(screenWindow, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(w.LaserFullScreen());
    EXPECT_EQ(w.PicLaser->window(), &w);
    EXPECT_TRUE(w.PicLaser->isVisible());
    EXPECT_TRUE(w.isVisible());  // Esc left the full screen, not the output window

    QTest::mouseDClick(w.PicLaser, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(w.LaserFullScreen());
    Click(w.CmdClose);
    EXPECT_FALSE(w.LaserFullScreen());
    EXPECT_EQ(w.PicLaser->window(), &w);
  }));
}

// Before a calibration PLAY does not start the boards that wait by counts, which would drive the
// scanners as fast as the port goes: it says why and offers the DAC settings, where Calibrate
// is. The PWM controller paces itself and plays.
TEST_F(OutProjectTest, PlayRefusesBeforeTheScanSpeedIsCalibratedAndOffersTheDacSettings) {
  for (const bool open : {false, true}) {
    SCOPED_TRACE(open);
    form.reset();
    state.Show = ShowState{};
    StartWithShow(Dac0832);
    state.Dac.SpeedFactor = 0;
    QString told;
    bool settingsOpened = false;
    ASSERT_TRUE(WithOutputWindow([&](OutProject& w) {
      QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        told = box->text();
        QTimer::singleShot(0, [&] {
          if (auto* dac = qobject_cast<DAC*>(QApplication::activeModalWidget())) {
            settingsOpened = true;
            Click(dac->CmdCancel);
          }
        });
        box->button(open ? QMessageBox::Yes : QMessageBox::No)->click();
      });
      Click(w.CmdPlayStop);
      EXPECT_FALSE(w.OutputRunning);
      EXPECT_EQ(w.CmdPlayStop->text(), "PLAY");
    }));
    EXPECT_TRUE(
        told.startsWith("The scan speed is not calibrated: the speed factor in dac.dat "
                        "is 0"))
        << told.toStdString();
    EXPECT_TRUE(told.contains("press Calibrate in System, DAC")) << told.toStdString();
    EXPECT_EQ(settingsOpened, open);
    EXPECT_TRUE(recording->writes.empty());
  }
  form.reset();
  state.Show = ShowState{};
  StartWithShow(LaserControllerPwm);
  state.Dac.SpeedFactor = 0;
  ASSERT_TRUE(WithOutputWindow([](OutProject& w) { Click(w.CmdPlayStop); }));
  EXPECT_FALSE(recording->WritesTo(kEpp).empty());
}

// The DAC settings opened from the output window's refusal close, with the output window, when
// the main window closes meanwhile; the shut-down then runs once, after both.
TEST_F(OutProjectTest, ClosingTheMainWindowFromTheOfferedDacSettingsClosesBothThenShutsDown) {
  StartWithShow(NormDac08);
  state.Dac.SpeedFactor = 0;
  bool closed = false, outputWindowLeftOpen = true;
  ASSERT_TRUE(WithOutputWindow([&](OutProject& w) {
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      QTimer::singleShot(0, [&] {
        if (qobject_cast<DAC*>(QApplication::activeModalWidget()) == nullptr) return;
        // The show was never saved: the question whether to save it is answered Discard.
        QTimer::singleShot(0, [] {
          if (auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            question->button(QMessageBox::Discard)->click();
        });
        closed = form->close();
      });
      box->button(QMessageBox::Yes)->click();
    });
    Click(w.CmdPlayStop);
    outputWindowLeftOpen = w.isVisible();
  }));
  ASSERT_TRUE(closed);
  EXPECT_FALSE(outputWindowLeftOpen);
  EXPECT_EQ(recording->writes, (Writes{{kControl, kControlParked}}));
  EXPECT_FALSE(port.SetPortVal(kBase, 0, 1));  // released
}

// Where no real port serves the base address the virtual DAC takes the output, and the laser
// view draws every point it decoded in the lasers' colours.
TEST_F(OutProjectTest, TheLaserViewDrawsWhatTheVirtualDacDecoded) {
  StartWithShow(Dac0832);
  recording->onlyBase = 632;  // the real port is LPT2; output to LPT1 goes to the virtual DAC
  ASSERT_TRUE(WithOutputWindow([](OutProject& w) {
    EXPECT_TRUE(w.PicLaser->Showing());
    EXPECT_TRUE(w.LblLaserView->text().contains("virtual DAC"));
    Click(w.CmdPlayStop);
    // a.ild: 3 frames x 5 points x 2, b.ild: 2 frames x 4 points, and the rest point.
    EXPECT_EQ(w.PicLaser->PointsTaken(), std::size_t(30 + 8 + 1));
    const QImage& image = w.PicLaser->image();
    // Red and cyan light add up to colours whose green and blue are equal, where they cross.
    int red = 0, cyan = 0, neither = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QRgb c = image.pixel(x, y);
        if (qGreen(c) != qBlue(c)) ++neither;
        if (qRed(c) > 0 && qGreen(c) == 0) ++red;
        if (qRed(c) == 0 && qGreen(c) > 0) ++cyan;
      }
    EXPECT_GT(red, 0);   // colour 1 of a.ild
    EXPECT_GT(cyan, 0);  // colour 2 of b.ild
    EXPECT_EQ(neither, 0);
  }));
  EXPECT_TRUE(recording->writes.empty());
}

TEST_F(OutProjectTest, TheLaserViewStaysDarkWhileARealPortTakesTheOutput) {
  StartWithShow(Dac0832);
  ASSERT_TRUE(WithOutputWindow([](OutProject& w) {
    Click(w.CmdPlayStop);
    EXPECT_FALSE(w.PicLaser->Showing());
    EXPECT_TRUE(w.LblLaserView->text().contains("parallel port"));
    EXPECT_EQ(w.PicLaser->PointsTaken(), 0u);
    const QImage& image = w.PicLaser->image();
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) ASSERT_EQ(image.pixel(x, y) & 0xFFFFFF, 0u);
  }));
  EXPECT_FALSE(recording->writes.empty());
}

}  // namespace
TEST_F(OutProjectTest, PlayPlaysTheShowToAnIdnLaserAndNamesIt) {
  const IdnTestReceiver receiver;
  StartWithShow(LaserControllerPwm);
  state.Output = {OutputKind::Idn, "127.0.0.1", receiver.Port(), 0};
  const std::string dac = "idn:127.0.0.1:" + std::to_string(receiver.Port());
  ASSERT_TRUE(WithOutputWindow([&](OutProject& w) {
    EXPECT_EQ(w.LblDevice->text(), "Network laser (IDN)");
    EXPECT_EQ(w.LblPort->text().toStdString(), dac);
    EXPECT_FALSE(w.Slider1->isEnabled()) << "the scan rate is the PWM controller's";
    EXPECT_FALSE(w.LblScanrate->isVisibleTo(&w));
    Click(w.CmdPlayStop);
    EXPECT_EQ(w.LblDevice->text().toStdString(),
              "IDN 127.0.0.1:" + std::to_string(receiver.Port()) + "/1 (Test laser)");
    EXPECT_EQ(w.CmdPlayStop->text(), "PLAY");
    EXPECT_FALSE(w.OutputRunning);
    EXPECT_EQ(w.LstNotes->count(), 0);
    EXPECT_GT(w.PicLaser->PointsTaken(), 0u) << "the view draws what the laser was sent";
  }));
  ASSERT_TRUE(
      receiver.WaitUntil([](const IdnFrameAssembler& a) { return a.closeCommands > 0; }, 2.0));
  const IdnFrameAssembler seen = receiver.Assembled();
  EXPECT_TRUE(seen.faults.empty()) << seen.faults.front();
  // a.ild's three frames, b.ild's two, then the dark frame at the centre.
  ASSERT_EQ(seen.frames.size(), 6u);
  ASSERT_EQ(seen.frames[0].samples.size(), 5u);
  EXPECT_EQ(seen.frames[0].samples[0], (idn::Sample{-24000, -8000, 0, 0, 0, 0}));
  EXPECT_EQ(seen.frames[0].samples[1].x, -8000);
  EXPECT_EQ(seen.frames[0].samples[1].intensity, 255);
  EXPECT_EQ(seen.frames[3].samples.size(), 4u);
  for (const idn::Sample& p : seen.frames.back().samples)
    EXPECT_EQ(p, (idn::Sample{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(seen.order.back(), 'x') << "the channel is closed last";
  EXPECT_TRUE(recording->writes.empty()) << "nothing goes to the parallel port";
}

TEST_F(OutProjectTest, AnUnreachableLaserIsNotedAndPlayReturnsToIdle) {
  StartWithShow(NormDac08);
  std::uint16_t gone = 0;
  {
    const IdnTestReceiver receiver;
    gone = receiver.Port();
  }
  // Without a service the unit is asked for its lasers; with one the stream finds no one there.
  for (const std::uint8_t service : {std::uint8_t(0), std::uint8_t(1)}) {
    SCOPED_TRACE(int(service));
    state.Output = {OutputKind::Idn, "127.0.0.1", gone, service};
    ASSERT_TRUE(WithOutputWindow([&](OutProject& w) {
      for (int attempt = 1; attempt <= 2; ++attempt) {
        Click(w.CmdPlayStop);
        EXPECT_EQ(w.CmdPlayStop->text(), "PLAY");
        EXPECT_FALSE(w.OutputRunning);
        ASSERT_GE(w.LstNotes->count(), attempt);
        EXPECT_NE(w.LstNotes->item(w.LstNotes->count() - 1)->text().indexOf("127.0.0.1"), -1)
            << w.LstNotes->item(w.LstNotes->count() - 1)->text().toStdString();
      }
    }));
  }
  EXPECT_TRUE(recording->writes.empty());
}

TEST_F(OutProjectTest, CloseOrTheMainWindowClosingDuringLaserOutputEndsItAsAStopDoes) {
  for (const bool mainWindow : {false, true}) {
    SCOPED_TRACE(mainWindow ? "the main window closes" : "Close");
    const IdnTestReceiver receiver;
    StartWithShow(NormDac08);
    state.Output = {OutputKind::Idn, "127.0.0.1", receiver.Port(),
                    IdnTestReceiver::kLaserServiceId};
    ASSERT_TRUE(WithOutputWindow([&](OutProject& w) {
      Click(w.ChkLoop);
      // Once a few frames are out, the window is closed from within the output's wait.
      QTimer closer;
      QObject::connect(&closer, &QTimer::timeout, [&] {
        if (receiver.Assembled().frames.size() < 8) return;
        closer.stop();
        if (!mainWindow) {
          Click(w.CmdClose);
          return;
        }
        // The show was never saved: the question whether to save it is answered Discard.
        QTimer::singleShot(0, [] {
          if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Discard)->click();
        });
        EXPECT_TRUE(form->close());
      });
      closer.start(5);
      Click(w.CmdPlayStop);
      EXPECT_FALSE(w.isVisible());
      EXPECT_FALSE(w.OutputRunning);
    }));
    ASSERT_TRUE(
        receiver.WaitUntil([](const IdnFrameAssembler& a) { return a.closeCommands > 0; }, 2.0));
    const IdnFrameAssembler seen = receiver.Assembled();
    ASSERT_GE(seen.frames.size(), 9u);
    for (const idn::Sample& p : seen.frames.back().samples)
      EXPECT_EQ(p, (idn::Sample{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(seen.closeCommands, 1);
    EXPECT_EQ(seen.order.back(), 'x');
    // Close writes to no parallel port; the program's shut-down parks it as ever.
    EXPECT_EQ(recording->writes.empty(), !mainWindow);
    EXPECT_EQ(state.WindowClosed, mainWindow);
  }
}

}  // namespace vmb::test
