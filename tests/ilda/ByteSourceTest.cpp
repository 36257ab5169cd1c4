/*
 * Checks how FileSource opens and reads files: what it refuses, whether it maps a file or reads
 * it, and what a caller gets when the file shrinks while open. Open returns a Result that owns the
 * source, ReadAt returns the count of bytes it could give, and IldaReader takes the source over
 * for the tests that go through sections. The tests work on real pipes, sockets and truncated
 * files, because the behaviour at stake is the kernel's as much as the program's. The access cases
 * run the same checks mapped and through reads, which must not differ in the bytes they deliver.
 */
#include "ilda/ByteSource.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "base/RegularFile.h"
#include "ilda/IldaFile.h"
#include "ilda/IldaReader.h"
#include "ilda/SectionCursor.h"
#include "support/Fakes.h"
#include "support/IldaBuilder.h"

namespace vmb {
namespace {

using test::MessageOf;
using test::TempDir;
namespace fs = std::filesystem;

// A socket bound to `path`, open while the object lives.
class BoundSocket {
 public:
  // The bind creates the socket's file at `path`. The address starts zeroed and one byte less than
  // its size is copied, so the path stays terminated; it has to fit into sun_path. The result is
  // kept in bound_ for the test to assert.
  explicit BoundSocket(const fs::path& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    bound_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  // Closing the descriptor does not remove the socket's file from the directory.
  ~BoundSocket() { ::close(fd_); }
  bool bound() const { return bound_; }

 private:
  int fd_;
  bool bound_ = false;
};

TEST(FileSourceTest, OpensARegularFileWithItsSizeAndBytes) {
  TempDir dir;
  test::WriteAllBytes(dir / "a.ild", {1, 2, 3, 4, 5});
  Result<std::unique_ptr<FileSource>> source = FileSource::Open((dir / "a.ild").string());
  ASSERT_TRUE(source) << source.message();
  EXPECT_EQ(source.value()->Size(), 5);
  // From offset 2 only three of the five bytes are left, so the count is 3 and the fourth element
  // is 0.
  std::vector<std::uint8_t> out(4);
  EXPECT_EQ(source.value()->ReadAt(2, out), 3u);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{3, 4, 5, 0}));
}

TEST(FileSourceTest, RefusesWhatIsNoRegularFileAtOnceSayingWhatItIs) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  fs::create_directory(dir / "folder");
  const BoundSocket socket(dir / "socket");
  ASSERT_TRUE(socket.bound());
  struct Case {
    fs::path path;
    const char* what;
  };
  // A pipe with no writer would hold an ordinary open for good.
  for (const Case& c :
       {Case{dir / "pipe", "a named pipe (FIFO)"}, Case{dir / "folder", "a directory"},
        Case{"/dev/null", "a character device"}, Case{dir / "socket", "a socket"}}) {
    SCOPED_TRACE(c.path.string());
    EXPECT_EQ(MessageOf(FileSource::Open(c.path.string())), "File open error. Cannot open " +
                                                                c.path.string() + ": it is " +
                                                                c.what + ", not a regular file");
  }
  // A path that does not exist gets the system's own error text instead of a kind of file.
  EXPECT_EQ(
      MessageOf(FileSource::Open((dir / "missing").string())),
      "File open error. Cannot open " + (dir / "missing").string() + ": No such file or directory");
}

// Opening a device can set it going, and opening a pipe wakes the writer that waits on it:
// what is no regular file is refused by what it is before any open.
TEST(FileSourceTest, WhatIsNoRegularFileIsRefusedWithoutBeingOpened) {
  TempDir dir;
  const fs::path pipe = dir / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Without IN_NONBLOCK the read below would wait for an event that must not come.
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, pipe.c_str(), IN_OPEN), 0);
  // Both ways of reading a file are held to the rule, since one open by either would put an event
  // in the queue.
  EXPECT_FALSE(FileSource::Open(pipe.string()).ok());
  EXPECT_FALSE(ReadSmallFile(pipe.string(), 10).ok());
  char events[256];
  // -1 with EAGAIN means that the queue is empty, so no open was seen.
  EXPECT_EQ(::read(watch, events, sizeof events), -1) << "the pipe was opened";
  EXPECT_EQ(errno, EAGAIN);
  // The watch itself sees an open.
  const int opened = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  // O_NONBLOCK lets the reading end open although the pipe has no writer. The event that follows
  // proves that the empty queue above was not due to a dead watch.
  ASSERT_GE(opened, 0);
  EXPECT_GT(::read(watch, events, sizeof events), 0);
  ::close(opened);
  ::close(watch);
}

