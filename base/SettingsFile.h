#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/FileChangeLock.h"
#include "base/Result.h"

namespace vmb {

// One record of the program's fixed-layout binary settings files (general.dat, dac.dat,
// PaletteTTL.dat): `size` bytes, integers little-endian, no gaps. Bytes the file does not hold
// read as 0.
class SettingsRecord {
 public:
  explicit SettingsRecord(std::size_t size) : bytes_(size, 0) {}

  std::size_t Size() const { return bytes_.size(); }
  // How many of the record's bytes the file held when it was read.
  std::size_t Held() const { return held_; }

  std::uint8_t Byte(std::size_t at) const { return bytes_.at(at); }
  void SetByte(std::size_t at, std::uint8_t value) { bytes_.at(at) = value; }
  std::uint16_t Little16(std::size_t at) const;
  void SetLittle16(std::size_t at, std::uint16_t value);
  std::uint32_t Little32(std::size_t at) const;
  void SetLittle32(std::size_t at, std::uint32_t value);

  std::span<const std::uint8_t> Bytes() const { return bytes_; }
  // Takes the record's bytes from the start of `file`; the rest stays 0.
  void Fill(std::span<const std::uint8_t> file);

 private:
  const std::uint8_t* Field(std::size_t at, std::size_t width) const;
  std::uint8_t* Field(std::size_t at, std::size_t width);

  std::vector<std::uint8_t> bytes_;
  std::size_t held_ = 0;
};

// Whether `folder` may hold settings that are read and written: it must belong to the user (or
// to root, as an installed data folder does) and must not be writable by other users, who
// could plant files or links in it. The failure says why the folder is refused.
Status CheckSettingsFolder(const std::filesystem::path& folder);

// Reads the record of `size` bytes from `path`. A missing file reads as all zeros, holding
// nothing; a file that exists but cannot be read, a symbolic link in its place, or a folder
// CheckSettingsFolder refuses is a failure.
Result<SettingsRecord> ReadSettingsFile(const std::filesystem::path& path, std::size_t size);

// Creates `path` empty when it does not exist; an existing file is not touched.
Status CreateIfMissing(const std::filesystem::path& path);

// A change of one or more settings files of one folder, made so that none is lost or left
// halfway: the folder's change lock (FileChangeLock) is held from before the files are read
// until the last is replaced, so that programs changing the same folder at once each see the
// other's change; every new file is written whole and synced before the first one takes its
// old file's place. A settings file is written over its first bytes: whatever the old file
// holds beyond the record is kept, however long. Links in the place of a settings file are
// refused, never followed.
class SettingsChange {
 public:
  // Checks the folder and waits for its change lock.
  explicit SettingsChange(std::filesystem::path folder);
  ~SettingsChange();
  SettingsChange(const SettingsChange&) = delete;
  SettingsChange& operator=(const SettingsChange&) = delete;

  // Success while the change may go on: the folder is accepted and its lock held.
  const Status& status() const { return status_; }
  const std::filesystem::path& folder() const { return folder_; }

  // Makes the new content of the file `name` of the folder, `record` over the old file's first
  // bytes; nothing is replaced yet. A failure drops the whole change.
  Status Prepare(const std::string& name, const SettingsRecord& record);
  // Replaces the prepared files one right after the other. When one fails, the failure says
  // which of them were saved and which were left as they were.
  Status Commit();

 private:
  struct Pending;

  std::string WhichWereSaved(std::size_t failed) const;

  std::filesystem::path folder_;
  Status status_;
  std::unique_ptr<FileChangeLock> lock_;
  std::vector<std::unique_ptr<Pending>> pending_;
};

// Writes the record over the first bytes of `path` as a SettingsChange of that one file.
Status WriteSettingsFile(const std::filesystem::path& path, const SettingsRecord& record);

}  // namespace vmb
