/*
 * Tests `vmb duration`, which indexes an ILDA file, applies the in and out marks and prints how
 * long the marked frames play. The expected durations come from IndexFile and MarkRange, called
 * here with the same speed, repeat and marks as the command gets. Durations are compared as
 * printed text, since parsing them would hide a difference in the digits. Refused files are told
 * in the report with status 1, bad options on standard error with status 2.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include "show/FrameIndex.h"
#include "support/IldaBuilder.h"
#include "support/RunCli.h"

namespace vmb::test {
namespace {

// The duration field exactly as printed, for comparing its digits.
std::string DurationField(const std::string& json) {
  // The text searched for is 11 characters long, so the value starts 11 further on and runs to the
  // next comma or closing brace. Without the field the result is empty, which matches no expected
  // duration.
  const auto at = json.find("\"duration\":");
  if (at == std::string::npos) return {};
  const auto start = at + 11;
  return json.substr(start, json.find_first_of(",}", start) - start);
}

// The four frames have different point counts, so a wrong mark changes the duration. Formats 0 and
// 1 alternate because their points differ in size, 8 and 6 bytes, which the frame offsets must
// take into account.
class VmbDuration : public testing::Test {
 protected:
  VmbDuration() {
    // Points 300, 450, 250, 1000: formats 0, 1, 0, 1.
    file = IldaBuilder()
               .FrameOf(0, 300)
               .FrameOf(1, 450)
               .FrameOf(0, 250)
               .FrameOf(1, 1000)
               .End()
               .WriteTo(dir / "four.ild");
  }
  TempDir dir;
  std::string file;
};

TEST_F(VmbDuration, PrintsTheIndexTheMarksAndTheDialogsDuration) {
  const CliResult r =
      RunVmb({"duration", "--json", "--speed", "10", "--repeat", "2", "--out", "3", file});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const QJsonObject o = ParseJsonLine(r.out);
  EXPECT_EQ(o["path"].toString().toStdString(), file);
  EXPECT_EQ(o["accepted"], true);
  EXPECT_TRUE(o["message"].isNull());
  EXPECT_EQ(o["frameCount"], 4);
  // Offsets count from 1 and point at the headers: each is the one before plus 32 header bytes and
  // the points, as in 1 + 32 + 300 * 8 = 2433.
  EXPECT_EQ(o["frameOffsets"].toArray(),
            (QJsonArray{1, 1 + 32 + 2400, 2433 + 32 + 2700, 5165 + 32 + 2000}));
  EXPECT_EQ(o["markIn"], 1);
  EXPECT_EQ(o["markOut"], 3);
  // The same functions as the dialog give the same single-precision value, printed with nine
  // significant digits.
  IndexedFile expected = IndexFile(file, 10, 2);
  ASSERT_TRUE(MarkRange(expected, 1, 3));
  EXPECT_EQ(DurationField(r.out),
            QString::number(double(expected.index.MarkedDuration), 'g', 9).toStdString());
  // Frames 1 to 3 have 1000 points, shown twice at 10,000 points a second: 0.2 s, which single
  // precision holds as 0.200000003.
  EXPECT_EQ(DurationField(r.out), "0.200000003");
}

TEST_F(VmbDuration, MarksActAsMarkInThenMarkOut) {
  struct Case {
    std::vector<std::string> marks;
    int in, out;
  };
  // Without an option the marks are the first and last frame. An out mark before the in mark is
  // raised to it, so 3 and 2 give 3 to 3.
  for (const Case& c :
       {Case{{}, 1, 4}, Case{{"--in", "2"}, 2, 4}, Case{{"--out", "1"}, 1, 1},
        Case{{"--in", "3", "--out", "2"}, 3, 3}, Case{{"--in", "4", "--out", "4"}, 4, 4}}) {
    SCOPED_TRACE(c.in);
    std::vector<std::string> args = {"duration", "--json"};
    args.insert(args.end(), c.marks.begin(), c.marks.end());
    args.push_back(file);
    const CliResult r = RunVmb(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const QJsonObject o = ParseJsonLine(r.out);
    EXPECT_EQ(o["markIn"], c.in);
    EXPECT_EQ(o["markOut"], c.out);
    // Speed 9 and repeat 1 are what the command uses when neither option is given.
    IndexedFile expected = IndexFile(file, 9, 1);
    ASSERT_TRUE(MarkRange(expected, c.in, c.out));
    EXPECT_EQ(DurationField(r.out),
              QString::number(double(expected.index.MarkedDuration), 'g', 9).toStdString());
  }
}

TEST_F(VmbDuration, ARefusedFileGivesItsMessageAndStatusOne) {
  const std::string table =
      IldaBuilder().FrameOf(0, 2).FrameOf(0, 2).Header(2, 0).Total(4).WriteTo(dir / "t.ild");
  const CliResult r = RunVmb({"duration", "--json", table});
  EXPECT_EQ(r.exitCode, 1);
  const QJsonObject o = ParseJsonLine(r.out);
  EXPECT_EQ(o["accepted"], false);
  EXPECT_EQ(o["message"].toString(), "Color tables found! Sorry, this data is not supported.");
  // The count is the total the headers announce, 4, although the file has three headers.
  EXPECT_EQ(o["frameCount"], 4);
  // Each frame takes 32 + 2 * 8 = 48 bytes. The third offset is the header of the colour table,
  // which is indexed before the refusal.
  EXPECT_EQ(o["frameOffsets"].toArray(), (QJsonArray{1, 49, 97}));
  EXPECT_EQ(DurationField(r.out), "0");

  const CliResult plain = RunVmb({"duration", (dir / "none.ild").string()});
  EXPECT_EQ(plain.exitCode, 1);
  EXPECT_NE(plain.out.find("Cannot open"), std::string::npos);

  const std::string empty = IldaBuilder().FrameOf(0, 1).Total(0).WriteTo(dir / "z.ild");
  const CliResult none = RunVmb({"duration", empty});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_NE(none.out.find("announces 0 frames"), std::string::npos);
}

TEST_F(VmbDuration, PlainOutputNamesTheCountRangeAndSeconds) {
  const CliResult r = RunVmb({"duration", "--in", "2", "--out", "2", "--speed", "1", file});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Frame 2 has 450 points; at 1000 a second that is 0.45 s, in single precision 0.449999988.
  EXPECT_EQ(r.out, file + ": 4 frames, frames 2 to 2 marked, 0.449999988 seconds\n");
}

TEST_F(VmbDuration, OutOfRangeValuesAreUsageErrors) {
  // The loop's list type is deduced from the first element, so that one spells out its type. Frame
  // 5 is one past the end of this file, so that limit depends on its content; the limits on speed
  // and repeat do not.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--speed", "0"},
                                               {"--speed", "31"},
                                               {"--repeat", "0"},
                                               {"--repeat", "101"},
                                               {"--in", "0"},
                                               {"--in", "5"},
                                               {"--out", "5"},
                                               {"--out", "x"},
                                               {"--speed", "9.5"},
                                               {"--bogus"}}) {
    SCOPED_TRACE(args.front() + " " + args.back());
    std::vector<std::string> full = {"duration"};
    full.insert(full.end(), args.begin(), args.end());
    full.push_back(file);
    const CliResult r = RunVmb(full);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err, "");
  }
  EXPECT_EQ(RunVmb({"duration"}).exitCode, 2);
  EXPECT_EQ(RunVmb({"duration", file, file}).exitCode, 2);
}

}  // namespace
}  // namespace vmb::test