// An access mode to ask for and whether the source should then report a mapping.
struct AccessCase {
  FileAccess access;
  bool mapped;
};
constexpr AccessCase kAccessCases[] = {{FileAccess::Mapped, true}, {FileAccess::Reads, false}};

TEST(FileSourceTest, ReadsTheSameBytesMappedOrThroughReads) {
  TempDir dir;
  std::vector<std::uint8_t> bytes(10000);
  // As 7 is odd, any 256 bytes in a row all differ, so a read that starts a few bytes off cannot
  // match.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(i * 7 + 3);
  test::WriteAllBytes(dir / "a.ild", bytes);
  for (const AccessCase& c : kAccessCases) {
    SCOPED_TRACE(c.mapped ? "mapped" : "reads");
    Result<std::unique_ptr<FileSource>> source =
        FileSource::Open((dir / "a.ild").string(), c.access);
    ASSERT_TRUE(source) << source.message();
    FileSource& file = *source.value();
    EXPECT_EQ(file.IsMapped(), c.mapped);
    // A mapped file offers all its bytes in place; one that is read offers an empty span, and
    // callers have to go through ReadAt.
    EXPECT_EQ(file.InPlace().size(), c.mapped ? bytes.size() : 0u);
    std::vector<std::uint8_t> out(64, 0xEE);
    // Within a page, across the page boundary at 4096, at the end, past the end.
    EXPECT_EQ(file.ReadAt(100, out), 64u);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin() + 100));
    EXPECT_EQ(file.ReadAt(4090, out), 64u);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin() + 4090));
    // 64 bytes are asked for at 9990 of 10000, so 10 arrive; only those are compared.
    EXPECT_EQ(file.ReadAt(9990, out), 10u);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 10, bytes.begin() + 9990));
    // An offset at the size or below zero gives a count of 0, not an error.
    EXPECT_EQ(file.ReadAt(10000, out), 0u);
    EXPECT_EQ(file.ReadAt(-1, out), 0u);
  }
}

// mmap refuses a length of 0, so an empty file has to take the way through reads even with the
// default access.
TEST(FileSourceTest, AnEmptyFileIsReadWithoutAMapping) {
  TempDir dir;
  test::WriteAllBytes(dir / "empty.ild", {});
  Result<std::unique_ptr<FileSource>> source = FileSource::Open((dir / "empty.ild").string());
  ASSERT_TRUE(source) << source.message();
  EXPECT_FALSE(source.value()->IsMapped());
  std::vector<std::uint8_t> out(8);
  EXPECT_EQ(source.value()->ReadAt(0, out), 0u);
}

TEST(FileSourceTest, FilesOpenPastWhatTheGuardHoldsAreReadThroughReads) {
  TempDir dir;
  const std::string path = test::IldaBuilder().FrameOf(1, 10).End().WriteTo(dir / "a.ild");
  std::vector<std::unique_ptr<FileSource>> sources;
  // The sources stay in the vector, so all 400 are open at the same time.
  for (int i = 0; i < 400; ++i) {
    Result<std::unique_ptr<FileSource>> source = FileSource::Open(path);
    ASSERT_TRUE(source) << source.message();
    sources.push_back(std::move(source.value()));
  }
  const auto mapped =
      std::count_if(sources.begin(), sources.end(), [](const auto& s) { return s->IsMapped(); });
  // Some but not all are mapped: the test relies on the limit lying below 400, not on its exact
  // value.
  EXPECT_GT(mapped, 0);
  EXPECT_LT(mapped, 400);
  // Mapped or not, a source must deliver the file's first bytes.
  for (auto& source : sources) {
    std::array<std::uint8_t, 4> signature{};
    ASSERT_EQ(source->ReadAt(0, signature), 4u);
    EXPECT_EQ(std::string(signature.begin(), signature.end()), "ILDA");
  }
}

