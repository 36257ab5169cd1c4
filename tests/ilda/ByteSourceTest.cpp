#include "ilda/ByteSource.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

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
  explicit BoundSocket(const fs::path& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    bound_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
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
  EXPECT_EQ(
      MessageOf(FileSource::Open((dir / "missing").string())),
      "File open error. Cannot open " + (dir / "missing").string() + ": No such file or directory");
}

}  // namespace
}  // namespace vmb
