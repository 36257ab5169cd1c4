#include "base/ReplacingWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "base/FileErrors.h"
#include "base/Links.h"

namespace vmb {
namespace {

constexpr std::size_t kBufferSize = 1 << 20;
constexpr int kNameAttempts = 16;
constexpr const char kTemporarySuffix[] = ".tmp";
constexpr std::size_t kTemporaryDigits = 6;
// A temporary of ours this old has no writer left: none takes a minute between naming its
// file and renaming it.
constexpr std::chrono::seconds kStaleAfter{60};

std::string Reason(int errorNumber) {
  return std::strerror(errorNumber);
}

// A hidden name beside `name` that is itself never too long where `name` is not:
// ".NAME.NNNNNN.tmp", NAME cut to fit.
std::string TemporaryName(const std::string& name) {
  static thread_local std::minstd_rand numbers(std::random_device{}());
  const std::string suffix = "." + std::to_string(numbers() % 1000000) + kTemporarySuffix;
  const std::size_t room = NAME_MAX - 1 - suffix.size();
  return "." + name.substr(0, room) + suffix;
}

bool IsTemporaryName(std::string_view name) {
  const std::string_view suffix = kTemporarySuffix;
  if (name.size() < 1 + 1 + 2 + suffix.size() || name.front() != '.' || !name.ends_with(suffix))
    return false;
  name.remove_suffix(suffix.size());
  std::size_t digits = 0;
  while (digits < name.size() && name[name.size() - 1 - digits] >= '0' &&
         name[name.size() - 1 - digits] <= '9')
    ++digits;
  // ".", at least one character of the target's name, ".", the number.
  return digits >= 1 && digits <= kTemporaryDigits && name.size() >= digits + 3 &&
         name[name.size() - 1 - digits] == '.';
}

// The errors with which a folder refuses every new file, unnamed or named.
bool FolderRefusesNewFiles(int error) {
  return error == EACCES || error == EPERM || error == EROFS;
}

// Unnamed files are given their name through /proc, which must be there to use them.
bool UnnamedFilesCanBeNamed() {
  return ::access("/proc/self/fd", X_OK) == 0;
}

// A file without a name, for content kept aside: in the system's temporary folder, or in
// memory where that takes none.
int CreateAsideFile() {
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string folder = tmpdir != nullptr && tmpdir[0] == '/' ? tmpdir : "/tmp";
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  return ::memfd_create("vortimundelbrasque-new-content", MFD_CLOEXEC);
}

// The bytes of the disk free to the user under the file open as `fd`, or -1 when unknown.
std::int64_t FreeBytes(int fd) {
  struct statvfs info {};
  if (::fstatvfs(fd, &info) != 0) return -1;
  return std::int64_t(info.f_bavail) * std::int64_t(info.f_frsize);
}

}  // namespace

ReplacingWriter::ReplacingWriter(std::filesystem::path target, NewFile newFile, Links links)
    : given_(std::move(target)), target_(given_), newFile_(newFile), links_(links) {}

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

bool ReplacingWriter::Open() {
  Abandon();
  error_.clear();
  written_ = 0;
  prepared_ = false;
  if (links_ == Links::Follow) {
    const FollowedPath followed = FollowLinks(given_);
    target_ = followed.path;
    if (followed.error != 0) return Fail("write", followed.error);
  }
  name_ = target_.filename().string();
  if (name_.empty() || name_ == "." || name_ == "..") return Fail("create", EISDIR);
  if (!OpenFolder()) return false;
  // Only a regular file is replaced: renaming over a device or a pipe would put a plain file
  // in its place, and a directory would refuse only after all the work.
  struct stat old {};
  const bool exists = ::fstatat(folder_, name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists && S_ISDIR(old.st_mode)) return Fail("replace", EISDIR);
  if (exists && !S_ISREG(old.st_mode))
    return Fail("replace", "it is " + FileKindName(old.st_mode) + ", not a regular file");
  if (exists && ::faccessat(folder_, name_.c_str(), W_OK, AT_EACCESS) != 0)
    return Fail("write", errno);
  RemoveStaleTemporaryFiles(folder_);
  const int error = CreateNewFile();
  if (error != 0 && !(exists && FolderRefusesNewFiles(error))) return Fail("create", error);
  // The file is writable where its folder is not: it is written in place.
  if (error != 0 && !OpenInPlace()) return false;
  // A replaced file keeps its permissions.
  if (error == 0 && exists) ::fchmod(fd_, old.st_mode & 07777);
  buffer_.clear();
  buffer_.reserve(kBufferSize);
  return true;
}

// The folder is opened once and every later step works inside it, so that a folder renamed or
// replaced by a link meanwhile cannot turn a step elsewhere. One the user may not read is held
// as a path only: it cannot be synced or swept.
bool ReplacingWriter::OpenFolder() {
  const std::filesystem::path folder = FolderOf(target_);
  folder_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0 && errno == EACCES)
    folder_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0) return Fail("create", errno);
  return true;
}