// Another program cuts the file short while it is open: what lay past the new end reads as
// zeros, mapped or not, and nothing faults.
TEST(FileSourceTest, AFileCutShortWhileOpenReadsAsZerosPastItsNewEnd) {
  for (const AccessCase& c : kAccessCases) {
    SCOPED_TRACE(c.mapped ? "mapped" : "reads");
    TempDir dir;
    test::IldaBuilder builder;
    for (int i = 0; i < 40; ++i) builder.FrameOf(1, 500);  // 3032 bytes a frame
    const std::string path = builder.End().WriteTo(dir / "cut.ild");
    Result<std::unique_ptr<FileSource>> source = FileSource::Open(path, c.access);
    ASSERT_TRUE(source) << source.message();
    ASSERT_EQ(source.value()->IsMapped(), c.mapped);
    IldaReader reader(std::move(source.value()));
    // Positions count from 1, so the tenth frame starts at 1 + 9 * 3032 = 27289. The cursor is
    // made before the cut, while its header is still there to give the 500 points.
    SectionCursor tenth(reader, 1 + 9 * 3032);
    ASSERT_EQ(tenth.Points(), 500);
    ASSERT_EQ(::truncate(path.c_str(), 1000), 0);

    // The records of a frame now gone, and of the first frame, cut at byte 1000.
    const std::span<const std::uint8_t> gone = tenth.ReadRecords();
    EXPECT_TRUE(std::all_of(gone.begin(), gone.end(), [](std::uint8_t b) { return b == 0; }));
    // The first frame's header lies within the 1000 bytes that are left, so its records are still
    // asked for in full: 500 * 6 = 3000 bytes.
    SectionCursor first(reader, 1);
    const std::span<const std::uint8_t> cut = first.ReadRecords();
    ASSERT_EQ(cut.size(), 3000u);
    EXPECT_NE(cut[0], 0);
    // The records start after the 32-byte header, so byte 1000 of the file is byte 968 of the
    // records.
    EXPECT_TRUE(
        std::all_of(cut.begin() + (1000 - 32), cut.end(), [](std::uint8_t b) { return b == 0; }));
    // The walk accepts the first section by its header alone. The next header, at offset 3032,
    // reads as zeros and has no signature, which ends the walk.
    const Walk walk = WalkSections(reader);
    EXPECT_EQ(walk.sections.size(), 1u);
    EXPECT_EQ(walk.end, WalkEnd::BadHeader);
  }
}

// The guard answers only for its own mappings: a fault on any other mapping of a file cut
// short still ends the program.
TEST(FileSourceDeathTest, AFaultOutsideTheGuardedMappingsStillEndsTheProgram) {
  TempDir dir;
  const std::string path = test::IldaBuilder().FrameOf(1, 2000).End().WriteTo(dir / "a.ild");
  // Held open so that the guard has a mapping to watch while the other one faults.
  Result<std::unique_ptr<FileSource>> guarded = FileSource::Open(path);
  ASSERT_TRUE(guarded && guarded.value()->IsMapped());
  // The block runs in a child process. It maps the file by itself, cuts it to nothing and touches
  // byte 8192; a page beyond the end of a file raises SIGBUS. The pointer is volatile and the byte
  // is printed, so the read cannot be optimised away.
  EXPECT_DEATH(
      {
        const int fd = ::open(path.c_str(), O_RDONLY);
        auto* bytes = static_cast<volatile const std::uint8_t*>(
            ::mmap(nullptr, 12000, PROT_READ, MAP_SHARED, fd, 0));
        (void)::truncate(path.c_str(), 0);
        std::fprintf(stderr, "%d\n", bytes[8192]);
      },
      "");
}

}  // namespace
}  // namespace vmb
