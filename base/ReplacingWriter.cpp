#include "base/ReplacingWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace vmb {
namespace {

constexpr std::size_t kBufferSize = 1 << 20;

std::string Reason(int errorNumber) {
  return std::strerror(errorNumber);
}

// Writing through a symbolic link replaces the file it points to, not the link.
std::filesystem::path ResolvedTarget(const std::filesystem::path& target) {
  std::error_code ec;
  if (std::filesystem::is_symlink(target, ec)) {
    const auto resolved = std::filesystem::weakly_canonical(target, ec);
    if (!ec) return resolved;
  }
  return target;
}

}  // namespace

ReplacingWriter::ReplacingWriter(std::filesystem::path target) : target_(ResolvedTarget(target)) {}

ReplacingWriter::~ReplacingWriter() {
  Abandon();
}

bool ReplacingWriter::Fail(const std::string& what, int errorNumber) {
  return Fail(what, Reason(errorNumber));
}

bool ReplacingWriter::Fail(const std::string& what, const std::string& reason) {
  if (error_.empty())
    error_ = "File write error. Cannot " + what + " " + target_.string() + ": " + reason;
  return false;
}

bool ReplacingWriter::Open() {
  Abandon();
  error_.clear();
  std::random_device random;
  const std::filesystem::path directory = target_.parent_path();
  const std::string name = target_.filename().string();
  if (name.empty()) return Fail("create", EISDIR);
  // Only a regular file is replaced: renaming over a device or a pipe would put a plain file
  // in its place, and a directory would refuse only after all the work.
  struct stat old {};
  const bool exists = ::stat(target_.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) return Fail("replace", EISDIR);
  if (exists && !S_ISREG(old.st_mode)) return Fail("replace", std::string("not a regular file"));
  for (int attempt = 0; attempt < 16; ++attempt) {
    temporary_ = directory / ("." + name + "." + std::to_string(random() % 1000000) + ".tmp");
    // The mode 0666 lets the umask decide, as for any new file.
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) break;
    if (errno != EEXIST) {
      const int error = errno;
      temporary_.clear();
      return Fail("create", error);
    }
  }
  if (fd_ < 0) {
    temporary_.clear();
    return Fail("create", EEXIST);
  }
  // A replaced file keeps its permissions.
  if (exists) ::fchmod(fd_, old.st_mode & 07777);
  buffer_.clear();
  buffer_.reserve(kBufferSize);
  return true;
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
  // The data must be on disk before the name points at it, or a crash could leave an empty
  // file where the old one was.
  if (!failed() && ::fsync(fd_) != 0) Fail("write", errno);
  if (fd_ >= 0) {
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0 && !failed()) Fail("write", errno);
  }
  if (!failed() && std::rename(temporary_.c_str(), target_.c_str()) != 0) Fail("replace", errno);
  if (failed()) {
    Abandon();
    return false;
  }
  temporary_.clear();
  return true;
}

void ReplacingWriter::Abandon() {
  CloseFile();
  buffer_.clear();
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

Status ReplaceFileContents(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  ReplacingWriter writer(path);
  if (writer.Open() && writer.Write(bytes) && writer.Commit()) return {};
  return Failure{writer.error()};
}

}  // namespace vmb