// 0, or the error with which the folder refused the new file.
int ReplacingWriter::CreateNewFile() {
  if (newFile_ == NewFile::UnnamedWherePossible && UnnamedFilesCanBeNamed()) {
    // The mode 0666 lets the umask decide, as for any new file.
    fd_ = ::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      mode_ = Mode::Unnamed;
      return 0;
    }
    // These say that the file system has no unnamed files; anything else is the folder's
    // answer for a named file too.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
  }
  return CreateNamedFile();
}

int ReplacingWriter::CreateNamedFile() {
  const CleanupSignalsHeld held;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string name = TemporaryName(name_);
    fd_ =
        ::openat(folder_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      temporary_ = FolderOf(target_) / name;
      registration_ = TemporaryFileRegistration(temporary_);
      mode_ = Mode::Named;
      return 0;
    }
    if (errno != EEXIST) break;
  }
  return errno;
}

bool ReplacingWriter::OpenInPlace() {
  const int noFollow = links_ == Links::Refuse ? O_NOFOLLOW : 0;
  targetFd_ =
      ::openat(folder_, name_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | noFollow);
  if (targetFd_ < 0) return Fail("write", errno);
  struct stat info {};
  if (::fstat(targetFd_, &info) != 0) return Fail("write", errno);
  if (!S_ISREG(info.st_mode))
    return Fail("replace", "it is " + FileKindName(info.st_mode) + ", not a regular file");
  fd_ = CreateAsideFile();
  if (fd_ < 0) return Fail("write", errno);
  mode_ = Mode::InPlace;
  return true;
}

