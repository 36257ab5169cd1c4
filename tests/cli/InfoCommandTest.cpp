/*
 * Runs `vmb info` on small ILDA files built on the spot and checks its exit code, standard output
 * and standard error. IldaBuilder chains sections into a file in a TempDir, RunVmb starts the
 * command, and ParseJsonLine turns a line of `--json` output into an object to compare. A walk
 * that stops at a later section still counts as success, while a file that cannot be opened or
 * whose first header is refused gives exit code 1.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include "support/IldaBuilder.h"
#include "support/RunCli.h"

namespace vmb::test {
namespace {

TEST(VmbInfo, PrintsOneJsonLinePerFileWithItsWalk) {
  TempDir dir;
  const std::string good = IldaBuilder().FrameOf(0, 3).FrameOf(1, 2).End().WriteTo(dir / "g.ild");
  // The format 2 section ends the walk and is not listed, so `sections` holds just the frame
  // before it, and the exit code stays 0.
  const std::string table =
      IldaBuilder().FrameOf(1, 1).Header(2, 1).Raw({1, 2, 3}).WriteTo(dir / "t.ild");
  const CliResult r = RunVmb({"info", "--json", good, table});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const QStringList lines = QString::fromStdString(r.out).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);
  const QJsonObject first = ParseJsonLine(lines[0].toStdString());
  // Positions count bytes from 1: a 32-byte header and 3 points of 8 bytes take 56 bytes, so the
  // second section begins at 57. Comparing whole objects also catches an extra key.
  EXPECT_EQ(first,
            (QJsonObject{{"path", QString::fromStdString(good)},
                         {"ok", true},
                         {"message", QJsonValue()},
                         {"frameCount", 2},
                         {"sections",
                          QJsonArray{QJsonObject{{"position", 1}, {"format", 0}, {"points", 3}},
                                     QJsonObject{{"position", 57}, {"format", 1}, {"points", 2}}}},
                         {"end", "end-section"}}));
  const QJsonObject second = ParseJsonLine(lines[1].toStdString());
  EXPECT_EQ(second["sections"].toArray().size(), 1);
  EXPECT_EQ(second["end"].toString(), "unsupported-format");
}

// The plain line only counts the sections that the JSON lists: both tell the same walk, also on
// a file of far more sections than its first header announces.
TEST(VmbInfo, ThePlainLineCountsTheSectionsTheJsonLists) {
  TempDir dir;
  IldaBuilder many;
  for (int i = 0; i < 40000; ++i) many.FrameOf(i % 2, 1);
  // The format 5 header ends the walk and is not counted itself; Total(3) sets the announced
  // number apart from the 40000 walked.
  const std::string path = many.Header(5, 1).Total(3).WriteTo(dir / "many.ild");

  const CliResult plain = RunVmb({"info", path});
  EXPECT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_EQ(plain.out,
            path + ": ok, 3 frames announced, 40000 sections walked, ended by bad-header\n");
  const CliResult json = RunVmb({"info", "--json", path});
  EXPECT_EQ(json.exitCode, 0) << json.err;
  const QJsonObject report = ParseJsonLine(json.out);
  EXPECT_EQ(report["sections"].toArray().size(), 40000);
  EXPECT_EQ(report["end"].toString(), "bad-header");
}

TEST(VmbInfo, FailsWhenAFileFailsTheFirstHeaderCheck) {
  TempDir dir;
  const std::string good = IldaBuilder().FrameOf(0, 1).WriteTo(dir / "g.ild");
  const std::string bad = IldaBuilder().Header(4, 0).WriteTo(dir / "b.ild");
  // One failing file sets the exit code for the run, yet the others are still reported.
  const CliResult r = RunVmb({"info", "--json", good, bad, (dir / "none.ild").string()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("\"end\":\"end-of-data\""), std::string::npos);
  EXPECT_NE(r.out.find("\"message\":\"File open error. Bad Format Code: 0 0 0 4\""),
            std::string::npos);
  EXPECT_NE(r.out.find("Cannot open"), std::string::npos);

  const CliResult plain = RunVmb({"info", bad});
  EXPECT_EQ(plain.exitCode, 1);
  EXPECT_NE(plain.out.find("File open error. Bad Format Code: 0 0 0 4"), std::string::npos);
}

// A file that cannot be opened was not walked: it is said so, and no walk is told of.
TEST(VmbInfo, AFileThatCannotBeOpenedIsSaidSoAndFails) {
  TempDir dir;
  const std::string good = IldaBuilder().FrameOf(0, 1).End().WriteTo(dir / "g.ild");
  const std::string missing = (dir / "none.ild").string();
  const std::string message =
      "vmb info: File open error. Cannot open " + missing + ": No such file or directory\n";

  // The missing file comes first, so the line for the good one shows that the run goes on after a
  // failure.
  const CliResult plain = RunVmb({"info", missing, good});
  EXPECT_EQ(plain.exitCode, 1);
  EXPECT_EQ(plain.err, message);
  EXPECT_EQ(plain.out,
            good + ": ok, 1 frames announced, 1 sections walked, ended by end-section\n");

  // The failure is told twice here: on standard error with the `vmb info: ` prefix, and in the
  // object without it.
  const CliResult json = RunVmb({"info", "--json", missing});
  EXPECT_EQ(json.exitCode, 1);
  EXPECT_EQ(json.err, message);
  EXPECT_EQ(
      ParseJsonLine(json.out),
      (QJsonObject{{"path", QString::fromStdString(missing)},
                   {"ok", false},
                   {"message", QString::fromStdString("File open error. Cannot open " + missing +
                                                      ": No such file or directory")},
                   {"frameCount", 0},
                   {"sections", QJsonArray()},
                   {"end", QJsonValue()}}));
}

// Exit code 2 sets a wrong command line apart from the 1 of a failing file.
TEST(VmbInfo, UsageErrorsExitWithTwo) {
  EXPECT_EQ(RunVmb({"info"}).exitCode, 2);
  EXPECT_EQ(RunVmb({"info", "--bogus", "x"}).exitCode, 2);
  EXPECT_EQ(RunVmb({"nosuchcommand"}).exitCode, 2);
  EXPECT_EQ(RunVmb({}).exitCode, 2);
}

}  // namespace
}  // namespace vmb::test
