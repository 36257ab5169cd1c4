// Damaged and hostile files through every reader: nothing may read outside its buffers (the
// sanitizers watch), and whatever a reader accepts must be consistent with the bytes it read.
#include <gtest/gtest.h>

#include <random>

#include "app/AppState.h"
#include "ilda/FrameDrawing.h"
#include "ilda/IldaFile.h"
#include "show/FrameIndex.h"
#include "show/ProjectFile.h"
#include "show/ShowExport.h"
#include "support/Fakes.h"
#include "support/IldaBuilder.h"

namespace vmb::test {
namespace {

// A sound file of mixed sections, then damaged in one of several ways.
std::vector<std::uint8_t> Damaged(std::mt19937& random) {
  // One to six frames of 1 to 40 points make even the smallest file 32 + 6 = 38 bytes long, so the
  // header positions changed below exist in every file.
  IldaBuilder builder;
  const int frames = 1 + int(random() % 6);
  for (int i = 0; i < frames; ++i)
    builder.FrameOf(std::uint8_t(random() % 2), 1 + int(random() % 40));
  if (random() % 2) builder.End();
  std::vector<std::uint8_t> bytes = builder.Bytes();
  switch (random() % 4) {
    case 0:  // cut anywhere
      // The new length runs from 0 to the full size, so the cut can fall in a header, among points
      // or nowhere.
      bytes.resize(random() % (bytes.size() + 1));
      break;
    case 1:  // random bytes changed
      for (int n = 0; n < 6; ++n) bytes[random() % bytes.size()] = std::uint8_t(random());
      break;
    case 2: {  // a header field made huge: point count, total frames or format code
      // In the first header, 24 and 25 are the high and low bytes of the point count, 28 is the
      // high byte of the total frames and 7 is the format code. Setting the top bit of a high byte
      // makes its count at least 32768.
      const std::size_t field = std::array<std::size_t, 4>{24, 25, 28, 7}[random() % 4];
      bytes[field] = std::uint8_t(0x80 | random());
      break;
    }
    default:  // pure noise behind a plausible signature
      // The first four bytes stay, so readers get past the signature and have to cope with the
      // noise in the other fields.
      for (std::size_t i = 4; i < bytes.size(); ++i) bytes[i] = std::uint8_t(random());
  }
  return bytes;
}

void CheckWalkStaysInside(const std::string& path, std::int64_t size) {
  IldaReader reader;
  ASSERT_TRUE(reader.Open(path));
  // Positions count from 1, so starting at 0 lets the first section pass. Requiring growth shows
  // that the walk never returns to a section, whatever the counts in the file say.
  std::int64_t previous = 0;
  for (const SectionInfo& s : WalkSections(reader).sections) {
    EXPECT_GT(s.position, previous);
    EXPECT_LE(s.position + kHeaderSize - 1, size);
    previous = s.position;
  }
}

void CheckDrawingStaysInTheBox(const std::string& path, const Palette& palette) {
  RecordingCanvas thumbnail, preview;
  DrawThumbnail(path, thumbnail, palette);
  DrawFirstFrame(path, preview, palette);
  // Both edges belong to the box, so 64 is allowed here and 256 in the preview.
  for (const auto& l : thumbnail.lines)
    for (int v : {l.x0, l.y0, l.x1, l.y1}) EXPECT_TRUE(v >= 0 && v <= 64) << v;
  for (const auto& l : preview.lines)
    for (int v : {l.x0, l.y0, l.x1, l.y1}) EXPECT_TRUE(v >= 0 && v <= 256) << v;
}

// An accepted file indexes only headers that lie inside it, and exports exactly its frames.
void CheckIndexAndExport(const std::string& path, std::int64_t size, const TempDir& dir) {
  // With a repeat of 2 the export writes every frame twice: three indexed frames must give six.
  IndexedFile indexed = IndexFile(path, 9, 2);
  if (!indexed.status) {
    EXPECT_FALSE(indexed.status.message().empty());
    return;
  }
  ASSERT_GE(indexed.frameCount, 1);
  for (std::int32_t f = 1; f <= indexed.frameCount; ++f)
    EXPECT_LE(std::int64_t(indexed.index.OffsetOf(f)) + kHeaderSize - 1, size) << f;
  EXPECT_GE(indexed.index.MarkedDuration, 0.0f);

  ShowState show;
  AddShowItem(show, indexed.Values());
  NullExportProgress progress;
  NullEventPump pump;
  const bool neverStopped = false;
  const ExportResult result =
      ExportShow(show, (dir / "out.ild").string(), progress, pump, neverStopped);
  EXPECT_TRUE(result.ok()) << MessageOf(result.status);
  EXPECT_EQ(result.frames, std::int64_t(indexed.frameCount) * 2);
}

TEST(HostileInput, DamagedIldaFilesAreReadSafelyEverywhere) {
  // The fixed seed makes a build repeat the same files on each run, so the traced round number is
  // enough to find a failure again.
  std::mt19937 random(20261222);
  TempDir dir;
  Palette palette;
  palette.PreviewPalette.fill(MakeRgb(1, 2, 3));
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const std::vector<std::uint8_t> bytes = Damaged(random);
    WriteAllBytes(dir / "in.ild", bytes);
    const std::string path = (dir / "in.ild").string();
    const auto size = std::int64_t(bytes.size());
    (void)CheckFirstHeader(path);
    CheckWalkStaysInside(path, size);
    CheckDrawingStaysInTheBox(path, palette);
    CheckIndexAndExport(path, size, dir);
  }
}

TEST(HostileInput, DamagedProjectsAreEitherWholeOrRefused) {
  std::mt19937 random(7);
  ShowState show;
  for (int i = 0; i < 3; ++i)
    AddShowItem(show, {std::uint8_t(9 + i), 1, 1, 5, 1, 500, 0.25f, "/shows/a.ild"});
  const std::vector<std::uint8_t> sound = EncodeProject(show);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    // Each round damages a new copy, so changes do not pile up. Every third round also shortens
    // it.
    std::vector<std::uint8_t> bytes = sound;
    if (round % 3 == 0) bytes.resize(random() % (bytes.size() + 1));
    for (int n = int(random() % 4); n > 0; --n)
      bytes[random() % bytes.size()] = std::uint8_t(random());
    const ProjectContents contents = DecodeProject(bytes);
    if (!contents.ok()) {
      EXPECT_EQ(contents.status.message(), "File damaged or was created by another program");
      continue;
    }
    ASSERT_LE(contents.count, 255);
    // A damaged count can be negative, which must give no entries.
    EXPECT_EQ(contents.items.size(), std::size_t(std::max<int>(contents.count, 0)));
    // Each entry reported must have been present in the bytes: three need at least 20 + 3 * 278 =
    // 854.
    EXPECT_GE(bytes.size(), 20 + 278 * contents.items.size());
  }
}

}  // namespace
}  // namespace vmb::test
