#include "base/ReplacingWriter.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "base/FileErrors.h"

namespace vmb {
namespace {

constexpr std::size_t kBufferSize = 1 << 20;
// The system's own limit for resolving a path.
constexpr int kMaxLinkHops = 40;
constexpr int kNameAttempts = 16;

std::string Reason(int errorNumber) {
  return std::strerror(errorNumber);
}

struct FollowedPath {
  std::filesystem::path path;
  int error = 0;
};

// The file a write to `path` lands in: each symbolic link is replaced by the path it holds, a
// relative one taken from the link's folder. A dangling link ends at the name it holds.
FollowedPath FollowLinks(std::filesystem::path path) {
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return {path};
    char held[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), held, sizeof held);
    if (length < 0) return {path, errno};
    if (std::size_t(length) >= sizeof held) return {path, ENAMETOOLONG};
    const std::filesystem::path next(std::string(held, std::size_t(length)));
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return {path, ELOOP};
}

// A hidden name beside `name` that is itself never too long where `name` is not.
std::filesystem::path TemporaryName(const std::filesystem::path& folder, const std::string& name) {
  static thread_local std::minstd_rand numbers(std::random_device{}());
  const std::string suffix = "." + std::to_string(numbers() % 1000000) + ".tmp";
  const std::size_t room = NAME_MAX - 1 - suffix.size();
  return folder / ("." + name.substr(0, room) + suffix);
}

// The errors with which a folder refuses every new file, unnamed or named.
bool FolderRefusesNewFiles(int error) {
  return error == EACCES || error == EPERM || error == EROFS;
}

// Unnamed files are given their name through /proc, which must be there to use them.
bool UnnamedFilesCanBeNamed() {
  return ::access("/proc/self/fd", X_OK) == 0;
}

}  // namespace

ReplacingWriter::ReplacingWriter(std::filesystem::path target, NewFile newFile)
    : given_(std::move(target)), target_(given_), newFile_(newFile) {}

ReplacingWriter::~ReplacingWriter() {
  Abandon();
}

bool ReplacingWriter::Fail(const std::string& what, int errorNumber) {
  return Fail(what, Reason(errorNumber));
}

bool ReplacingWriter::Fail(const std::string& what, const std::string& reason) {
  if (error_.empty())
    error_ = "File write error. Cannot " + what + " " + given_.string() + ": " + reason;
  return false;
}

std::filesystem::path ReplacingWriter::Folder() const {
  const std::filesystem::path folder = target_.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

bool ReplacingWriter::Open() {
  Abandon();
  error_.clear();
  written_ = 0;
  const FollowedPath followed = FollowLinks(given_);
  target_ = followed.path;
  if (followed.error != 0) return Fail("write", followed.error);
  if (target_.filename().empty()) return Fail("create", EISDIR);
  // Only a regular file is replaced: renaming over a device or a pipe would put a plain file
  // in its place, and a directory would refuse only after all the work.
  struct stat old {};
  const bool exists = ::stat(target_.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) return Fail("replace", EISDIR);
  if (exists && !S_ISREG(old.st_mode))
    return Fail("replace", "it is " + FileKindName(old.st_mode) + ", not a regular file");
  if (exists && ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0)
    return Fail("write", errno);
  const int error = CreateNewFile();
  if (error != 0 && !(exists && FolderRefusesNewFiles(error))) return Fail("create", error);
  if (error != 0) {
    // The file is writable where its folder is not: it is written in place.
    fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) return Fail("write", errno);
    mode_ = Mode::InPlace;
  } else if (exists) {
    // A replaced file keeps its permissions.
    ::fchmod(fd_, old.st_mode & 07777);
  }
  buffer_.clear();
  buffer_.reserve(kBufferSize);
  return true;
}

// 0, or the error with which the folder refused the new file.
int ReplacingWriter::CreateNewFile() {
  const std::filesystem::path folder = Folder();
  if (newFile_ == NewFile::UnnamedWherePossible && UnnamedFilesCanBeNamed()) {
    // The mode 0666 lets the umask decide, as for any new file.
    fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      mode_ = Mode::Unnamed;
      return 0;
    }
    // These say that the file system has no unnamed files; anything else is the folder's
    // answer for a named file too.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
  }
  return CreateNamedFile(folder);
}

