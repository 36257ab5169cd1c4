// The conversion into the indexed formats: which files it accepts, by a walk of our own over
// the formats it reads, and that an accepted file becomes a file of formats 0 and 1 whose
// headers are numbered again, their reserved bytes cleared, and whose points keep their places,
// status and, where no colour table or true colour stands for them, their colour index.
#include <filesystem>

#include "fuzz/FuzzSupport.h"
#include "ilda/IldaConvert.h"
#include "ilda/IldaFile.h"
#include "ilda/IldaReader.h"

namespace vmb::fuzz {
namespace {

// The record size of each format the conversion reads; 0 for one it refuses.
int RecordSize(std::uint8_t format) {
  switch (format) {
    case 0:
    case 5:
      return 8;
    case 1:
      return 6;
    case 2:
      return 3;
    case 4:
      return 10;
    default:
      return 0;
  }
}

struct Section {
  std::int64_t at = 0;  // 0-based position of the header
  std::uint8_t format = 0;
  std::uint16_t points = 0;
};

// The sections of a file the conversion accepts, up to an end section or the end of the data
// after a whole section, whatever their reserved bytes hold; false for a file it refuses.
bool ExpectedSections(std::span<const std::uint8_t> bytes, std::vector<Section>& sections) {
  const auto size = std::int64_t(bytes.size());
  if (size == 0) return false;
  for (std::int64_t at = 0;;) {
    if (at == size && !sections.empty()) return true;
    if (at + 32 > size) return false;
    const bool signature = bytes[std::size_t(at)] == 'I' && bytes[std::size_t(at + 1)] == 'L' &&
                           bytes[std::size_t(at + 2)] == 'D' && bytes[std::size_t(at + 3)] == 'A';
    const std::uint8_t format = bytes[std::size_t(at + 7)];
    if (!signature || RecordSize(format) == 0) return false;
    const std::uint16_t points = BigEndian16(bytes, at + 24);
    if (points == 0) return true;
    const std::int64_t end = at + 32 + std::int64_t(points) * RecordSize(format);
    if (end > size) return false;
    sections.push_back({at, format, points});
    at = end;
  }
}

// A 4 x 4 x 4 cube of colours, as a palette could hold them.
Palette CubePalette() {
  Palette p;
  for (int i = 0; i < 64; ++i) {
    p.PaletteRed[std::size_t(i)] = std::uint8_t((i & 3) * 85);
    p.PaletteGreen[std::size_t(i)] = std::uint8_t(((i >> 2) & 3) * 85);
    p.PaletteBlue[std::size_t(i)] = std::uint8_t(((i >> 4) & 3) * 85);
  }
  return p;
}

// The header at `at` of the converted file, written for a section of `format` with `points`
// points, numbered `number` of `total`, the other bytes from the source header at `from`.
void CheckHeader(std::span<const std::uint8_t> out, std::int64_t at,
                 std::span<const std::uint8_t> source, std::int64_t from, std::uint8_t format,
                 std::uint16_t points, std::uint16_t number, std::uint16_t total) {
  FUZZ_CHECK(ByteAt(out, at) == 'I' && ByteAt(out, at + 1) == 'L' && ByteAt(out, at + 2) == 'D' &&
             ByteAt(out, at + 3) == 'A');
  FUZZ_CHECK(ByteAt(out, at + 4) == 0 && ByteAt(out, at + 5) == 0 && ByteAt(out, at + 6) == 0);
  FUZZ_CHECK(ByteAt(out, at + 7) == format);
  for (int i = 8; i < 24; ++i) FUZZ_CHECK(ByteAt(out, at + i) == ByteAt(source, from + i));
  FUZZ_CHECK(BigEndian16(out, at + 24) == points);
  FUZZ_CHECK(BigEndian16(out, at + 26) == number);
  FUZZ_CHECK(BigEndian16(out, at + 28) == total);
  FUZZ_CHECK(ByteAt(out, at + 30) == ByteAt(source, from + 30));
  FUZZ_CHECK(ByteAt(out, at + 31) == ByteAt(source, from + 31));
}

// A converted point: the coordinates as they were, the status as it was or blanked, and an
// index into the palette's 64 colours, or the source's own where nothing stands for it.
void CheckPoint(const std::uint8_t* from, const std::uint8_t* to, int statusAt, bool ownIndex) {
  for (int i = 0; i < statusAt; ++i) FUZZ_CHECK(to[i] == from[i]);
  FUZZ_CHECK((to[statusAt] | 0x40) == (from[statusAt] | 0x40));
  FUZZ_CHECK(to[statusAt] >= from[statusAt]);  // a blanked point stays blanked
  if (ownIndex) {
    FUZZ_CHECK(to[statusAt + 1] == from[statusAt + 1]);
    FUZZ_CHECK(to[statusAt] == from[statusAt]);
  } else {
    FUZZ_CHECK(to[statusAt + 1] < 64);
  }
}

}  // namespace
}  // namespace vmb::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vmb;
  using namespace vmb::fuzz;
  const std::span<const std::uint8_t> bytes(data, size);
  static const Palette palette = CubePalette();
  const std::string in = WriteScratchFile("in.ild", bytes);
  const std::string out = ScratchFolder() / "out.ild";
  std::filesystem::remove(out);

  std::vector<Section> sections;
  const bool accepted = ExpectedSections(bytes, sections);
  const Result<ConversionSummary> done = ConvertToIndexed(in, out, palette);
  FUZZ_CHECK(done.ok() == accepted);
  if (!accepted) {
    FUZZ_CHECK(!done.message().empty());
    FUZZ_CHECK(!std::filesystem::exists(out));
    return 0;
  }

  std::uint16_t frames = 0;
  std::int64_t points = 0;
  int tables = 0;
  for (const Section& s : sections) {
    tables += s.format == 2;
    if (s.format != 2) ++frames, points += s.points;
  }
  FUZZ_CHECK(done->frames == frames);
  FUZZ_CHECK(done->points == points);
  FUZZ_CHECK(done->colourTables == tables);

  const std::vector<std::uint8_t> converted = ReadScratchFile(out);
  std::int64_t at = 0;
  std::uint16_t number = 0;
  std::size_t tableSize = 0;  // entries of the latest colour table
  std::int64_t last = 0;      // the source header the end section takes after
  for (const Section& s : sections) {
    if (s.format == 2) {
      tableSize = std::min<std::size_t>(s.points, 256);
      continue;
    }
    const bool trueColour = s.format >= 4;
    const std::uint8_t format = s.format == 0 || s.format == 4 ? 0 : 1;
    const int fromSize = RecordSize(s.format), toSize = format == 0 ? 8 : 6;
    const int statusAt = toSize - 2;
    FUZZ_CHECK(at + 32 + std::int64_t(s.points) * toSize <= std::int64_t(converted.size()));
    CheckHeader(converted, at, bytes, s.at, format, s.points, number++, frames);
    for (int k = 0; k < s.points; ++k) {
      const std::uint8_t* from = data + s.at + 32 + std::int64_t(k) * fromSize;
      const std::uint8_t* to = converted.data() + at + 32 + std::int64_t(k) * toSize;
      CheckPoint(from, to, statusAt, !trueColour && from[statusAt + 1] >= tableSize);
    }
    at += 32 + std::int64_t(s.points) * toSize;
    last = s.at;
  }
  // The end section: the last frame's header (the first header in a file without frames).
  const std::uint8_t lastFormat = bytes[std::size_t(last + 7)];
  CheckHeader(converted, at, bytes, last,
              lastFormat == 0 || lastFormat == 4 || lastFormat == 2 ? 0 : 1, 0, frames, frames);
  FUZZ_CHECK(at + 32 == std::int64_t(converted.size()));

  // The program plays what it wrote: every frame, then the end section.
  IldaReader reader{std::vector<std::uint8_t>(converted)};
  const Walk walk = WalkSections(reader);
  FUZZ_CHECK(walk.end == WalkEnd::EndSection);
  FUZZ_CHECK(walk.sections.size() == frames);
  return 0;
}
