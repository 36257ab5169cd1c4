/*
 * Checks the wording users see: unreadable bytes shown as hex codes in message boxes, errors
 * raised by clicks on file thumbnails, and durations that the timeline and the command-line list
 * must round alike. A NextMessageBox has to be built before the call that opens the box, since
 * that call returns only once the box is closed; its fields then hold what was shown. Expected
 * numbers are written with a point and go through InLocale where the window uses the system's
 * decimal sign, while the list output keeps the point.
 */
#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "base/ui/QtServices.h"
#include "show/ProjectFile.h"
#include "support/RunCli.h"
#include "tests/ui/MainFormFixture.h"

namespace vmb::test {
namespace {

// Reads the text of the next message box that opens and closes it; any other modal window
// that comes up instead is closed, so that a test cannot hang on it.
class NextMessageBox {
 public:
  // The callback writes through `this`, so the object must stay alive until the timer fires. It
  // fires once, so each instance answers one box.
  NextMessageBox() {
    QTimer::singleShot(0, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      auto* box = qobject_cast<QMessageBox*>(modal);
      if (box == nullptr) {
        if (modal != nullptr) modal->close();
        return;
      }
      opened = true;
      text = box->text();
      width = box->width();
      titleWidth = box->fontMetrics().horizontalAdvance(box->windowTitle());
      // Ends the box's event loop so that the blocked caller goes on; everything of interest is
      // read before this.
      box->accept();
    });
  }
  // Stays false when no message box came up, and the other fields then keep their defaults, so
  // tests assert this first.
  bool opened = false;
  QString text;
  int width = 0;
  int titleWidth = 0;
};

// A short text under a long title: the box is made wide enough for the title bar to show the
// title whole beside the window's buttons.
TEST(QtMessages, ABoxIsWideEnoughForItsTitle) {
  QtMessages messages(nullptr);
  NextMessageBox box;
  // The text is only two letters, so the width has to come from the title.
  messages.Show("OK", "A title longer than the text of its box", MessageIcon::None);
  ASSERT_TRUE(box.opened);
  EXPECT_GE(box.width, box.titleWidth + 100) << box.titleWidth;
}

TEST(QtMessages, ShowsUnreadableBytesAsHexCodesAndKeepsLinesAndCyrillic) {
  QtMessages messages(nullptr);
  NextMessageBox box;
  // The exclamation mark also ends the \xFF escape, which would otherwise take in any hex digits
  // after it. The line feed is kept as a line break, while the tab turns into \x09.
  messages.Show("Ошибка \x01\xFF!\nline two\tend", "Error", MessageIcon::Error);
  ASSERT_TRUE(box.opened);
  EXPECT_EQ(box.text.toStdString(), "Ошибка \\x01\\xFF!\nline two\\x09end");
}

class ThumbnailMessageTest : public MainFormFixture {
 protected:
  TempDir work;
};

TEST_F(ThumbnailMessageTest, AClickOnADamagedFileNamesItsBytesAsHexCodes) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::string message;
  };
  // Starts from a valid file and damages the first and fourth bytes of its ILDA identifier; the L
  // and D between them stay readable in the message.
  std::vector<std::uint8_t> latin1 =
      ReadAllBytes(IldaBuilder().FrameOf(0, 2).End().WriteTo(work / "x"));
  latin1[0] = 0xC9;
  latin1[3] = 0xE0;
  // The prefixes a- and b- keep the files in the order of the cases, since the loop below clicks
  // PicIcon_k for case k. The empty file has no identifier to read, and the message shows four
  // zero bytes.
  const std::vector<Case> cases = {
      {"a-empty.ild", {}, "File open error. Bad ILDA identifier:\\x00\\x00\\x00\\x00"},
      {"b-latin.ild", latin1, "File open error. Bad ILDA identifier:\\xC9LD\\xE0"},
  };
  for (const Case& c : cases) WriteAllBytes(work / c.name, c.bytes);
  StartForm(work.path());
  for (std::size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(cases[k].name);
    NextMessageBox box;
    QTest::mouseClick(Find<DrawingBox>(QString("PicIcon_%1").arg(k).toUtf8()), Qt::LeftButton);
    ASSERT_TRUE(box.opened);
    EXPECT_EQ(box.text.toStdString(), cases[k].message);
  }
}