int ReplacingWriter::CreateNamedFile(const std::filesystem::path& folder) {
  const CleanupSignalsHeld held;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    temporary_ = TemporaryName(folder, target_.filename().string());
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      registration_ = TemporaryFileRegistration(temporary_);
      mode_ = Mode::Named;
      return 0;
    }
    if (errno != EEXIST) break;
  }
  const int error = errno;
  temporary_.clear();
  return error;
}

bool ReplacingWriter::Write(std::span<const std::uint8_t> bytes) {
  if (failed()) return false;
  if (fd_ < 0) return Fail("write", EBADF);
  if (buffer_.size() + bytes.size() > kBufferSize && !Flush()) return false;
  if (bytes.size() >= kBufferSize) return WriteAll(bytes.data(), bytes.size());
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  return true;
}

bool ReplacingWriter::Write(const std::string& text) {
  return Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

bool ReplacingWriter::WriteAll(const std::uint8_t* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd_, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail("write", errno);
    }
    done += std::size_t(n);
  }
  written_ += size;
  return true;
}

bool ReplacingWriter::Flush() {
  const bool ok = WriteAll(buffer_.data(), buffer_.size());
  buffer_.clear();
  return ok;
}

void ReplacingWriter::CloseFile() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool ReplacingWriter::Commit() {
  if (fd_ < 0 && !failed()) Fail("write", EBADF);
  if (!failed()) Flush();
  if (!failed() && mode_ == Mode::InPlace && ::ftruncate(fd_, off_t(written_)) != 0)
    Fail("write", errno);
  // The data must be on disk before the name points at it, or a crash could leave an empty
  // file where the old one was.
  if (!failed() && ::fsync(fd_) != 0) Fail("write", errno);
  if (!failed() && mode_ == Mode::Unnamed) NameUnnamedFile();
  if (fd_ >= 0) {
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0 && !failed()) Fail("write", errno);
  }
  if (!failed() && mode_ == Mode::Named) RenameOverTarget();
  if (!failed() && mode_ != Mode::InPlace) SyncFolder();
  if (failed()) {
    Abandon();
    return false;
  }
  mode_ = Mode::Closed;
  return true;
}

bool ReplacingWriter::NameUnnamedFile() {
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    mode_ = Mode::Closed;
    return true;
  }
  if (errno != EEXIST) return Fail("replace", errno);
  // A name cannot be linked over an existing file: the new file takes a temporary name, which
  // is then renamed over the old one.
  const CleanupSignalsHeld held;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    temporary_ = TemporaryName(Folder(), target_.filename().string());
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      registration_ = TemporaryFileRegistration(temporary_);
      mode_ = Mode::Named;
      return true;
    }
    if (errno != EEXIST) break;
  }
  const int error = errno;
  temporary_.clear();
  return Fail("replace", error);
}

bool ReplacingWriter::RenameOverTarget() {
  const CleanupSignalsHeld held;
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) return Fail("replace", errno);
  registration_.Release();
  temporary_.clear();
  return true;
}

// The new name must outlast a crash as the data does. A folder that cannot be opened for
// reading cannot be synced and is left to the system.
void ReplacingWriter::SyncFolder() {
  const int folder = ::open(Folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  if (::fsync(folder) != 0 && errno == EIO) Fail("write", EIO);
  ::close(folder);
}

void ReplacingWriter::Abandon() {
  CloseFile();
  buffer_.clear();
  if (!temporary_.empty()) {
    const CleanupSignalsHeld held;
    ::unlink(temporary_.c_str());
    registration_.Release();
  }
  temporary_.clear();
  mode_ = Mode::Closed;
}

Status ReplaceFileContents(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  ReplacingWriter writer(path);
  if (writer.Open() && writer.Write(bytes) && writer.Commit()) return {};
  return Failure{writer.error()};
}

}  // namespace vmb
