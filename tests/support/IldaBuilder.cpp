/*
 * Collects the sections of an ILDA file as pieces and turns them into bytes on demand, with
 * helpers for temporary directories and whole-file reading and writing. The builder calls append
 * in file order and return the builder, so they chain. Nothing is encoded until Bytes runs,
 * because every header needs the total number of frames. Bytes changes no state, so a builder can
 * be written out, extended and written again.
 */
#include "support/IldaBuilder.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "base/ByteOrder.h"

namespace vmb::test {
namespace {

// Appends a signed coordinate as ILDA stores it: two bytes, big-endian.
void AppendCoordinate(std::vector<std::uint8_t>& out, std::int16_t value) {
  std::uint8_t bytes[2];
  // The cast keeps the two's complement bits: -2 becomes 0xFFFE, stored as FF FE.
  PutBigEndian16(bytes, std::uint16_t(value));
  out.insert(out.end(), bytes, bytes + 2);
}

}  // namespace

IldaBuilder& IldaBuilder::Frame(std::uint8_t format, std::vector<TestPoint> points,
                                HeaderPatch patch) {
  Piece piece;
  piece.countsAsFrame = true;
  piece.format = format;
  // The header field has 16 bits, so a section should hold at most 65535 points.
  piece.pointCount = std::uint16_t(points.size());
  piece.points = std::move(points);
  piece.patch = std::move(patch);
  pieces_.push_back(std::move(piece));
  return *this;
}

IldaBuilder& IldaBuilder::FrameOf(std::uint8_t format, int count, std::uint8_t color) {
  std::vector<TestPoint> points;
  // The remainders keep both coordinates within -30000 to 29999. Point 1 is at (-29903, -29947); x
  // starts over at point 619, where 60043 % 60000 = 43 gives -29957.
  for (int i = 0; i < count; ++i)
    points.push_back({std::int16_t(-30000 + (i * 97) % 60000),
                      std::int16_t(-30000 + (i * 53) % 60000), 0, color});
  return Frame(format, std::move(points));
}

// The count is written as given although no points follow, so a header can promise records that
// the file lacks.
IldaBuilder& IldaBuilder::Header(std::uint8_t format, std::uint16_t points, HeaderPatch patch) {
  Piece piece;
  piece.format = format;
  piece.pointCount = points;
  piece.patch = std::move(patch);
  pieces_.push_back(std::move(piece));
  return *this;
}

IldaBuilder& IldaBuilder::ColourTable(std::vector<std::array<std::uint8_t, 3>> colours) {
  Piece piece;
  piece.format = 2;
  piece.pointCount = std::uint16_t(colours.size());
  piece.colours = std::move(colours);
  pieces_.push_back(std::move(piece));
  return *this;
}

IldaBuilder& IldaBuilder::End() {
  return Header(0, 0);
}

// Copied out without a header, and neither counted as a frame nor numbered.
IldaBuilder& IldaBuilder::Raw(std::vector<std::uint8_t> bytes) {
  Piece piece;
  piece.raw = true;
  piece.bytes = std::move(bytes);
  pieces_.push_back(std::move(piece));
  return *this;
}

IldaBuilder& IldaBuilder::Total(std::uint16_t total) {
  totalOverride_ = total;
  return *this;
}

std::vector<std::uint8_t> IldaBuilder::Bytes() const {
  int frames = 0;
  for (const Piece& p : pieces_) frames += p.countsAsFrame ? 1 : 0;
  // -1 stands for no override, so a total of 0 can be set too.
  const auto total = std::uint16_t(totalOverride_ >= 0 ? totalOverride_ : frames);
  std::vector<std::uint8_t> out;
  int frameNumber = 0;
  for (const Piece& p : pieces_) {
    if (p.raw) {
      out.insert(out.end(), p.bytes.begin(), p.bytes.end());
      continue;
    }
    IldaHeader h;
    h.Signature = {'I', 'L', 'D', 'A'};
    h.FormatCode = p.format;
    h.FrameName = {'f', 'r', 'a', 'm', 'e', ' ', ' ', ' '};
    h.CompanyName = {'v', 'm', 'b', 't', 'e', 's', 't', ' '};
    h.PointCount = p.pointCount;
    // The number of frames before this section: with two frames and an end section, the headers
    // carry 0, 1 and 2.
    h.FrameNumber = std::uint16_t(frameNumber);
    h.TotalFrames = total;
    // Runs last, so it can override any field, the total included. It alters the header alone: the
    // records below still follow the piece's own format and points.
    if (p.patch) p.patch(h);
    std::array<std::uint8_t, kHeaderSize> bytes;
    EncodeHeader(h, bytes);
    out.insert(out.end(), bytes.begin(), bytes.end());
    for (std::size_t i = 0; i < p.points.size(); ++i) {
      const TestPoint& pt = p.points[i];
      AppendCoordinate(out, pt.x);
      AppendCoordinate(out, pt.y);
      // A record takes 8 bytes in format 0, 6 in format 1, 10 in format 4 and 8 in format 5.
      if (p.format == 0 || p.format == 4) AppendCoordinate(out, pt.z);
      // The last point of a section carries the last-point bit, as real files do.
      out.push_back(std::uint8_t(pt.status | (i + 1 == p.points.size() ? 0x80 : 0)));
      if (p.format == 4 || p.format == 5)
        out.insert(out.end(), {pt.blue, pt.green, pt.red});
      else
        out.push_back(pt.color);
    }
    for (const auto& colour : p.colours) out.insert(out.end(), colour.begin(), colour.end());
    if (p.countsAsFrame) ++frameNumber;
  }
  return out;
}

std::string IldaBuilder::WriteTo(const std::filesystem::path& path) const {
  WriteAllBytes(path, Bytes());
  return path.string();
}

TempDir::TempDir() {
  std::random_device rd;
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base / ("vmb-test-" + std::to_string(rd()));
    // Gives false when the name is already taken, and another number is tried; other errors throw.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary directory");
}

TempDir::~TempDir() {
  std::error_code ec;
  // Gives the owner back the rights a test may have taken from the directory, without which its
  // contents could not be removed. The error code keeps the destructor from throwing.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

// A file that cannot be opened gives an empty vector, just as an empty file does.
std::vector<std::uint8_t> ReadAllBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAllBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string WriteManyFiles(const std::filesystem::path& dir, int count) {
  char name[32] = "";
  for (int i = 1; i <= count; ++i) {
    std::snprintf(name, sizeof name, "f%05d.ild", i);
    if (i < count) WriteAllBytes(dir / name, {});
  }
  IldaBuilder().FrameOf(0, 4).End().WriteTo(dir / name);
  return name;
}

}  // namespace vmb::test
