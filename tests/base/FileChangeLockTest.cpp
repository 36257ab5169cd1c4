/*
 * Checks that a FileChangeLock locks the folder that holds the real file, releases it when
 * destroyed, and reports a folder it cannot lock through held() and status().
 */
#include "base/FileChangeLock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "support/IldaBuilder.h"
#include "support/NormalUser.h"

namespace vmb {
namespace {

namespace fs = std::filesystem;

// Whether another holder could take the lock of `folder` now.
bool FolderIsLocked(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  // An flock belongs to one open of the folder, so this second descriptor conflicts with a
  // FileChangeLock even in the same process. LOCK_NB turns the wait into EWOULDBLOCK, and a lock
  // taken here goes away with the close.
  const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return locked;
}

TEST(FileChangeLockTest, ALinkedFileIsLockedInTheFolderTheWriteLandsIn) {
  test::TempDir dir;
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b");
  test::WriteAllBytes(dir / "a" / "show.lsp", {1});
  fs::create_symlink("../a/show.lsp", dir / "b" / "link.lsp");
  {
    const FileChangeLock lock(dir / "b" / "link.lsp");
    ASSERT_TRUE(lock.held()) << lock.status().message();
    EXPECT_TRUE(FolderIsLocked(dir / "a"));
    EXPECT_FALSE(FolderIsLocked(dir / "b"));
  }
  EXPECT_FALSE(FolderIsLocked(dir / "a"));
}

TEST(FileChangeLockTest, AFolderThatCannotBeLockedIsToldAndHoldsNoLock) {
  test::TempDir dir;
  fs::create_directories(dir / "write-only");
  test::GiveToNormalUser(dir / "write-only");
  // Mode 0333 leaves write and search permission but no read permission, so opening the folder for
  // reading fails.
  ASSERT_EQ(::chmod((dir / "write-only").c_str(), 0333), 0);
  const fs::path file = dir / "write-only" / "show.lsp";
  EXPECT_EQ(test::AsNormalUser([&] {
              const FileChangeLock lock(file);
              return lock.held() ? std::string("held") : lock.status().message();
            }),
            "File write error. Cannot lock the folder " + (dir / "write-only").string() +
                " to change " + file.string() + ": Permission denied. Nothing was changed.");
  // Gives the owner read access back, so that the folder can be listed again.
  ASSERT_EQ(::chmod((dir / "write-only").c_str(), 0755), 0);
}

}  // namespace
}  // namespace vmb
