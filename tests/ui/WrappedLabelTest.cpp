#include <gtest/gtest.h>

#include <QFontMetrics>

#include "base/ui/WrappedLabel.h"
#include "show/ui/TimelinePanel.h"

namespace vmb::test {
namespace {

// Whether every line of what the label shows fits its width and the lines fit its height.
void ExpectShownInside(const QLabel& label, int lines) {
  const QFontMetrics metrics(label.font());
  const QStringList shown = label.text().split('\n');
  if (!label.wordWrap()) {
    EXPECT_LE(shown.size(), lines);
    for (const QString& line : shown)
      EXPECT_LE(metrics.horizontalAdvance(line), label.contentsRect().width())
          << line.toStdString();
  }
  const QRect needed = metrics.boundingRect(label.contentsRect(), Qt::TextWordWrap, label.text());
  EXPECT_LE(needed.width(), label.contentsRect().width()) << label.text().toStdString();
  EXPECT_LE(needed.height(), label.contentsRect().height()) << label.text().toStdString();
}

TEST(WrappedLabel, ShowsWhatFitsAsItIsAndCutsTheRestAtTheEndOfTheLastLine) {
  struct Case {
    QString text;
    bool whole;  // shown as given, wrapped by the label
  };
  const Case cases[] = {
      {"9K,dur: 1.84 Sec", true},
      {"30K,dur: 9,999.99 Sec", true},
      {"14K,dur:  0.25 Sec", true},
      {"1K,dur: 123,456,789.00 Sec", false},
      {"1K,dur: 429,483,622.50 Sec and more words than two lines hold", false},
      {"first\nsecond\nthird", false},
      {"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    WrappedLabel label(92, 2);
    label.SetFullText(c.text);
    EXPECT_EQ(label.toolTip(), c.text);
    EXPECT_EQ(label.fullText(), c.text);
    EXPECT_EQ(label.size(), QSize(92, 2 * label.fontMetrics().height() + 2));
    ExpectShownInside(label, 2);
    if (c.whole) {
      EXPECT_EQ(label.text(), c.text);
    } else {
      EXPECT_NE(label.text(), c.text);
      EXPECT_FALSE(label.wordWrap());
    }
  }
}

TEST(WrappedLabel, KeepsTheWordsOfATextThatNeedsMoreLinesInOrder) {
  WrappedLabel label(92, 2);
  label.SetFullText("1K,dur: 123,456,789.00 Sec");
  const QStringList shown = label.text().split('\n');
  ASSERT_EQ(shown.size(), 2);
  EXPECT_EQ(shown[0], "1K,dur:");
  EXPECT_TRUE(shown[1].startsWith("123,456,")) << shown[1].toStdString();
  EXPECT_TRUE(shown[1].endsWith(QChar(0x2026))) << shown[1].toStdString();
}

// A time and its unit stay together: the label wraps in the narrowest room that keeps its two
// lines, so the last word does not stand alone.
TEST(WrappedLabel, WrapsIntoLinesAsEvenAsTheyCanBe) {
  WrappedLabel label(92, 2);
  const QString text = "9K,dur: 1.84 Sec";
  ASSERT_EQ(WrapText(text, label.font(), 92, 2).lines, (QStringList{"9K,dur: 1.84", "Sec"}))
      << "the font is not the one this case was made for";
  label.SetFullText(text);
  EXPECT_EQ(label.text(), text);
  EXPECT_LT(label.contentsRect().width(), 92);
  EXPECT_EQ(WrapText(text, label.font(), label.contentsRect().width(), 2).lines,
            (QStringList{"9K,dur:", "1.84 Sec"}));
  // A text of one line keeps the whole width.
  label.SetFullText("9K");
  EXPECT_EQ(label.contentsRect().width(), 92);
}

TEST(TimelineSlot, APlayingTimeTooLongForItsLabelIsCutWithTheWholeTextAsToolTip) {
  TimelinePanel panel;
  WrappedLabel* label = panel.LblPlayProperty[0];
  const QSize size = label->size();
  const QString text = "1K,dur: 429,483,622.50 Sec";
  panel.SetPlayPropertyText(0, text.toStdString());
  EXPECT_EQ(label->toolTip(), text);
  EXPECT_EQ(label->size(), size);
  ExpectShownInside(*label, 2);
}

}  // namespace
}  // namespace vmb::test
