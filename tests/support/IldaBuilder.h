#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ilda/IldaRecords.h"

namespace vmb::test {

struct TestPoint {
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::uint8_t status = 0;
  std::uint8_t color = 0;
  std::int16_t z = 0;
  // The colour of a true-colour point (formats 4 and 5).
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};

// Builds ILDA files byte by byte: sections of 3D (format 0) or 2D (format 1) points, of
// true-colour 3D (4) or 2D (5) points, colour tables (2), an end section, raw bytes. Every header's
// total-frames field is the number of point sections unless `Total` sets another value; frame
// numbers count from 0.
class IldaBuilder {
 public:
  using HeaderPatch = std::function<void(IldaHeader&)>;

  IldaBuilder& Frame(std::uint8_t format, std::vector<TestPoint> points, HeaderPatch patch = {});
  // A section of `count` unblanked points of colour `color` along a diagonal.
  IldaBuilder& FrameOf(std::uint8_t format, int count, std::uint8_t color = 1);
  // A header with no point records following it (an end section unless patched).
  IldaBuilder& Header(std::uint8_t format, std::uint16_t points, HeaderPatch patch = {});
  // A format-2 section of red, green and blue entries; it does not count as a frame.
  IldaBuilder& ColourTable(std::vector<std::array<std::uint8_t, 3>> colours);
  IldaBuilder& End();
  IldaBuilder& Raw(std::vector<std::uint8_t> bytes);
  IldaBuilder& Total(std::uint16_t total);

  std::vector<std::uint8_t> Bytes() const;
  // Writes the bytes to `path` and returns it.
  std::string WriteTo(const std::filesystem::path& path) const;

 private:
  struct Piece {
    bool raw = false;
    bool countsAsFrame = false;
    std::uint8_t format = 0;
    std::uint16_t pointCount = 0;
    std::vector<TestPoint> points;
    HeaderPatch patch;
    std::vector<std::uint8_t> bytes;
    std::vector<std::array<std::uint8_t, 3>> colours;
  };
  std::vector<Piece> pieces_;
  int totalOverride_ = -1;
};

// A fresh directory under the system's temporary directory, removed with its contents.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::vector<std::uint8_t> ReadAllBytes(const std::filesystem::path& path);
void WriteAllBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// A folder of many ILDA names: `count` empty files f00001.ild, f00002.ild, ..., the last one a
// small 3D file of one frame. Gives the last one's name.
std::string WriteManyFiles(const std::filesystem::path& dir, int count);

}  // namespace vmb::test
