/*
 * Runs the add and list commands through RunVmb and checks exit codes, messages and the project
 * file byte by byte. For add, the expected file is built here independently: Header and
 * AppendRecord write the layout, OffsetOf and Duration work out the derived fields from the frames
 * that WriteTestFile puts into clip.ild. For list, projects are saved with SaveProjectFile and the
 * printed text or JSON is compared. Exit code 1 stands for a refused file or project, 2 for wrong
 * usage.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <bit>
#include <filesystem>

#include "show/ProjectFile.h"
#include "support/Durations.h"
#include "support/IldaBuilder.h"
#include "support/RunCli.h"

namespace vmb::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Frame i (1-based) of the test file has 10 * i points; formats alternate 3D, 2D.
constexpr int kFrames = 12;
int Points(int frame) {
  return 10 * frame;
}
std::uint8_t FormatOf(int frame) {
  return std::uint8_t(frame % 2 == 1 ? 0 : 1);
}

// Gives the position of a frame's header, counted from 1. Each earlier frame takes a 32-byte
// header plus 8 bytes for a 3D point or 6 for a 2D one: frame 1 is at 1, frame 2 at 1 + 32 + 80 =
// 113, frame 3 at 113 + 32 + 120 = 265.
std::int32_t OffsetOf(int frame) {
  std::int32_t p = 1;
  for (int i = 1; i < frame; ++i) p += 32 + Points(i) * (FormatOf(i) == 0 ? 8 : 6);
  return p;
}

float Duration(int first, int last, int speed, int repeat) {
  std::vector<int> counts;
  for (int i = 1; i <= kFrames; ++i) counts.push_back(Points(i));
  return ReferenceDuration(counts, first, last, speed, repeat);
}

std::string WriteTestFile(const fs::path& path) {
  IldaBuilder b;
  for (int i = 1; i <= kFrames; ++i) b.FrameOf(FormatOf(i), Points(i));
  return b.End().WriteTo(path);
}

// One project record, little-endian, field by field.
void AppendRecord(Bytes& out, int speed, int repeat, int first, int last, float duration,
                  const std::string& path) {
  auto u32 = [&](std::uint32_t v) {
    // The low byte goes first, whatever the machine's own order: 113 becomes 71 00 00 00 in hex.
    for (int s = 0; s < 32; s += 8) out.push_back(std::uint8_t((v >> s) & 0xFF));
  };
  out.push_back(std::uint8_t(speed));
  out.push_back(std::uint8_t(repeat));
  u32(std::uint32_t(first));
  u32(std::uint32_t(last));
  u32(std::uint32_t(OffsetOf(first)));
  u32(std::uint32_t(OffsetOf(last)));
  // Stores the float's bits, not its value converted to an integer.
  u32(std::bit_cast<std::uint32_t>(duration));
  out.insert(out.end(), path.begin(), path.end());
  // Fills the path up to 256 bytes with blanks, which makes a record 2 + 5 * 4 + 256 = 278 bytes
  // long. The path must not be longer than 256, since the unsigned difference would wrap round.
  out.insert(out.end(), 256 - path.size(), ' ');
}

// The signature has 18 bytes, so the count is byte 18 and the whole header 20 bytes. The count has
// to fit one byte.
Bytes Header(int count) {
  const std::string signature = "Vortimundelbrasque";
  Bytes out(signature.begin(), signature.end());
  out.push_back(std::uint8_t(count));
  out.push_back(0);
  return out;
}

class VmbAdd : public testing::Test {
 protected:
  TempDir dir;
  // Members are initialised in the order they are declared, so dir must stay above the two paths
  // built from it. The project is only named here; the first add creates it.
  std::string ilda = WriteTestFile(dir / "clip.ild");
  std::string project = (dir / "show.lsp").string();
};

TEST_F(VmbAdd, CreatesTheProjectWithTheDialogsDefaultsAndTheAbsolutePath) {
  fs::create_directory(dir / "sub");
  const auto previous = fs::current_path();
  fs::current_path(dir / "sub");
  // Both arguments count from the folder "sub". The second goes up, into sub and up again before
  // it reaches clip.ild, and the entry must hold the plain absolute path instead.
  const CliResult r = RunVmb({"add", "../show.lsp", "./../sub/../clip.ild"});
  // Restored before the first assertion, since a failure there leaves the test and later tests
  // would run in a folder that may be gone.
  fs::current_path(previous);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Bytes expected = Header(1);
  AppendRecord(expected, 9, 1, 1, kFrames, Duration(1, kFrames, 9, 1), ilda);
  EXPECT_EQ(ReadAllBytes(project), expected);
  EXPECT_NE(r.out.find("1: " + ilda), std::string::npos) << r.out;
}

TEST_F(VmbAdd, AppendsWithMarksPressedInAndThenOut) {
  struct Case {
    std::vector<std::string> options;
    int speed, repeat, first, last;
  };
  // The four numbers are the speed, repeat, first and last frame expected in the record. A mark
  // not given stays at its end of the file, so "--in 8" alone yields 8 to 12.
  const std::vector<Case> cases = {
      {{"--speed", "30", "--repeat", "100"}, 30, 100, 1, kFrames},
      {{"--in", "4", "--out", "9"}, 9, 1, 4, 9},
      {{"--in", "5", "--out", "3"}, 9, 1, 5, 5},  // Mark Out never goes below Mark In
      {{"--in", "8"}, 9, 1, 8, kFrames},
      {{"--out", "2", "--speed", "1"}, 1, 1, 1, 2},
      {{"--in", "12", "--out", "12", "--repeat", "7", "--speed", "13"}, 13, 7, 12, 12},
  };
  // Grows along with the project: each run adds to the same file, so each comparison also shows
  // that the earlier records kept their bytes.
  Bytes expected = Header(0);
  int count = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options));
    std::vector<std::string> args = {"add", project, ilda};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliResult r = RunVmb(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ++count;
    // The count is the one header byte that changes when an entry is added.
    expected[18] = std::uint8_t(count);
    AppendRecord(expected, c.speed, c.repeat, c.first, c.last,
                 Duration(c.first, c.last, c.speed, c.repeat), ilda);
    EXPECT_EQ(ReadAllBytes(project), expected);
  }
}

TEST_F(VmbAdd, ValuesOutsideTheDialogsRangesAreUsageErrors) {
  // The test file has 12 frames, which makes 13 the first value too high for either mark.
  const std::vector<std::vector<std::string>> cases = {
      {"--speed", "0"},
      {"--speed", "31"},
      {"--speed", "fast"},
      {"--repeat", "0"},
      {"--repeat", "101"},
      {"--in", "0"},
      {"--in", "13"},
      {"--out", "13"},
      {"--out", "-1"},
      {"--bogus"},
      {},
  };
  for (const auto& options : cases) {
    SCOPED_TRACE(testing::PrintToString(options));
    std::vector<std::string> args = {"add", project};
    // The empty option list stands for a call without the ILDA file, so the file is left out too.
    if (!options.empty()) args.push_back(ilda);
    args.insert(args.end(), options.begin(), options.end());
    const CliResult r = RunVmb(args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("vmb add: "), std::string::npos) << r.err;
    // No project existed before, so a usage error must be found before one is created.
    EXPECT_FALSE(fs::exists(project));
  }
}

TEST_F(VmbAdd, ARefusedFileOrADamagedProjectLeavesTheProjectUnchanged) {
  ASSERT_EQ(RunVmb({"add", project, ilda}).exitCode, 0);
  const Bytes before = ReadAllBytes(project);
  // Two ordinary frames come before the header of format 2, a colour table, so the reader has to
  // go past the first frame to find it.
  const std::string table =
      IldaBuilder().FrameOf(0, 3).FrameOf(0, 3).Header(2, 0).End().Total(3).WriteTo(dir /
                                                                                    "table.ild");
  const std::string bad = IldaBuilder()
                              .Header(0, 0,
                                      [](IldaHeader& h) {
                                        h.Signature = {'I', 'L', 'D', 'B'};
                                      })
                              .WriteTo(dir / "bad.ild");
  struct Case {
    std::string file;
    const char* message;
  };
  for (const Case& c :
       {Case{table, "vmb add: Color tables found! Sorry, this data is not supported."},
        Case{bad, "vmb add: File open error. Bad ILDA identificator:ILDB"},
        Case{(dir / "none.ild").string(), "vmb add: File open error. Cannot open "}}) {
    SCOPED_TRACE(c.file);
    const CliResult r = RunVmb({"add", project, c.file, "--in", "1"});
    EXPECT_EQ(r.exitCode, 1);
    // Compares the beginning only, because the message for the missing file goes on with its path
    // and the reason.
    EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
    EXPECT_EQ(ReadAllBytes(project), before);
  }

  const Bytes text = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'r', 'o', 'j', 'e', 'c', 't'};
  // Overwrites the good project with bytes that lack the signature. The command must refuse them
  // rather than start a new show over them.
  WriteAllBytes(project, text);
  const CliResult r = RunVmb({"add", project, ilda});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "vmb add: File damaged or was created by another program\n");
  EXPECT_EQ(ReadAllBytes(project), text);
}

TEST_F(VmbAdd, AFileWhosePathNoEntryHoldsIsRefused) {
  ASSERT_EQ(RunVmb({"add", project, ilda}).exitCode, 0);
  const Bytes before = ReadAllBytes(project);
  // The length is spread over folders of 60 characters, as a single name may not be that long. The
  // loop stops at 256 or more, and "/clip.ild" takes the path past the limit.
  fs::path deep = dir.path();
  while (deep.string().size() < 256) deep /= std::string(60, 'd');
  fs::create_directories(deep);
  const std::string longPath = WriteTestFile(deep / "clip.ild");
  ASSERT_GT(longPath.size(), 256u);
  const CliResult r = RunVmb({"add", project, longPath});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "vmb add: The path of clip.ild is too long for a show entry: it has " +
                       std::to_string(longPath.size()) +
                       " bytes, and an entry holds at most 256.\n");
  EXPECT_EQ(ReadAllBytes(project), before);
}

// The entry's blank filling would swallow the blank, and the entry would name clip.ild.
TEST_F(VmbAdd, AFileWhoseNameEndsInABlankIsRefused) {
  ASSERT_EQ(RunVmb({"add", project, ilda}).exitCode, 0);
  const Bytes before = ReadAllBytes(project);
  // clip.ild exists beside this file, so an entry that lost the blank would open without an error
  // and show the wrong file.
  const std::string blank = WriteTestFile(dir / "clip.ild ");
  const CliResult r = RunVmb({"add", project, blank});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err,
            "vmb add: The path of \"clip.ild \" ends in a blank, which a show entry cannot keep: "
            "the entry fills its path up with blanks and drops those at its end, so it would "
            "name another file.\n");
  EXPECT_EQ(ReadAllBytes(project), before);
}

TEST_F(VmbAdd, AShowOf254EntriesTakesNoMore) {
  ShowState show;
  // Fills the show in memory up to 253 entries. The command then adds the 254th, the last one
  // allowed, and the next run must fail.
  for (int i = 0; i < 253; ++i) AddShowItem(show, {9, 1, 1, 1, 1, 1, 0, ilda});
  ASSERT_TRUE(SaveProjectFile(show, project));
  ASSERT_EQ(RunVmb({"add", project, ilda}).exitCode, 0);
  const Bytes full = ReadAllBytes(project);
  // A header of 20 bytes and 254 records of 278 bytes make 70,632.
  EXPECT_EQ(full.size(), 20u + 254u * 278u);
  const CliResult r = RunVmb({"add", project, ilda});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err,
            "vmb add: The show is full: it holds 254 entries, and entries are added only up to "
            "254.\n");
  EXPECT_EQ(ReadAllBytes(project), full);
}

TEST(VmbList, PrintsEveryFieldOfEveryEntry) {
  TempDir dir;
  const std::string project = (dir / "show.lsp").string();
  ShowState show;
  // The two durations, 0.25 and 1.5, are exact in binary, so the float survives the way through
  // the file and JSON unchanged.
  AddShowItem(show, {9, 2, 3, 12, 100, 2000, 0.25f, "/shows/intro.ild"});
  AddShowItem(show, {30, 100, 1, 1, 1, 1, 1.5f, "/shows/b.ild"});
  ASSERT_TRUE(SaveProjectFile(show, project));

  const CliResult json = RunVmb({"list", "--json", project});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const QJsonObject doc = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
  EXPECT_EQ(doc["path"].toString().toStdString(), project);
  EXPECT_EQ(doc["pathBytes"].toString().toStdString(), project);
  EXPECT_EQ(doc["count"].toInt(), 2);
  ASSERT_EQ(doc["entries"].toArray().size(), 2);
  // Comparing the whole object makes a missing, extra or renamed field fail, while the order of
  // the keys does not matter.
  EXPECT_EQ(doc["entries"].toArray()[0].toObject(),
            (QJsonObject{{"number", 1},
                         {"Speed", 9},
                         {"FrameRepeat", 2},
                         {"FirstFrame", 3},
                         {"LastFrame", 12},
                         {"FirstFrameOffset", 100},
                         {"LastFrameOffset", 2000},
                         {"Duration", 0.25},
                         {"FilePath", "/shows/intro.ild"},
                         {"pathBytes", "/shows/intro.ild"}}));

  const CliResult text = RunVmb({"list", project});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_EQ(text.out, project +
                          ": 2 entries\n"
                          "1: /shows/intro.ild\n"
                          "    Speed: 9K  Frame Delay: 2X  Frames 3 to 12 (headers at bytes 100 "
                          "and 2000)  Duration: 0.25 Sec\n"
                          "2: /shows/b.ild\n"
                          "    Speed: 30K  Frame Delay: 100X  Frames 1 to 1 (headers at bytes 1 "
                          "and 1)  Duration: 1.50 Sec\n");
}

// The readable path shows a byte of no UTF-8 character as U+FFFD; its bytes come back from
// pathBytes, in which only printable ASCII stands for itself.
TEST(VmbList, GivesThePathsBytesBesideTheReadablePath) {
  TempDir dir;
  const std::string project = (dir / "sh\xE9w.lsp").string();
  // E9 is followed by a blank and so forms no UTF-8 character, while D0 96 is the valid U+0416.
  // FilePath shows that one as a character; pathBytes writes both of its bytes as codes, doubles
  // the backslash and turns the tab into \x09.
  const std::string path = "/shows/caf\xE9 \\ \xD0\x96\t.ild";
  ShowState show;
  AddShowItem(show, {9, 2, 3, 12, 100, 2000, 0.25f, path});
  ASSERT_TRUE(SaveProjectFile(show, project));

  const CliResult json = RunVmb({"list", "--json", project});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const QJsonObject doc = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
  // Takes the temporary folder's path over as it is, which holds as long as that path is printable
  // ASCII without a backslash.
  EXPECT_EQ(doc["pathBytes"].toString().toStdString(), dir.path().string() + "/sh\\xE9w.lsp");
  const QJsonObject entry = doc["entries"].toArray()[0].toObject();
  EXPECT_EQ(entry["pathBytes"].toString().toStdString(),
            "/shows/caf\\xE9 \\\\ \\xD0\\x96\\x09.ild");
  EXPECT_EQ(entry["FilePath"].toString().toStdString(), "/shows/caf\uFFFD \\ \u0416\t.ild");
}

TEST(VmbList, AnEmptyShowAndTheErrors) {
  TempDir dir;
  const std::string project = (dir / "empty.lsp").string();
  ASSERT_TRUE(SaveProjectFile(ShowState{}, project));
  const CliResult empty = RunVmb({"list", "--json", project});
  EXPECT_EQ(empty.exitCode, 0);
  // Searches the raw text instead of parsing it, so the compact form is checked too, and an empty
  // show must still print its empty array.
  EXPECT_NE(empty.out.find("\"count\":0,\"entries\":[]"), std::string::npos) << empty.out;

  // These four bytes are the start of the real signature, so a file cut short there must count as
  // damaged.
  WriteAllBytes(dir / "bad.lsp", {'V', 'o', 'r', 't'});
  const CliResult bad = RunVmb({"list", (dir / "bad.lsp").string()});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_EQ(bad.err, "vmb list: File damaged or was created by another program\n");
  EXPECT_EQ(bad.out, "");

  const CliResult missing = RunVmb({"list", (dir / "none.lsp").string()});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("vmb list: File open error. Cannot open "), std::string::npos);

  // Without a project path the call itself is wrong, hence 2 and not the 1 of a file that cannot
  // be read.
  EXPECT_EQ(RunVmb({"list"}).exitCode, 2);
}

}  // namespace
}  // namespace vmb::test
