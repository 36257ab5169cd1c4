#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

// What the fuzz targets share: a check that stops the run with its reason, the input's bytes
// as the readers see them (zeros past the end), a folder for the files a target writes, and a
// walk over ILDA sections written apart from the program's own.
namespace vmb::fuzz {

[[noreturn]] inline void Fail(const char* check, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, check);
  std::abort();
}

#define FUZZ_CHECK(condition) \
  ((condition) ? void(0) : ::vmb::fuzz::Fail(#condition, __FILE__, __LINE__))

// The input's byte at 0-based `at`; the readers read zeros past the end.
inline std::uint8_t ByteAt(std::span<const std::uint8_t> bytes, std::int64_t at) {
  return at >= 0 && std::uint64_t(at) < bytes.size() ? bytes[std::size_t(at)] : 0;
}

inline std::uint16_t BigEndian16(std::span<const std::uint8_t> bytes, std::int64_t at) {
  return std::uint16_t(ByteAt(bytes, at) << 8 | ByteAt(bytes, at + 1));
}

// The header at 0-based `at` as the format states it.
struct RawHeader {
  bool passes = false;  // signature "ILDA", reserved bytes 0, format code 3 or less
  std::uint8_t format = 0;
  std::uint16_t points = 0;
  std::uint16_t total = 0;
  int recordSize = 0;  // 8 for 3D, 6 for 2D, 0 otherwise
  std::int64_t Size() const { return 32 + std::int64_t(points) * recordSize; }
};

inline RawHeader ReadRawHeader(std::span<const std::uint8_t> bytes, std::int64_t at) {
  RawHeader header;
  header.format = ByteAt(bytes, at + 7);
  header.points = BigEndian16(bytes, at + 24);
  header.total = BigEndian16(bytes, at + 28);
  header.passes = ByteAt(bytes, at) == 'I' && ByteAt(bytes, at + 1) == 'L' &&
                  ByteAt(bytes, at + 2) == 'D' && ByteAt(bytes, at + 3) == 'A' &&
                  ByteAt(bytes, at + 4) == 0 && ByteAt(bytes, at + 5) == 0 &&
                  ByteAt(bytes, at + 6) == 0 && header.format <= 3;
  header.recordSize = header.format == 0 ? 8 : header.format == 1 ? 6 : 0;
  return header;
}

// A folder of this process's own for the files a target writes, removed at exit.
inline const std::filesystem::path& ScratchFolder() {
  static const struct Folder {
    std::filesystem::path path;
    Folder() {
      path = std::filesystem::temp_directory_path() / ("vmb-fuzz-" + std::to_string(::getpid()));
      std::filesystem::create_directories(path);
    }
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  } folder;
  return folder.path;
}

inline std::string WriteScratchFile(const std::string& name, std::span<const std::uint8_t> bytes) {
  const std::filesystem::path path = ScratchFolder() / name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  FUZZ_CHECK(file != nullptr);
  FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
  std::fclose(file);
  return path.string();
}

inline std::vector<std::uint8_t> ReadScratchFile(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  FUZZ_CHECK(file != nullptr);
  std::uint8_t chunk[65536];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
    bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(file);
  return bytes;
}

}  // namespace vmb::fuzz
