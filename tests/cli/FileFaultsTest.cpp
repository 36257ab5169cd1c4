/*
 * Tests that vmb keeps files whole when things go wrong: many writers at once, a held lock, a
 * signal, a size limit, odd file names, and inputs or targets that are no regular files. The
 * fixture gives each test a fresh directory with a clip of three frames, and SaveProject writes
 * projects that refer to it. After a failure the tests compare the old files' bytes and, where
 * files could be left behind, the whole directory listing. VmbProcess is used where a run must
 * overlap with something else, RunVmb where its end is enough.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>

#include "base/FileChangeLock.h"
#include "show/ProjectFile.h"
#include "support/IldaBuilder.h"
#include "support/RunCli.h"

namespace vmb::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

std::vector<fs::path> Entries(const fs::path& dir) {
  std::vector<fs::path> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  // The order of a directory iteration is unspecified, so the names are sorted for comparing.
  std::sort(names.begin(), names.end());
  return names;
}

Bytes Filler(std::size_t size) {
  Bytes bytes(size);
  // Because the pattern can be made again at will, a test can check old content without keeping a
  // copy. It starts 5, 18, 31 and repeats every 256 bytes.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = std::uint8_t(i * 13 + 5);
  return bytes;
}

// A refusal comes at once; a run still going after `time` hangs.
CliOptions Within(std::chrono::seconds time) {
  CliOptions options;
  options.deadline = time;
  return options;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A project of `count` entries, frames 1 to `frames` of `ilda` each, written in this process.
void SaveProject(const fs::path& project, const std::string& ilda, int count, int frames,
                 std::int32_t lastOffset, std::uint8_t repeat = 1) {
  // `lastOffset` has to be the offset, counted from 1, of the header of frame `frames` in `ilda`.
  // A failed assertion here leaves this helper but not the test that called it.
  ShowState show;
  for (int i = 0; i < count; ++i)
    AddShowItem(show, {9, repeat, 1, frames, 1, lastOffset, 0.5f, ilda});
  ASSERT_TRUE(SaveProjectFile(show, project.string()));
}

// The clip's frames have 40, 80 and 120 points of 8 bytes, so exports of it have a known size.
// With headers of 32 bytes the third one starts at 1 + 352 + 672 = 1025.
class VmbFileFaults : public testing::Test {
 protected:
  void SetUp() override {
    IldaBuilder source;
    for (int n = 1; n <= 3; ++n) source.FrameOf(0, 40 * n);
    ilda = source.End().WriteTo(dir / "clip.ild");
  }

  TempDir dir;
  std::string ilda;
  // Frame 3's header: after frames of 40 and 80 3D points.
  static constexpr std::int32_t kLastOffset = 1 + 32 + 40 * 8 + 32 + 80 * 8;
};

TEST_F(VmbFileFaults, AdditionsRunningAtOnceAllLand) {
  constexpr int kRuns = 50;
  const fs::path project = dir / "show.lsp";
  std::vector<std::string> files;
  for (int i = 0; i < kRuns; ++i) {
    files.push_back((dir / ("clip" + std::to_string(i) + ".ild")).string());
    fs::copy_file(ilda, files.back());
  }
  // All processes are started before the first is waited for, so that their changes to the project
  // overlap. The project does not exist yet, so the additions also compete to create it.
  std::vector<std::unique_ptr<VmbProcess>> runs;
  for (const std::string& file : files)
    runs.push_back(std::make_unique<VmbProcess>(std::vector<std::string>{"add", project, file}));
  for (auto& run : runs) {
    const CliResult r = run->Wait();
    EXPECT_EQ(r.exitCode, 0) << r.err;
  }
  const ProjectContents contents = ReadProjectFile(project);
  ASSERT_TRUE(contents.ok()) << contents.status.message();
  std::set<std::string> stored;
  for (const ShowItem& item : contents.items) stored.insert(item.Path());
  // The count and the set work together: a lost addition lowers the count, and one stored twice in
  // place of another leaves a path out of the set.
  EXPECT_EQ(contents.count, kRuns);
  EXPECT_EQ(stored, std::set<std::string>(files.begin(), files.end()));
  // The 50 copies, the original clip and the project make 52.
  EXPECT_EQ(Entries(dir.path()).size(), std::size_t(kRuns + 2)) << "no file of the writers left";
}

TEST_F(VmbFileFaults, AdditionsThroughALinkAndTheFileItNamesAllLand) {
  constexpr int kRuns = 24;
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b");
  const fs::path project = dir / "a" / "show.lsp";
  const fs::path link = dir / "b" / "show.lsp";
  // The link lies in another directory under the same file name, so the two sets of writers only
  // exclude each other if the lock belongs to the file the link leads to.
  fs::create_symlink(project, link);
  std::vector<std::unique_ptr<VmbProcess>> runs;
  for (int i = 0; i < kRuns; ++i)
    runs.push_back(std::make_unique<VmbProcess>(
        std::vector<std::string>{"add", (i % 2 == 0 ? project : link).string(), ilda}));
  for (auto& run : runs) {
    const CliResult r = run->Wait();
    EXPECT_EQ(r.exitCode, 0) << r.err;
  }
  // The same clip is added each time; an addition is kept even when its path is already in the
  // project.
  EXPECT_EQ(ReadProjectFile(project).count, kRuns);
  // Replacing the link by a new file would cut it off from the project, so it must still be a
  // link.
  EXPECT_TRUE(fs::is_symlink(link));
}

TEST_F(VmbFileFaults, AnAdditionWaitsForTheLockTheWindowsSaveHolds) {
  const fs::path project = dir / "show.lsp";
  SaveProject(project, ilda, 1, 3, kLastOffset);
  // Held through a pointer so that it can be released in the middle of the test.
  auto lock = std::make_unique<FileChangeLock>(project);
  ASSERT_TRUE(lock->held());
  VmbProcess add({"add", project, ilda});
  // Gives the process time to reach the lock. Had it not waited, it would have finished by now.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_FALSE(add.Finished()) << "the addition went on while the lock was held";
  // What a save made meanwhile is what the addition reads once the lock is free.
  SaveProject(project, ilda, 3, 3, kLastOffset);
  lock.reset();
  const CliResult r = add.Wait();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Three entries from the second save and one added. An addition that had read the project before
  // it got the lock would store two.
  EXPECT_EQ(ReadProjectFile(project).count, 4);
}

TEST_F(VmbFileFaults, NamesThatAreNotUtf8AreReadAndWrittenUnderTheirOwnBytes) {
  // 0xFE does not occur in UTF-8, so a name that passes through a text conversion would come back
  // with other bytes and the file would not be found.
  const std::string input = (dir / "in\xFE.ild").string();
  // A cut sequence, the bytes of an encoded surrogate, and a valid "é".
  const std::string project = (dir / "p\xC3(\xED\xB3\xBF\xC3\xA9.lsp").string();
  const std::string out = (dir / "out\xFF.ild").string();
  fs::rename(ilda, input);

  CliResult r = RunVmb({"info", input});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  r = RunVmb({"add", project, input});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const ProjectContents contents = ReadProjectFile(project);
  ASSERT_TRUE(contents.ok());
  EXPECT_EQ(contents.items.at(0).Path(), input);
  r = RunVmb({"export", project, out});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "Show saved\n");
  // Three headers and 240 points of 8 bytes, 2016 bytes in all. There is no room in that for the
  // closing header the source clip has.
  EXPECT_EQ(ReadAllBytes(out).size(), std::size_t(3 * 32 + (40 + 80 + 120) * 8));
  EXPECT_EQ(Entries(dir.path()),
            (std::vector<fs::path>{"in\xFE.ild", "out\xFF.ild", "p\xC3(\xED\xB3\xBF\xC3\xA9.lsp"}));

  const std::string missing = (dir / "gone\xFD.lsp").string();
  r = RunVmb({"list", missing});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(Contains(r.err, missing + ": No such file or directory")) << r.err;
}

// A show of 2,000 frames of 32,767 points: over 500 MB, long enough to be stopped part-way.
class VmbKilledExport : public VmbFileFaults, public testing::WithParamInterface<int> {};

TEST_P(VmbKilledExport, LeavesTheOldFileWholeAndNothingElse) {
  IldaBuilder big;
  for (int i = 0; i < 10; ++i) big.FrameOf(0, 32767);
  const std::string source = big.WriteTo(dir / "big.ild");
  // Nine frames of 32 + 262,136 bytes lie before the last header. Ten frames repeated 200 times
  // make up the 2,000 of the show.
  constexpr std::int32_t kLast = 1 + 9 * (32 + 32767 * 8);
  const fs::path project = dir / "big.lsp";
  SaveProject(project, source, 1, 10, kLast, 200);
  const fs::path out = dir / "out.ild";
  WriteAllBytes(out, Filler(100000));
  const auto before = Entries(dir.path());

  VmbProcess exporter({"export", project, out});
  while (!exporter.Finished() && exporter.BytesWritten() < 20'000'000) std::this_thread::yield();
  // By now about 20 MB of over 500 are written, so the signal arrives in mid-export. The wait
  // above also ends if the process stops early, which the assertion on the signal then reports.
  exporter.Signal(GetParam());
  const CliResult r = exporter.Wait();
  ASSERT_EQ(r.signal, GetParam()) << "the export ended before the signal: " << r.exitCode << r.err;
  EXPECT_EQ(ReadAllBytes(out), Filler(100000));
  // SIGKILL cannot be caught, so no handler can tidy up; even then no unfinished file may be left
  // in the directory.
  EXPECT_EQ(Entries(dir.path()), before);
}

// Test names may contain only letters, digits and underscores; the texts for these three signals
// are single words.
INSTANTIATE_TEST_SUITE_P(Signals, VmbKilledExport, testing::Values(SIGKILL, SIGTERM, SIGINT),
                         [](const auto& test) { return std::string(strsignal(test.param)); });

TEST_F(VmbFileFaults, AFileSizeLimitIsReportedAndLeavesTheOldFiles) {
  const fs::path project = dir / "show.lsp";
  // Twenty entries of 2016 bytes each make an export of about 40 KB, well over the limit of 4096.
  SaveProject(project, ilda, 20, 3, kLastOffset);
  const Bytes oldProject = ReadAllBytes(project);
  const fs::path out = dir / "out";
  WriteAllBytes(out, Filler(1000));
  // Each new file is larger than the limit; the messages are not.
  const std::vector<std::vector<std::string>> commands = {
      {"export", project, out}, {"editlist", project, out}, {"add", project, ilda}};
  for (const auto& command : commands) {
    SCOPED_TRACE(command.front());
    const CliResult r = RunVmb(command, {.fileSizeLimit = 4096});
    // Writing past a file size limit raises SIGXFSZ, which by default ends the process. No signal
    // and status 1 mean that vmb outlived it and reported the failed write.
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Contains(r.err, ": File too large\n")) << r.err;
    EXPECT_EQ(ReadAllBytes(out), Filler(1000));
    EXPECT_EQ(ReadAllBytes(project), oldProject);
    EXPECT_EQ(Entries(dir.path()), (std::vector<fs::path>{"clip.ild", "out", "show.lsp"}));
  }
}

TEST_F(VmbFileFaults, AFullDiskUnderRenderLeavesTheOldImageWhole) {
  const fs::path image = dir / "frame.png";
  ASSERT_EQ(RunVmb({"render", "--frame", "3", ilda, image}).exitCode, 0);
  const Bytes old = ReadAllBytes(image);
  // Rendered with the same options as the limited run below, to learn how large that image would
  // be. It is removed again so that it does not appear in the final listing.
  ASSERT_EQ(RunVmb({"render", ilda, dir / "fresh.png"}).exitCode, 0);
  const auto size = fs::file_size(dir / "fresh.png");
  // The limit cuts the new image short but leaves room for the message.
  ASSERT_GE(size, 300u);
  fs::remove(dir / "fresh.png");

  // A file size limit stands in for the full disk: at least 300 bytes are needed and 200 allowed,
  // so the write fails part-way.
  const CliResult r = RunVmb({"render", ilda, image}, {.fileSizeLimit = 200});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(Contains(r.err, "Cannot write " + image.string() + ": File too large")) << r.err;
  EXPECT_EQ(ReadAllBytes(image), old);
  EXPECT_EQ(Entries(dir.path()), (std::vector<fs::path>{"clip.ild", "frame.png"}));
}

TEST_F(VmbFileFaults, InputsThatAreNoRegularFilesAreRefusedAtOnceForWhatTheyAre) {
  const fs::path pipe = dir / "pipe";
  // Opening a pipe for reading blocks until somebody opens it for writing, and nobody does here.
  // The deadline in the runs below turns such a hang into a failed test.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const fs::path folder = dir / "folder.ild";
  fs::create_directory(folder);
  const fs::path project = dir / "show.lsp";
  SaveProject(project, ilda, 1, 3, kLastOffset);
  const fs::path out = dir / "out.ild";
  struct Case {
    std::vector<std::string> arguments;
    std::string what;
  };
  const std::string asPipe = "it is a named pipe (FIFO), not a regular file";
  const std::string asFolder = "it is a directory, not a regular file";
  for (const Case& c : {Case{{"info", pipe}, asPipe}, Case{{"duration", pipe}, asPipe},
                        Case{{"render", pipe, out}, asPipe}, Case{{"list", pipe}, asPipe},
                        Case{{"export", pipe, out}, asPipe}, Case{{"add", pipe, ilda}, asPipe},
                        Case{{"add", project, pipe}, asPipe}, Case{{"info", folder}, asFolder},
                        Case{{"list", folder}, asFolder}}) {
    SCOPED_TRACE(c.arguments.front() + " " + c.arguments.at(1));
    const CliResult r = RunVmb(c.arguments, Within(std::chrono::seconds(20)));
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 1);
    // info and duration tell it in their report, the others as an error.
    EXPECT_TRUE(Contains(r.out + r.err, c.what)) << r.out << r.err;
    EXPECT_FALSE(fs::exists(out));
  }
  // Refusing the pipe as a clip must not have changed the project it was to be added to.
  EXPECT_EQ(ReadProjectFile(project).count, 1);
}

TEST_F(VmbFileFaults, AnEntryWhoseFileIsNoLongerARegularFileIsNamedInTheRefusal) {
  const fs::path project = dir / "show.lsp";
  SaveProject(project, ilda, 1, 3, kLastOffset);
  const fs::path out = dir / "out.ild";
  struct Case {
    void (*make)(const fs::path&);
    std::string what;
  };
  for (const Case& c :
       {Case{[](const fs::path& p) { fs::create_directory(p); }, "a directory"},
        Case{[](const fs::path& p) { ::mkfifo(p.c_str(), 0600); }, "a named pipe (FIFO)"}}) {
    SCOPED_TRACE(c.what);
    // In the second round this removes the directory made in the first, which works because it is
    // empty.
    fs::remove(ilda);
    c.make(ilda);
    const CliResult r = RunVmb({"export", project, out}, Within(std::chrono::seconds(20)));
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 1);
    // The message names the clip and not the project, so the user learns which entry to mend.
    EXPECT_TRUE(Contains(r.err, ilda + ": it is " + c.what + ", not a regular file")) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(out));
  }
}

TEST_F(VmbFileFaults, ALinkedTargetIsWrittenWhereTheLinkPointsAndALoopIsRefused) {
  const fs::path project = dir / "show.lsp";
  SaveProject(project, ilda, 1, 3, kLastOffset);
  fs::create_directory(dir / "shows");
  // The target is relative and so counts from the link's directory, not from the directory vmb
  // runs in.
  fs::create_symlink("shows/out.ild", dir / "out.ild");
  CliResult r = RunVmb({"export", project, dir / "out.ild"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "Show saved\n");
  EXPECT_TRUE(fs::is_symlink(dir / "out.ild"));
  EXPECT_EQ(fs::file_size(dir / "shows" / "out.ild"), std::size_t(3 * 32 + (40 + 80 + 120) * 8));

  // A link to itself has no file at its end, so the write must fail and leave the link as it is.
  fs::create_symlink("loop.txt", dir / "loop.txt");
  r = RunVmb({"editlist", project, dir / "loop.txt"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(Contains(r.err, "Too many levels of symbolic links")) << r.err;
  EXPECT_TRUE(fs::is_symlink(dir / "loop.txt"));
}

}  // namespace
}  // namespace vmb::test
