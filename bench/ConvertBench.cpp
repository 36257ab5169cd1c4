// Converting 100 MB of true-colour frames of 30,000 points, against a plain copy of the same
// bytes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <vector>

#include "bench/BenchSupport.h"
#include "ilda/IldaConvert.h"
#include "support/IldaBuilder.h"

namespace {

using vmb::bench::PlainCopy;
using vmb::bench::SecondsOf;

// A palette of 64 hues round the colour circle, as pangolin.dat has.
vmb::Palette HuePalette() {
  vmb::Palette p;
  for (int i = 0; i < vmb::kPaletteRows; ++i) {
    const double angle = i * 2 * M_PI / vmb::kPaletteRows;
    // The sum stays within 0 to 255, so the cast only drops the fraction. The 2.1 radian shifts
    // put the channels about a third of a turn apart: row 0 is red 255, green 63, blue 63.
    p.PaletteRed[i] = std::uint8_t(127.5 + 127.5 * std::cos(angle));
    p.PaletteGreen[i] = std::uint8_t(127.5 + 127.5 * std::cos(angle - 2.1));
    p.PaletteBlue[i] = std::uint8_t(127.5 + 127.5 * std::cos(angle + 2.1));
  }
  return p;
}

// One 3D true-colour frame of 30,000 points whose colours run through 1,000 shades.
std::vector<std::uint8_t> TrueColourFrame() {
  std::vector<vmb::test::TestPoint> points(30000);
  for (int k = 0; k < 30000; ++k) {
    vmb::test::TestPoint& p = points[std::size_t(k)];
    // Passes the 16-bit range and wraps: k = 8967 gives 32769, stored as -32767.
    p.x = std::int16_t(k * 7 - 30000);
    p.y = std::int16_t(k * 3 - 30000);
    p.z = std::int16_t(k);
    p.status = k % 50 == 0 ? 0x40 : 0;
    // The three decimal digits of the shade become the channels, each 0 to 252 in steps of 28:
    // shade 234 gives red 112, green 84, blue 56.
    const int shade = k % 1000;
    p.red = std::uint8_t(shade % 10 * 28);
    p.green = std::uint8_t(shade / 10 % 10 * 28);
    p.blue = std::uint8_t(shade / 100 * 28);
  }
  // No end section is added, so copies of these bytes can follow one another in one file.
  return vmb::test::IldaBuilder().Frame(4, points).Bytes();
}

void BM_ConvertTrueColour100MB(benchmark::State& state) {
  vmb::test::TempDir dir;
  const std::vector<std::uint8_t> frame = TrueColourFrame();
  const std::string source = (dir / "true.ild").string();
  {
    // The inner scope closes the stream, so all bytes are flushed before the file is converted.
    std::ofstream out(source, std::ios::binary);
    // Only whole frames are written, so the file passes 100 MB by less than one frame.
    for (std::size_t written = 0; written < 100'000'000; written += frame.size())
      out.write(reinterpret_cast<const char*>(frame.data()), std::streamsize(frame.size()));
  }
  const std::string converted = (dir / "indexed.ild").string();
  const std::string copied = (dir / "copy.ild").string();
  const vmb::Palette palette = HuePalette();

  double convertSeconds = 0, copySeconds = 0;
  std::int64_t points = 0;
  for (auto _ : state) {
    bool ok = false;
    const double seconds = SecondsOf([&] {
      const auto done = vmb::ConvertToIndexed(source, converted, palette);
      ok = done.ok();
      if (ok) points = done->points;
    });
    if (!ok) {
      state.SkipWithError("the conversion failed");
      break;
    }
    bool copiedOk = false;
    // Copies the source, not the converted file, and its time stays out of the iteration time.
    copySeconds += SecondsOf([&] { copiedOk = PlainCopy(source, copied); });
    if (!copiedOk) {
      state.SkipWithError("the plain copy failed");
      break;
    }
    // Added only once both steps have succeeded, so both sums cover the same iterations.
    convertSeconds += seconds;
    state.SetIterationTime(seconds);
  }
  const double n = double(state.iterations());
  state.SetBytesProcessed(std::int64_t(n) * std::int64_t(std::filesystem::file_size(source)));
  state.counters["points"] = double(points);
  state.counters["plain_copy_s"] = copySeconds / n;
  state.counters["convert_to_copy_ratio"] = convertSeconds / copySeconds;
}
BENCHMARK(BM_ConvertTrueColour100MB)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
