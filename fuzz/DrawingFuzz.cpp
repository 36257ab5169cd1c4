// The drawing of each section's points along a walk of the file; the last byte picks the scale.
#include "fuzz/FuzzSupport.h"
#include "ilda/Canvas.h"
#include "ilda/FrameDrawing.h"
#include "ilda/SectionCursor.h"

namespace vmb::fuzz {
namespace {

struct Line {
  int x0, y0, x1, y1;
  Rgb colour;
  bool operator==(const Line&) const = default;
};

class LineCanvas : public Canvas {
 public:
  void Clear(Rgb) override { lines.clear(); }
  void Line(int x0, int y0, int x1, int y1, Rgb colour) override {
    lines.push_back({x0, y0, x1, y1, colour});
  }
  std::vector<fuzz::Line> lines;
};

// A coordinate's bytes as the unsigned value the screen positions start from.
std::int32_t Unsigned(std::uint16_t v) {
  return v <= 32767 ? std::int32_t(v) + 32767 : std::int32_t(v) - 32768;
}

struct Pixel {
  int x, y;
};

Pixel OnScreen(std::uint16_t x, std::uint16_t y, bool preview) {
  const int unit = preview ? 256 : 1024, rows = preview ? 256 : 64;
  return {Unsigned(x) / unit, rows - Unsigned(y) / unit};
}

// A line from each point to the next that is not blanked, in that point's colour; the first
// line starts at the first point.
std::vector<Line> Expected(std::span<const std::uint8_t> bytes, std::int64_t section, bool preview,
                           const Palette& palette) {
  std::vector<Line> lines;
  const RawHeader header = ReadRawHeader(bytes, section);
  if (header.recordSize == 0) return lines;
  Pixel previous{};
  for (int k = 0; k < header.points; ++k) {
    const std::int64_t at = section + 32 + std::int64_t(k) * header.recordSize;
    const Pixel here = OnScreen(BigEndian16(bytes, at), BigEndian16(bytes, at + 2), preview);
    const std::uint8_t status = ByteAt(bytes, at + header.recordSize - 2);
    const std::uint8_t colour = ByteAt(bytes, at + header.recordSize - 1);
    if (k == 0) previous = here;
    if ((status & 0x40) == 0)
      lines.push_back({previous.x, previous.y, here.x, here.y, palette.PreviewPalette[colour]});
    previous = here;
  }
  return lines;
}

}  // namespace
}  // namespace vmb::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vmb;
  using namespace vmb::fuzz;
  if (size < 1) return 0;
  const bool preview = data[size - 1] % 2 == 0;
  const std::span<const std::uint8_t> file(data, size);
  Palette palette;
  for (int i = 0; i < 256; ++i) palette.PreviewPalette[std::size_t(i)] = Rgb(i * 0x010203 + 7);
  IldaReader reader(std::vector<std::uint8_t>(file.begin(), file.end()));
  const int most = preview ? 256 : 64;
  // The first sections whose headers lie in the data, the last one's points cut short included.
  constexpr int kMostSections = 16;
  int drawn = 0;
  for (std::int64_t at = 0; at < std::int64_t(size) && drawn < kMostSections;
       at += ReadRawHeader(file, at).Size(), ++drawn) {
    SectionCursor section(reader, at + 1);
    LineCanvas canvas;
    DrawPoints(section, canvas, preview ? FrameScale::Preview256 : FrameScale::Thumbnail64,
               palette);
    for (const Line& line : canvas.lines)
      for (const int v : {line.x0, line.y0, line.x1, line.y1}) FUZZ_CHECK(v >= 0 && v <= most);
    FUZZ_CHECK(canvas.lines == Expected(file, at, preview, palette));
  }
  return 0;
}
