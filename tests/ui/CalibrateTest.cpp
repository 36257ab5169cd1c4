#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "output/DacSettings.h"
#include "output/PortAccess.h"
#include "output/Registers.h"
#include "output/ui/DAC.h"
#include "support/IldaBuilder.h"
#include "support/RecordingPort.h"
#include "tests/ui/EachPass.h"
#include "tests/ui/MainFormFixture.h"

namespace vmb::test {
namespace {

constexpr std::uint16_t kBase = 888, kData = kBase, kControl = kBase + 2;
constexpr int kPatternPoints = 20;

void Click(QAbstractButton* button) {
  QTest::mouseClick(button, Qt::LeftButton);
}

struct ShownBox {
  QString title, text;
  QMessageBox::Icon icon;
};

// The DAC dialog opened from System, DAC over a small test pattern in the program's folder.
// Every message box that opens is noted and closed.
class CalibrateTest : public MainFormFixture {
 protected:
  void Start(DacSettings stored) {
    IldaBuilder().FrameOf(0, kPatternPoints).End().WriteTo(appDir / "calibrate.dat");
    StartForm();
    state.Dac = stored;
    recording->writes.clear();
  }

  // Opens the dialog and runs `act` on it; Cancel closes it afterwards if it is still open.
  void WithDialog(const std::function<void(DAC&)>& act) {
    bool opened = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<DAC*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      opened = true;
      act(*dialog);
      if (dialog->isVisible()) Click(dialog->CmdCancel);
    });
    form->mnuDAC->trigger();
    ASSERT_TRUE(opened);
  }

  // Notes and closes the message box that is open, if any; runs at every pass.
  EachPass boxes{[this] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shown.push_back({box->windowTitle(), box->text(), box->icon()});
      box->accept();
    }
    return false;
  }};

  // The points a Norm DAC 08 run sent: two data bytes each.
  std::size_t PointsSent() const { return recording->WritesTo(kData).size() / 2; }

  std::vector<ShownBox> shown;
};

const DacSettings kStored{888, NormDac08, 0.25f, 77, 0, 0, 0};

TEST_F(CalibrateTest, CalibratesWithTheStoredSettingsAndShowsTheResult) {
  Start(kStored);
  std::vector<QString> labels;
  bool disabledWhileRunning = true;
  WithDialog([&](DAC& dac) {
    dac.Combo2->setCurrentIndex(1);  // DAC0832 chosen, not stored
    ASSERT_EQ(dac.PendingDacType, Dac0832);
    EachPass pass([&] {
      if (!dac.Calibrating()) return false;
      disabledWhileRunning = disabledWhileRunning && !dac.CmdCalibrate->isEnabled();
      if (labels.empty() || labels.back() != dac.LblCalibration->text())
        labels.push_back(dac.LblCalibration->text());
      return false;
    });
    Click(dac.CmdCalibrate);
    EXPECT_TRUE(dac.CmdCalibrate->isEnabled());
    EXPECT_EQ(dac.LblCalibration->text(), " 100/100");
  });
  ASSERT_FALSE(labels.empty());
  EXPECT_EQ(labels.front(), " 1/100");
  EXPECT_TRUE(disabledWhileRunning);

  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Vortimundelbrasque");
  EXPECT_EQ(shown[0].icon, QMessageBox::NoIcon);
  const QString text = shown[0].text;
  ASSERT_TRUE(text.startsWith("speed= ")) << text.toStdString();
  const int rate = text.mid(7, text.indexOf(" delayfactor=") - 7).toInt();
  EXPECT_GT(rate, 0);
  // The dialog keeps what the calibration measured, not yet stored in dac.dat.
  EXPECT_EQ(state.Dac.SpeedFactor, float(rate / 30000.0));
  EXPECT_EQ(state.Dac.PointDelay, std::lround(state.Dac.SpeedFactor * 1000.0));
  EXPECT_EQ(state.Dac.DacType, NormDac08);

  // 100 passes, each the pattern at both waits as often as the span needs, and the park, all as
  // the stored Norm DAC 08 sends them: no DAC0832 strobe.
  const std::size_t pair = 2 * kPatternPoints;
  EXPECT_GE(PointsSent(), 100 * pair + 1);
  EXPECT_EQ((PointsSent() - 1) % pair, 0u) << PointsSent();
  for (const std::uint8_t control : recording->WritesTo(kControl))
    EXPECT_NE(control, kDac0832TakeX);
}