bool ReplacingWriter::Write(std::span<const std::uint8_t> bytes) {
  if (failed()) return false;
  if (fd_ < 0 || prepared_) return Fail("write", EBADF);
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

void ReplacingWriter::CloseFiles() {
  for (int* fd : {&fd_, &targetFd_, &folder_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

bool ReplacingWriter::Prepare() {
  if (prepared_) return !failed();
  if (fd_ < 0 && !failed()) Fail("write", EBADF);
  if (!failed()) Flush();
  if (mode_ == Mode::InPlace) {
    if (!failed()) ReserveRoomInPlace();
  } else if (!failed() && ::fsync(fd_) != 0) {
    // The data must be on disk before the name points at it, or a crash could leave an empty
    // file where the old one was.
    Fail("write", errno);
  }
  if (failed()) {
    Abandon();
    return false;
  }
  prepared_ = true;
  return true;
}

// Everything that could stop the copy over the target midway is checked first: the process's
// file-size limit, and room on the disk, reserved where the file system can reserve it.
bool ReplacingWriter::ReserveRoomInPlace() {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      written_ > limit.rlim_cur)
    return Fail("write", EFBIG);
  if (written_ == 0) return true;
  if (::fallocate(targetFd_, FALLOC_FL_KEEP_SIZE, 0, off_t(written_)) == 0) return true;
  if (errno != EOPNOTSUPP && errno != ENOSYS) return Fail("write", errno);
  struct stat info {};
  if (::fstat(targetFd_, &info) != 0) return Fail("write", errno);
  const std::int64_t growth = std::int64_t(written_) - std::int64_t(info.st_blocks) * 512;
  const std::int64_t free = FreeBytes(targetFd_);
  if (growth > 0 && free >= 0 && free < growth) return Fail("write", ENOSPC);
  return true;
}

bool ReplacingWriter::Commit() {
  if (!Prepare()) return false;
  if (mode_ == Mode::InPlace) {
    CopyOverTarget();
  } else {
    if (mode_ == Mode::Unnamed) NameUnnamedFile();
    if (fd_ >= 0 && ::close(fd_) != 0 && !failed()) Fail("write", errno);
    fd_ = -1;
    if (!failed() && mode_ == Mode::Named) RenameOverTarget();
    if (!failed()) SyncFolder();
  }
  if (failed()) {
    Abandon();
    return false;
  }
  CloseFiles();
  mode_ = Mode::Closed;
  prepared_ = false;
  return true;
}

bool ReplacingWriter::NameUnnamedFile() {
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  if (::linkat(AT_FDCWD, self.c_str(), folder_, name_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    mode_ = Mode::Closed;
    return true;
  }
  if (errno != EEXIST) return Fail("replace", errno);
  // A name cannot be linked over an existing file: the new file takes a temporary name, which
  // is then renamed over the old one.
  const CleanupSignalsHeld held;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string name = TemporaryName(name_);
    if (::linkat(AT_FDCWD, self.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      temporary_ = FolderOf(target_) / name;
      registration_ = TemporaryFileRegistration(temporary_);
      mode_ = Mode::Named;
      return true;
    }
    if (errno != EEXIST) break;
  }
  return Fail("replace", errno);
}

bool ReplacingWriter::RenameOverTarget() {
  const CleanupSignalsHeld held;
  const std::string name = temporary_.filename().string();
  if (::renameat(folder_, name.c_str(), folder_, name_.c_str()) != 0) return Fail("replace", errno);
  registration_.Release();
  temporary_.clear();
  return true;
}

// The one step that touches the target, with the signals that end the program held back until
// it is over: the new content over the old from the first byte, then the old file's tail cut.
bool ReplacingWriter::CopyOverTarget() {
  const CleanupSignalsHeld held;
  buffer_.resize(kBufferSize);
  for (std::uint64_t done = 0; done < written_;) {
    const ssize_t got = ::pread(fd_, buffer_.data(), buffer_.size(), off_t(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return Fail("write", got < 0 ? errno : EIO);
    for (ssize_t put = 0; put < got;) {
      const ssize_t n =
          ::pwrite(targetFd_, buffer_.data() + put, std::size_t(got - put), off_t(done) + put);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return Fail("write", errno);
      put += n;
    }
    done += std::uint64_t(got);
  }
  if (::ftruncate(targetFd_, off_t(written_)) != 0) return Fail("write", errno);
  if (::fsync(targetFd_) != 0) return Fail("write", errno);
  return true;
}

// The new name must outlast a crash as the data does. A folder that cannot be read cannot be
// synced and is left to the system.
void ReplacingWriter::SyncFolder() {
  if (::fsync(folder_) != 0 && errno == EIO) Fail("write", EIO);
}

void ReplacingWriter::Abandon() {
  if (!temporary_.empty()) {
    const CleanupSignalsHeld held;
    ::unlinkat(folder_, temporary_.filename().c_str(), 0);
    registration_.Release();
  }
  CloseFiles();
  buffer_.clear();
  temporary_.clear();
  mode_ = Mode::Closed;
  prepared_ = false;
}

Status ReplaceFileContents(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  ReplacingWriter writer(path);
  if (writer.Open() && writer.Write(bytes) && writer.Commit()) return {};
  return Failure{writer.error()};
}

void RemoveStaleTemporaryFiles(int folder) {
  const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return;
  DIR* entries = ::fdopendir(listed);
  if (entries == nullptr) {
    ::close(listed);
    return;
  }
  const auto now = std::chrono::system_clock::now();
  while (const dirent* entry = ::readdir(entries)) {
    if (!IsTemporaryName(entry->d_name)) continue;
    struct stat info {};
    if (::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const auto changed = std::chrono::system_clock::from_time_t(info.st_mtim.tv_sec);
    if (S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && now - changed > kStaleAfter)
      ::unlinkat(folder, entry->d_name, 0);
  }
  ::closedir(entries);
}

}  // namespace vmb
