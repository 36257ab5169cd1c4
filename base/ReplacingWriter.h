#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "base/Result.h"

namespace vmb {

// Writes a file so that it only ever appears whole: the bytes go into a new file beside the
// target, which takes the target's place (rename) once everything has been written. A failure
// at any step leaves the target as it was and no file of ours behind; the reason is kept as a
// message.
class ReplacingWriter {
 public:
  explicit ReplacingWriter(std::filesystem::path target);
  ~ReplacingWriter();
  ReplacingWriter(const ReplacingWriter&) = delete;
  ReplacingWriter& operator=(const ReplacingWriter&) = delete;

  // Creates the new file beside the target; false with a message when it cannot be created.
  bool Open();
  // Buffered; false once any write has failed (later writes are ignored).
  bool Write(std::span<const std::uint8_t> bytes);
  bool Write(const std::string& text);
  // Flushes, syncs and closes the new file, then renames it over the target.
  bool Commit();
  // Removes the new file; the target is not touched.
  void Abandon();

  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  // The file being written while open (beside the target), for tests and diagnostics.
  const std::filesystem::path& temporaryPath() const { return temporary_; }

 private:
  bool WriteAll(const std::uint8_t* data, std::size_t size);
  bool Flush();
  bool Fail(const std::string& what, int errorNumber);
  bool Fail(const std::string& what, const std::string& reason);
  void CloseFile();

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  int fd_ = -1;
  std::vector<std::uint8_t> buffer_;
  std::string error_;
};

// Writes `bytes` as the whole new content of `path` through a ReplacingWriter.
Status ReplaceFileContents(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace vmb