TEST_F(ThumbnailMessageTest, ADoubleClickOnAFileWhosePathNoEntryHoldsSaysSoAndAddsNothing) {
  // Each step adds a separator and a 60-byte folder name, 61 bytes in all, until the folder alone
  // reaches 256 bytes. Short components are needed because file systems commonly limit a single
  // name to 255 bytes.
  std::filesystem::path deep = work.path();
  while (deep.string().size() < 256) deep /= std::string(60, 'd');
  std::filesystem::create_directories(deep);
  const std::string path = IldaBuilder().FrameOf(0, 2).End().WriteTo(deep / "clip.ild");
  StartForm(deep);
  NextMessageBox box;
  QTest::mouseDClick(Find<DrawingBox>("PicIcon_0"), Qt::LeftButton);
  ASSERT_TRUE(box.opened);
  EXPECT_EQ(box.text.toStdString(), "The path of clip.ild is too long for a show entry: it has " +
                                        std::to_string(path.size()) +
                                        " bytes, and an entry holds at most 256.");
  EXPECT_EQ(state.Show.ShowCount, 0);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The plain form with the system locale's decimal point.
std::string InLocale(std::string plain) {
  const QString point = QLocale::system().decimalPoint();
  // `plain` must contain a point: without one, find gives npos and replace throws.
  const auto dot = plain.find('.');
  return plain.replace(dot, 1, point.toStdString());
}

TEST(LocaleDecimalFormat, RoundsAsThePlainFormDoes) {
  const LocaleDecimalFormat locale;
  const PlainDecimalFormat plain;
  // 0.125, 0.375 and 0.625 are exact in binary and so true ties; the values cast from float carry
  // the float's rounding error, such as 1.005f, which lies just below 1.005.
  for (const double value :
       {0.125, 0.375, 0.625, 0.124, double(1.005f), double(2.675f), double(12.345f), 0.0, 9.995}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(locale.TwoDecimals(value), InLocale(plain.TwoDecimals(value)));
  }
  // Fixes the direction of a tie as well: the loop would also pass if both forms gave 0.12.
  EXPECT_EQ(locale.TwoDecimals(0.125), InLocale("0.13"));
}

class DurationTextTest : public MainFormFixture {
 protected:
  TempDir work;
};

TEST_F(DurationTextTest, TheTimelineAndVmbListWriteADurationAlike) {
  StartForm(work.path());
  const std::string clip = IldaBuilder().FrameOf(0, 5).End().WriteTo(work / "clip.ild");
  // The first two are exact ties that round up to 0.13 and 0.63; 0.135f lies just above 0.135 and
  // gives 0.14.
  for (const float duration : {0.125f, 0.625f, 0.135f})
    AddShowItem(state.Show, {9, 1, 1, 1, 1, 1, duration, clip});
  // The entries went straight into the state, so the labels need a redraw to show them.
  form->RedrawTimeline();
  const std::string project = (work / "show.lsp").string();
  // The list command reads the project from disk, so it has to be saved first.
  ASSERT_TRUE(SaveProjectFile(state.Show, project).ok());
  const CliResult listed = RunVmb({"list", project});
  ASSERT_EQ(listed.exitCode, 0) << listed.err;

  // Slots count from 0 in the order in which the entries were added.
  for (const auto& [slot, shown] : {std::pair{0, "0.13"}, {1, "0.63"}, {2, "0.14"}}) {
    SCOPED_TRACE(shown);
    const QString label = Find<QLabel>(QString("LblPlayProperty_%1").arg(slot).toUtf8())->text();
    EXPECT_EQ(label.toStdString(), " 9K,dur: " + InLocale(shown) + " Sec");
    EXPECT_NE(listed.out.find("Duration: " + std::string(shown) + " Sec"), std::string::npos)
        << listed.out;
  }
}

}  // namespace
}  // namespace vmb::test
