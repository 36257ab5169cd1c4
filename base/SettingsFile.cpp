#include "base/SettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/ByteOrder.h"
#include "base/FileErrors.h"
#include "base/Links.h"
#include "base/RegularFile.h"
#include "base/ReplacingWriter.h"

namespace vmb {
namespace {

constexpr std::size_t kTailChunk = 1 << 16;

// Copies what `old` holds from byte `from` on into `writer`.
Status CopyTail(const RegularFile& old, std::size_t from, ReplacingWriter& writer,
                const std::filesystem::path& path) {
  std::vector<std::uint8_t> chunk(kTailChunk);
  for (off_t at = off_t(from);;) {
    const ssize_t n = ::pread(old.fd(), chunk.data(), chunk.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Failure{ReadErrorMessage(path.string(), errno)};
    if (n == 0) return {};
    if (!writer.Write(std::span(chunk.data(), std::size_t(n)))) return Failure{writer.error()};
    at += n;
  }
}

// Writes the new content of the settings file `path` into `writer` and prepares it: `record`,
// then whatever the old file holds beyond it, all of it. An old file that cannot be read is
// refused rather than cut.
Status WriteOverFirstBytes(const std::filesystem::path& path, const SettingsRecord& record,
                           ReplacingWriter& writer) {
  bool missing = false;
  const Result<RegularFile> old = OpenRegularFile(path.string(), &missing, Links::Refuse);
  if (!old && !missing) return old.failure();
  if (!writer.Open() || !writer.Write(record.Bytes())) return Failure{writer.error()};
  if (old)
    if (const Status copied = CopyTail(*old, record.Size(), writer, path); !copied) return copied;
  if (!writer.Prepare()) return Failure{writer.error()};
  return {};
}

}  // namespace

const std::uint8_t* SettingsRecord::Field(std::size_t at, std::size_t width) const {
  (void)bytes_.at(at + width - 1);  // a field past the record's end is a programming error
  return bytes_.data() + at;
}
std::uint8_t* SettingsRecord::Field(std::size_t at, std::size_t width) {
  (void)bytes_.at(at + width - 1);
  return bytes_.data() + at;
}

std::uint16_t SettingsRecord::Little16(std::size_t at) const {
  return GetLittleEndian16(Field(at, 2));
}
void SettingsRecord::SetLittle16(std::size_t at, std::uint16_t value) {
  PutLittleEndian16(Field(at, 2), value);
}
std::uint32_t SettingsRecord::Little32(std::size_t at) const {
  return GetLittleEndian32(Field(at, 4));
}
void SettingsRecord::SetLittle32(std::size_t at, std::uint32_t value) {
  PutLittleEndian32(Field(at, 4), value);
}

void SettingsRecord::Fill(std::span<const std::uint8_t> file) {
  held_ = std::min(file.size(), bytes_.size());
  std::fill(bytes_.begin(), bytes_.end(), std::uint8_t{0});
  std::copy_n(file.begin(), held_, bytes_.begin());
}

Status CheckSettingsFolder(const std::filesystem::path& folder) {
  struct stat info {};
  // A folder that is not there holds no settings to read, and refuses every write on its own.
  if (::stat(folder.c_str(), &info) != 0) return {};
  const std::string refused = "Settings folder " + folder.string() + " is refused: ";
  const std::string instead = " Choose a folder of your own with --settings.";
  if (info.st_uid != ::geteuid() && info.st_uid != 0)
    return Failure{refused + "it belongs to another user (user id " + std::to_string(info.st_uid) +
                   ")." + instead};
  if ((info.st_mode & S_IWOTH) != 0)
    return Failure{refused + "other users may write in it, and could plant files or links there." +
                   instead};
  return {};
}

Result<SettingsRecord> ReadSettingsFile(const std::filesystem::path& path, std::size_t size) {
  if (const Status accepted = CheckSettingsFolder(FolderOf(path)); !accepted)
    return accepted.failure();
  const Result<std::vector<std::uint8_t>> bytes = ReadSmallFile(path.string(), size, Links::Refuse);
  if (!bytes) return bytes.failure();
  SettingsRecord record(size);
  record.Fill(*bytes);
  return record;
}

Status CreateIfMissing(const std::filesystem::path& path) {
  // O_EXCL: an existing file, whatever it is, is left alone, and a link is not followed.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd >= 0) {
    ::close(fd);
    return {};
  }
  if (errno == EEXIST) return {};
  return Failure{"File write error. Cannot create " + path.string() + ": " + std::strerror(errno)};
}

struct SettingsChange::Pending {
  std::string name;
  ReplacingWriter writer;
};

SettingsChange::SettingsChange(std::filesystem::path folder)
    : folder_(std::move(folder)), status_(CheckSettingsFolder(folder_)) {
  if (!status_) return;
  lock_ = std::make_unique<FileChangeLock>(FileChangeLock::InFolder{folder_});
  status_ = lock_->status();
}

SettingsChange::~SettingsChange() = default;

Status SettingsChange::Prepare(const std::string& name, const SettingsRecord& record) {
  if (!status_) return status_;
  const std::filesystem::path path = folder_ / name;
  std::unique_ptr<Pending> pending(new Pending{
      name, ReplacingWriter(path, ReplacingWriter::NewFile::UnnamedWherePossible, Links::Refuse)});
  status_ = WriteOverFirstBytes(path, record, pending->writer);
  if (!status_) {
    pending_.clear();
    return status_;
  }
  pending_.push_back(std::move(pending));
  return {};
}

Status SettingsChange::Commit() {
  if (!status_) return status_;
  for (std::size_t k = 0; k < pending_.size(); ++k) {
    if (pending_[k]->writer.Commit()) continue;
    status_ = Failure{pending_[k]->writer.error() + WhichWereSaved(k)};
    pending_.clear();
    return status_;
  }
  pending_.clear();
  return {};
}

// For a change of several files that failed at file `failed`: which were saved and which left.
std::string SettingsChange::WhichWereSaved(std::size_t failed) const {
  if (pending_.size() < 2) return "";
  std::string text;
  for (std::size_t k = 0; k < pending_.size(); ++k)
    text += (k == 0 ? " (" : ", ") + pending_[k]->name +
            (k < failed ? " was saved" : " was left as it was");
  return text + ")";
}

Status WriteSettingsFile(const std::filesystem::path& path, const SettingsRecord& record) {
  SettingsChange change(FolderOf(path));
  if (const Status prepared = change.Prepare(path.filename().string(), record); !prepared)
    return prepared;
  return change.Commit();
}

}  // namespace vmb
