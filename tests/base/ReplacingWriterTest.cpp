/*
 * Drives ReplacingWriter through Open, Write and then Commit, Abandon or plain destruction, partly
 * directly and partly through ReplaceFileContents. Pattern supplies the content, and Entries lists
 * the folder afterwards, so the tests see both the target's bytes and any temporary left beside
 * it. Failures are provoked with real conditions: permission bits met by a normal user, a file
 * size limit, links, pipes, and signals raised in a forked child. After a failure the old content
 * has to be there unchanged.
 */
#include "base/ReplacingWriter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "base/EndSignals.h"
#include "support/Fakes.h"
#include "support/FileSizeLimit.h"
#include "support/IldaBuilder.h"
#include "support/NormalUser.h"

namespace vmb {
namespace {

using test::MessageOf;
using test::ReadAllBytes;
using test::TempDir;
using test::WriteAllBytes;
namespace fs = std::filesystem;

std::vector<std::uint8_t> Pattern(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  // i * 7 alone repeats after 256 bytes; adding i / 251 makes later blocks differ, so misplaced
  // pieces show. Byte 0 is 0, while byte 256 is 1792 + 1, which is 1 after the cut to eight bits.
  // A shorter pattern is the start of a longer one, so two patterns can differ in length alone.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = std::uint8_t(i * 7 + i / 251);
  return bytes;
}

std::vector<fs::path> Entries(const fs::path& dir) {
  std::vector<fs::path> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  // directory_iterator gives names in no set order; sorting lets the tests compare with fixed
  // lists, which must be in sorted order themselves.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ReplacingWriterTest, WritesManyPiecesOfAllSizesInOrder) {
  TempDir dir;
  const auto target = dir / "out.bin";
  // Small pieces that fill the buffer, one larger than the buffer, then small ones again.
  std::vector<std::vector<std::uint8_t>> pieces;
  // Sizes run from 4000 to 4299 bytes, 1,244,850 bytes in total, so that piece ends fall at uneven
  // places in the buffer.
  for (int i = 0; i < 300; ++i) pieces.push_back(Pattern(std::size_t(4000 + i)));
  pieces.push_back(Pattern(3 << 20));
  pieces.push_back(Pattern(5));
  std::vector<std::uint8_t> expected;
  ReplacingWriter writer(target);
  ASSERT_TRUE(writer.Open());
  for (const auto& p : pieces) {
    ASSERT_TRUE(writer.Write(p));
    expected.insert(expected.end(), p.begin(), p.end());
  }
  EXPECT_FALSE(fs::exists(target)) << "the target appears only on commit";
  ASSERT_TRUE(writer.Commit()) << writer.error();
  EXPECT_EQ(ReadAllBytes(target), expected);
  // The target being the one entry shows that the commit left no temporary behind.
  EXPECT_EQ(Entries(dir.path()), std::vector<fs::path>{"out.bin"});
}

TEST(ReplacingWriterTest, ReplacesALongerFileWholeAndKeepsItsPermissions) {
  TempDir dir;
  const auto target = dir / "old.lsp";
  WriteAllBytes(target, Pattern(10000));
  // 0640 differs from the 0644 that a new file gets under the usual umask, so finding it
  // afterwards means it was carried over from the old file.
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  EXPECT_EQ(MessageOf(ReplaceFileContents(target, Pattern(10))), "");
  EXPECT_EQ(ReadAllBytes(target), Pattern(10));
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(ReplacingWriterTest, WritingThroughASymbolicLinkReplacesTheFileItNames) {
  TempDir dir;
  WriteAllBytes(dir / "real.txt", Pattern(100));
  fs::create_symlink("real.txt", dir / "link.txt");
  EXPECT_EQ(MessageOf(ReplaceFileContents(dir / "link.txt", Pattern(3))), "");
  // Renaming the new file onto the link's own path would turn the link into a regular file and
  // leave real.txt as it was.
  EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
  EXPECT_EQ(ReadAllBytes(dir / "real.txt"), Pattern(3));
}

TEST(ReplacingWriterTest, AbandonedOrDestroyedWritersLeaveNothingBehind) {
  TempDir dir;
  WriteAllBytes(dir / "keep.ild", Pattern(50));
  {
    // Named mode gives the new file a path that can be checked. The block ends without Commit or
    // Abandon, so the removal is up to the destructor.
    ReplacingWriter writer(dir / "keep.ild", ReplacingWriter::NewFile::Named);
    ASSERT_TRUE(writer.Open());
    writer.Write(Pattern(20));
    EXPECT_TRUE(fs::exists(writer.temporaryPath()));
    // A rename works only within one file system, so the temporary has to lie in the target's own
    // folder.
    EXPECT_EQ(writer.temporaryPath().parent_path(), dir.path());
  }
  for (const auto mode :
       {ReplacingWriter::NewFile::Named, ReplacingWriter::NewFile::UnnamedWherePossible}) {
    ReplacingWriter writer(dir / "keep.ild", mode);
    ASSERT_TRUE(writer.Open());
    writer.Write(Pattern(3 << 20));
    writer.Abandon();
  }
  EXPECT_EQ(Entries(dir.path()), std::vector<fs::path>{"keep.ild"});
  EXPECT_EQ(ReadAllBytes(dir / "keep.ild"), Pattern(50));
}

TEST(ReplacingWriterTest, TheNewFileHasNoNameUntilItIsWhole) {
  TempDir dir;
  WriteAllBytes(dir / "show.ild", Pattern(50));
  ReplacingWriter writer(dir / "show.ild");
  ASSERT_TRUE(writer.Open());
  ASSERT_TRUE(writer.Write(Pattern(3 << 20)));
  // An empty path tells that the new file has no directory entry yet. A process that ended at this
  // point would leave nothing to remove, and a reader of the folder sees the old file alone.
  EXPECT_EQ(writer.temporaryPath(), fs::path());
  EXPECT_EQ(Entries(dir.path()), std::vector<fs::path>{"show.ild"});
  EXPECT_EQ(ReadAllBytes(dir / "show.ild"), Pattern(50));
  ASSERT_TRUE(writer.Commit()) << writer.error();
  EXPECT_EQ(Entries(dir.path()), std::vector<fs::path>{"show.ild"});
  EXPECT_EQ(ReadAllBytes(dir / "show.ild"), Pattern(3 << 20));
}

TEST(ReplacingWriterTest, ANameOfTheLongestLengthIsWrittenAndReplacedEitherWay) {
  TempDir dir;
  // NAME_MAX is the longest name a folder entry may have. A temporary named by adding a prefix or
  // suffix to this name would be refused as too long.
  const std::string longest(NAME_MAX, 'n');
  for (const auto mode :
       {ReplacingWriter::NewFile::Named, ReplacingWriter::NewFile::UnnamedWherePossible}) {
    // Once created, once replaced.
    for (const std::size_t size : {std::size_t(10), std::size_t(20)}) {
      ReplacingWriter writer(dir / longest, mode);
      ASSERT_TRUE(writer.Open()) << writer.error();
      ASSERT_TRUE(writer.Write(Pattern(size)));
      ASSERT_TRUE(writer.Commit()) << writer.error();
      EXPECT_EQ(ReadAllBytes(dir / longest), Pattern(size));
    }
    // The next mode has to start without a target again, or its first round would replace instead
    // of create.
    fs::remove(dir / longest);
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(ReplacingWriterTest, LinksAreFollowedToTheFileTheyNameWhichIsCreatedWhenMissing) {
  TempDir dir;
  fs::create_directory(dir / "sub");
  // chain.lsp leads by an absolute path to dangling.lsp, which leads by a relative one to
  // sub/new.lsp. The relative step counts from the link's folder, and its end does not exist
  // before the first write.
  fs::create_symlink("sub/new.lsp", dir / "dangling.lsp");
  fs::create_symlink(dir / "dangling.lsp", dir / "chain.lsp");
  fs::create_symlink("loop-b", dir / "loop-a");
  fs::create_symlink("loop-a", dir / "loop-b");

  EXPECT_EQ(MessageOf(ReplaceFileContents(dir / "chain.lsp", Pattern(7))), "");
  EXPECT_TRUE(fs::is_symlink(dir / "dangling.lsp"));
  EXPECT_TRUE(fs::is_symlink(dir / "chain.lsp"));
  EXPECT_EQ(ReadAllBytes(dir / "sub" / "new.lsp"), Pattern(7));
  // sub/new.lsp exists by now, so the same link is followed to a file that is replaced rather than
  // created.
  EXPECT_EQ(MessageOf(ReplaceFileContents(dir / "dangling.lsp", Pattern(9))), "");
  EXPECT_EQ(ReadAllBytes(dir / "sub" / "new.lsp"), Pattern(9));

  // loop-a and loop-b name each other, so following them never reaches a file. The write has to
  // end with an error and leave both links in place.
  EXPECT_EQ(MessageOf(ReplaceFileContents(dir / "loop-a", Pattern(7))),
            "File write error. Cannot write " + (dir / "loop-a").string() +
                ": Too many levels of symbolic links");
  EXPECT_TRUE(fs::is_symlink(dir / "loop-a"));
  EXPECT_EQ(Entries(dir.path()),
            (std::vector<fs::path>{"chain.lsp", "dangling.lsp", "loop-a", "loop-b", "sub"}));
  EXPECT_EQ(Entries(dir / "sub"), std::vector<fs::path>{"new.lsp"});
}

// A file a normal user may not write, and a folder that takes no new file.
class ReplacingWriterPermissionTest : public testing::Test {
 protected:
  void SetUp() override {
    // The normal user needs search permission on the top folder to reach anything below it;
    // without it each case would fail there and not at the file under test.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    fs::create_directory(dir / "open");
    fs::create_directory(dir / "closed");
    test::GiveToNormalUser(dir / "open");
    for (const char* name : {"open/keep.lsp", "closed/keep.lsp"}) {
      WriteAllBytes(dir / name, Pattern(3000));
      test::GiveToNormalUser(dir / name);
    }
    // Comes after keep.lsp is written, since a folder without write permission takes no new
    // entries unless root adds them. The file inside belongs to the normal user and stays
    // writable.
    ASSERT_EQ(::chmod((dir / "closed").c_str(), 0555), 0);
  }

  // Returns the message of the write, which is empty on success. The switch of user matters
  // because root is not held back by permission bits.
  static std::string WriteAsNormalUser(const fs::path& target, std::size_t size) {
    return test::AsNormalUser(
        [&] { return MessageOf(ReplaceFileContents(target, Pattern(size))); });
  }

  TempDir dir;
};

TEST_F(ReplacingWriterPermissionTest, AReadOnlyFileIsRefusedAndLeftAsItWas) {
  const fs::path target = dir / "open" / "keep.lsp";
  // The normal user owns the folder, so replacing the file by a rename would succeed despite mode
  // 0444. The refusal must therefore come from the file's own permissions.
  ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
  EXPECT_EQ(WriteAsNormalUser(target, 298),
            "File write error. Cannot write " + target.string() + ": Permission denied");
  EXPECT_EQ(ReadAllBytes(target), Pattern(3000));
  EXPECT_EQ(Entries(dir / "open"), std::vector<fs::path>{"keep.lsp"});
}

TEST_F(ReplacingWriterPermissionTest, AWritableFileInAClosedFolderIsWrittenInPlace) {
  const fs::path target = dir / "closed" / "keep.lsp";
  EXPECT_EQ(WriteAsNormalUser(target, 298), "");
  // Pattern(298) equals the first 298 bytes of the old 3000, so what this comparison proves is the
  // new length.
  EXPECT_EQ(ReadAllBytes(target), Pattern(298)) << "the old file's tail is cut off";
  EXPECT_EQ(Entries(dir / "closed"), std::vector<fs::path>{"keep.lsp"});
  // A new file cannot be made there at all.
  const fs::path fresh = dir / "closed" / "new.lsp";
  EXPECT_EQ(WriteAsNormalUser(fresh, 10),
            "File write error. Cannot create " + fresh.string() + ": Permission denied");
  EXPECT_EQ(Entries(dir / "closed"), std::vector<fs::path>{"keep.lsp"});
}

// A failure midway (an entry that cannot be read, a full disk) must not reach the file: the
// new content is made whole aside before the first byte of the target is written.
TEST_F(ReplacingWriterPermissionTest, AWriteInPlaceThatFailsLeavesTheFileAsItWas) {
  const fs::path target = dir / "closed" / "keep.lsp";
  const std::string abandoned = test::AsNormalUser([&] {
    ReplacingWriter writer(target);
    // On failure the writer's own error is returned, so the comparison with "abandoned" below
    // prints the cause.
    if (!writer.Open() || !writer.Write(Pattern(3 << 20))) return writer.error();
    writer.Abandon();
    return std::string("abandoned");
  });
  EXPECT_EQ(abandoned, "abandoned");
  EXPECT_EQ(ReadAllBytes(target), Pattern(3000));

  const std::string limited = test::AsNormalUser([&] {
    // The limit lies between the old 3000 bytes and the new 5000. Content written straight into
    // the target would have changed its length before the limit stopped it.
    test::FileSizeLimit limit(4096);
    return MessageOf(ReplaceFileContents(target, Pattern(5000)));
  });
  // rfind with position 0 can match only at the start, so this tests the beginning of the message
  // and leaves the system's reason at its end open.
  EXPECT_EQ(limited.rfind("File write error. Cannot write " + target.string() + ": ", 0), 0u)
      << limited;
  EXPECT_EQ(ReadAllBytes(target), Pattern(3000));
  EXPECT_EQ(Entries(dir / "closed"), std::vector<fs::path>{"keep.lsp"});
}

TEST(ReplacingWriterTest, StaleTemporariesOfOursAreRemovedByTheNextWriteInTheFolder) {
  TempDir dir;
  const auto makeOld = [&](const std::string& name) {
    const fs::path path = dir / name;
    // The folder case already exists when it gets here, so only its times are set back.
    if (!fs::exists(path)) WriteAllBytes(path, Pattern(10));
    // The two entries are the access and the modification time, both set two minutes into the
    // past.
    const timespec old[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, AT_SYMLINK_NOFOLLOW), 0);
  };
  // Only the first two are to go: a leading dot, a name, one to six digits and .tmp. The others
  // each miss one point: no number, no leading dot, seven digits, or a letter among the digits.
  for (const char* name : {".show.lsp.123456.tmp", ".a.1.tmp", ".other.tmp", "show.lsp.12.tmp",
                           ".x.1234567.tmp", ".x.12a.tmp"})
    makeOld(name);
  fs::create_directory(dir / ".folder.2.tmp");
  makeOld(".folder.2.tmp");
  // The name fits the pattern, but the file was just written, so its age alone keeps it.
  WriteAllBytes(dir / ".fresh.lsp.42.tmp", Pattern(10));
  std::vector<fs::path> kept = {".fresh.lsp.42.tmp", ".folder.2.tmp",  ".other.tmp",
                                ".x.12a.tmp",        ".x.1234567.tmp", "show.lsp.12.tmp"};
  // Giving a file to another user takes root's rights, so other runs leave this case out.
  if (::geteuid() == 0) {
    // Another user's temporary is theirs to remove.
    makeOld(".theirs.lsp.7.tmp");
    test::GiveToNormalUser(dir / ".theirs.lsp.7.tmp");
    kept.push_back(".theirs.lsp.7.tmp");
  }
  EXPECT_EQ(MessageOf(ReplaceFileContents(dir / "new.ild", Pattern(5))), "");
  kept.push_back("new.ild");
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(Entries(dir.path()), kept);
}

TEST(ReplacingWriterTest, AWriterThatRefusesLinksNeitherFollowsNorReplacesOne) {
  TempDir dir;
  WriteAllBytes(dir / "victim", Pattern(20));
  fs::create_symlink(dir / "victim", dir / "dac.dat");
  // This link names nothing, so following it would create "planted"; the folder listing at the end
  // shows that it was not created.
  fs::create_symlink(dir / "planted", dir / "general.dat");
  for (const char* name : {"dac.dat", "general.dat"}) {
    SCOPED_TRACE(name);
    ReplacingWriter writer(dir / name, ReplacingWriter::NewFile::UnnamedWherePossible,
                           Links::Refuse);
    EXPECT_FALSE(writer.Open());
    EXPECT_EQ(writer.error(), "File write error. Cannot replace " + (dir / name).string() +
                                  ": it is a symbolic link, not a regular file");
  }
  EXPECT_EQ(ReadAllBytes(dir / "victim"), Pattern(20));
  EXPECT_EQ(Entries(dir.path()), (std::vector<fs::path>{"dac.dat", "general.dat", "victim"}));
}

TEST(ReplacingWriterSignalTest, SigintSigtermAndSighupRemoveANamedNewFileBeforeTheyEnd) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    WriteAllBytes(dir / "show.ild", Pattern(50));
    // The signal has to end a whole process, so each round uses a child. The handlers are
    // installed there too and leave the test runner's own signals alone.
    const pid_t child = ::fork();
    if (child == 0) {
      InstallFileSignalHandling();
      // Named mode is needed here: an unnamed file would vanish with the process even if no
      // handler ran.
      ReplacingWriter writer(dir / "show.ild", ReplacingWriter::NewFile::Named);
      // _exit ends the child without destructors or the test runner's cleanup. Code 2 means that
      // the set-up failed, 3 that the process survived the signal.
      if (!writer.Open() || !writer.Write(Pattern(3 << 20)) || !fs::exists(writer.temporaryPath()))
        ::_exit(2);
      ::raise(signal);
      ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended with " << status;
    EXPECT_EQ(WTERMSIG(status), signal) << "the signal still ends the process";
    EXPECT_EQ(Entries(dir.path()), std::vector<fs::path>{"show.ild"});
    EXPECT_EQ(ReadAllBytes(dir / "show.ild"), Pattern(50));
  }
}

TEST(ReplacingWriterTest, FailuresAreReportedAndKeepTheOldFile) {
  TempDir dir;
  fs::create_directory(dir / "folder");
  WriteAllBytes(dir / "plain", Pattern(8));
  // A plain open for writing waits on a pipe that has no reader, so the writer has to notice what
  // the target is before it opens it that way.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  struct Case {
    fs::path target;
    const char* expected;  // the start of the message
  };
  // The first two targets have no usable parent folder: one is missing, the other is a regular
  // file. The last two exist but are no regular files, hence "replace" in place of "create".
  for (const Case& c : {Case{dir / "missing" / "x.lsp", "File write error. Cannot create "},
                        Case{dir / "plain" / "x.lsp", "File write error. Cannot create "},
                        Case{dir / "folder", "File write error. Cannot replace "},
                        Case{dir / "pipe", "File write error. Cannot replace "}}) {
    SCOPED_TRACE(c.target.string());
    const std::string message = MessageOf(ReplaceFileContents(c.target, Pattern(100)));
    EXPECT_EQ(message.rfind(c.expected, 0), 0u) << message;
    EXPECT_NE(message.find(c.target.string()), std::string::npos) << message;
  }
  EXPECT_TRUE(fs::is_directory(dir / "folder"));
  EXPECT_TRUE(fs::is_empty(dir / "folder"));
  EXPECT_EQ(ReadAllBytes(dir / "plain"), Pattern(8));
  EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
  EXPECT_EQ(Entries(dir.path()), (std::vector<fs::path>{"folder", "pipe", "plain"}));
}

TEST(ReplacingWriterTest, AFullDiskIsReportedAndTheOldFileStays) {
  TempDir dir;
  const auto target = dir / "show.ild";
  WriteAllBytes(target, Pattern(1000));
  // Both a write the buffer takes whole and one that fails only when flushed on commit.
  for (const std::size_t size : {std::size_t(5000), std::size_t(3 << 20)}) {
    SCOPED_TRACE(size);
    std::string message;
    {
      // The limit lives in its own block, so the checks and the test runner's output come after
      // its end.
      test::FileSizeLimit limit(4096);
      message = MessageOf(ReplaceFileContents(target, Pattern(size)));
    }
    EXPECT_EQ(message.rfind("File write error. Cannot write " + target.string() + ": ", 0), 0u)
        << message;
    EXPECT_EQ(ReadAllBytes(target), Pattern(1000));
    EXPECT_EQ(Entries(dir.path()), std::vector<fs::path>{"show.ild"});
  }
}

}  // namespace
}  // namespace vmb
