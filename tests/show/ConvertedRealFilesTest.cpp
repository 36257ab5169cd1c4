#include <gtest/gtest.h>

#include <filesystem>

#include "ilda/FrameDrawing.h"
#include "ilda/IldaConvert.h"
#include "ilda/IldaFile.h"
#include "ilda/TrueColour.h"
#include "show/FrameIndex.h"
#include "show/ShowExport.h"
#include "support/Fakes.h"
#include "support/IldaBuilder.h"

namespace vmb {
namespace {

namespace fs = std::filesystem;

// Every real file the program refuses but a conversion makes playable (true colour, or headers
// whose reserved bytes are not 0) converts into one that the program reads, indexes, exports and
// draws, with each point where it was.
TEST(ConvertedRealFiles, ArePlayedByTheProgram) {
  Palette palette;
  LoadPalette(VMB_DATA_DIR, palette);
  ColourMatcher matcher(palette);
  test::TempDir dir;
  int converted = 0;
  for (const auto& entry : fs::recursive_directory_iterator(VMB_REAL_DATA_DIR)) {
    const std::string ext = entry.path().extension().string();
    if ((ext != ".ild" && ext != ".ILD") || !NeedsConversion(entry.path().string())) continue;
    SCOPED_TRACE(entry.path().string());
    ++converted;
    const std::string out = (dir / "converted.ild").string();
    const Result<ConversionSummary> done = ConvertToIndexed(entry.path().string(), out, palette);
    ASSERT_TRUE(done) << done.message();

    IldaReader source, result;
    ASSERT_TRUE(source.Open(entry.path().string()));
    ASSERT_TRUE(result.Open(out));
    const Walk walk = WalkSections(result);
    EXPECT_EQ(walk.end, WalkEnd::EndSection);
    ASSERT_EQ(std::int64_t(walk.sections.size()), done->frames);
    const Result<std::vector<SourceSection>> sections = ReadSourceSections(source);
    ASSERT_TRUE(sections);
    ASSERT_EQ(sections->size(), walk.sections.size());
    for (std::size_t f = 0; f < walk.sections.size(); ++f) {
      const SourceSection& from = (*sections)[f];
      const SectionInfo& to = walk.sections[f];
      ASSERT_EQ(to.points, from.header.PointCount);
      const bool trueColour = IsTrueColourFormat(from.header.FormatCode);
      ASSERT_EQ(to.format, from.header.FormatCode % 4);  // 0 and 4 give 0, 1 and 5 give 1
      // X and Y of every point, and its status unless a black point was blanked.
      const int fromSize = SourceRecordSize(from.header.FormatCode),
                toSize = PointRecordSize(to.format);
      std::vector<std::uint8_t> a(std::size_t(to.points) * fromSize),
          b(std::size_t(to.points) * toSize);
      source.ReadAt(from.position + kHeaderSize, a);
      result.ReadAt(to.position + kHeaderSize, b);
      // Indexed points without a colour table of the file's own stay as they were.
      if (!trueColour) {
        ASSERT_EQ(a, b) << "frame " << f;
      }
      for (int k = 0; trueColour && k < to.points; ++k) {
        const std::uint8_t* p = &a[std::size_t(k) * fromSize];
        const std::uint8_t* q = &b[std::size_t(k) * toSize];
        ASSERT_TRUE(std::equal(p, p + 4, q)) << "frame " << f << " point " << k;
        // A point stays lit, or one nearer black than the palette is blanked.
        const TrueColourPoint t = DecodeTrueColourPoint(p, from.header.FormatCode);
        if (q[toSize - 2] != t.Status) {
          ASSERT_EQ(q[toSize - 2], t.Status | kBlankingBit);
          ASSERT_TRUE(matcher.Nearest(t.Red, t.Green, t.Blue).dark);
        }
        ASSERT_LT(q[toSize - 1], kPaletteRows);
      }
    }

    const IndexedFile indexed = IndexFile(out, 9, 1);
    ASSERT_TRUE(indexed.status) << indexed.status.message();
    EXPECT_EQ(indexed.frameCount, done->frames);
    EXPECT_EQ(indexed.index.Frames(), done->frames);

    ShowState show;
    ASSERT_TRUE(AddShowItem(show, indexed.Values()));
    NullExportProgress progress;
    NullEventPump pump;
    const bool stop = false;
    const ExportResult exported =
        ExportShow(show, (dir / "show.ild").string(), progress, pump, stop);
    ASSERT_TRUE(exported.ok()) << test::MessageOf(exported.status);
    EXPECT_EQ(exported.frames, done->frames);

    test::RecordingCanvas canvas;
    for (const SectionInfo& s : walk.sections)
      DrawSection(result, s.position, canvas, FrameScale::Preview256, palette);
    EXPECT_FALSE(canvas.lines.empty());
  }
  // dim13/testdata/255.ild and volst/packages/ilda-writer/test.ild, true colour, and
  // trih3lix/tests/data/ILDATEST.ILD, whose header's reserved bytes are 139 32 0.
  EXPECT_EQ(converted, 3);
}

}  // namespace
}  // namespace vmb