TEST_F(CalibrateTest, ADacTypeWithoutCalibrationOnlySetsTheLabel) {
  for (const std::int16_t type : {std::int16_t(LaserControllerPwm), std::int16_t(-1)}) {
    SCOPED_TRACE(type);
    DacSettings stored = kStored;
    stored.DacType = type;
    form.reset();
    Start(stored);
    WithDialog([&](DAC& dac) {
      Click(dac.CmdCalibrate);
      EXPECT_EQ(dac.LblCalibration->text(), "1\\100");
      EXPECT_TRUE(dac.CmdCalibrate->isEnabled());
    });
    EXPECT_TRUE(recording->writes.empty());
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(state.Dac, stored);
  }
}

// Closing the dialog while the passes run ends the calibration before the next pass sends
// anything, and every setting stays as it was. OK stores the settings as they were before it.
TEST_F(CalibrateTest, ClosingTheDialogDuringACalibrationStopsItAndKeepsTheSettings) {
  struct Case {
    const char* how;
    std::function<void(DAC&)> close;
  };
  for (const Case& c : {Case{"close box", [](DAC& dac) { dac.close(); }},
                        Case{"Cancel", [](DAC& dac) { Click(dac.CmdCancel); }},
                        Case{"OK", [](DAC& dac) { Click(dac.CmdOK); }}}) {
    SCOPED_TRACE(c.how);
    form.reset();
    shown.clear();
    Start(kStored);
    int passAtClose = 0;
    std::size_t pointsAtClose = 0, pointsOfPassOne = 0;
    WithDialog([&](DAC& dac) {
      EachPass pass([&] {
        if (dac.LblCalibration->text() == " 2/100") pointsOfPassOne = PointsSent();
        if (dac.LblCalibration->text() != " 3/100") return false;
        passAtClose = 3;
        pointsAtClose = PointsSent();
        c.close(dac);
        EXPECT_FALSE(dac.isVisible());
        return true;
      });
      Click(dac.CmdCalibrate);
      EXPECT_FALSE(dac.Calibrating());
    });
    ASSERT_EQ(passAtClose, 3);
    // The first pass sends the pattern once at each of the two waits, the second as often as
    // the span needs.
    const std::size_t pair = 2 * kPatternPoints;
    EXPECT_EQ(pointsOfPassOne, pair);
    EXPECT_GE(pointsAtClose, 2 * pair);
    EXPECT_EQ(pointsAtClose % pair, 0u) << pointsAtClose;
    EXPECT_EQ(PointsSent(), pointsAtClose);  // nothing after, not even the park
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(state.Dac, kStored);
  }
  DacSettings saved;
  ASSERT_TRUE(LoadDacSettings(appDir.path(), saved));
  EXPECT_EQ(saved, kStored);
}

TEST_F(CalibrateTest, APatternThatCannotBeUsedIsReportedAndChangesNothing) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> spoil;
  };
  for (const Case& c :
       {Case{"missing", [](const auto& file) { std::filesystem::remove(file); }},
        Case{"without points", [](const auto& file) { IldaBuilder().End().WriteTo(file); }},
        Case{"cut short", [](const auto& file) {
               IldaBuilder().FrameOf(0, 100).WriteTo(file);
               std::filesystem::resize_file(file, 100);
             }}}) {
    SCOPED_TRACE(c.what);
    form.reset();
    shown.clear();
    Start(kStored);
    c.spoil(appDir / "calibrate.dat");
    WithDialog([](DAC& dac) {
      Click(dac.CmdCalibrate);
      EXPECT_TRUE(dac.CmdCalibrate->isEnabled());
      EXPECT_EQ(dac.LblCalibration->text(), "") << "no pass count stands after a failure";
    });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.contains("calibrate.dat")) << shown[0].text.toStdString();
    EXPECT_EQ(state.Dac, kStored);
    EXPECT_TRUE(recording->writes.empty());
  }
}

// Closing the main window during a calibration ends it as closing the dialog does; the
// shut-down follows.
TEST_F(CalibrateTest, ClosingTheMainWindowDuringACalibrationStopsItFirst) {
  Start(kStored);
  WithDialog([&](DAC& dac) {
    EachPass pass([&] {
      if (dac.LblCalibration->text() != " 2/100") return false;
      EXPECT_TRUE(form->close());
      EXPECT_FALSE(dac.isVisible());
      return true;
    });
    Click(dac.CmdCalibrate);
  });
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(state.Dac, kStored);
  EXPECT_EQ(PointsSent(), std::size_t(2 * kPatternPoints));  // the first pass, at both waits
  ASSERT_FALSE(recording->writes.empty());
  EXPECT_EQ(recording->writes.back(), (RecordingPort::Write{kControl, kControlParked}));
  EXPECT_FALSE(port.SetPortVal(kBase, 0, 1));  // released
}

}  // namespace
}  // namespace vmb::test
