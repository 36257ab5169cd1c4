/*
 * Walks an ILDA file section by section, records where each frame's header starts and adds up the
 * playing time of the frames between two marks. SeekFramesProperty makes the full walk and comes
 * first, because the other steps look positions up in the FrameIndex it fills. Moving a mark
 * leaves MarkedDuration as it was until GetFileDuration reads the marked range again. Dialog
 * controls are reached through FrameIndexView, so IndexFile and MarkRange can run the same steps
 * with a view that does nothing.
 */
#include "show/FrameIndex.h"

#include <algorithm>
#include <limits>

#include "base/Text.h"
#include "ilda/FrameDrawing.h"
#include "ilda/IldaFile.h"
#include "ilda/IldaReader.h"
#include "ilda/IldaRecords.h"
#include "ilda/SectionCursor.h"

namespace vmb {
namespace {

// Positions are counted in 64 bits but stored in 32-bit signed fields; this is the last one that
// fits.
constexpr std::int64_t kMaxStoredPosition = std::numeric_limits<std::int32_t>::max();

// The message for a header that failed the check, with a note when the header lies (partly)
// beyond the end of the file.
std::string BadHeaderMessage(const IldaHeader& header, std::int64_t position, std::int64_t fileSize,
                             std::int32_t frame, std::int32_t total) {
  std::string text = HeaderCheckMessage(header);
  // With an intact signature the header's own message is enough; the notes on the file's end
  // belong to a missing signature only.
  if (CheckHeader(header) != HeaderCheck::BadSignature) return text;
  // Positions count from 1 and the signature takes four bytes, so its last byte is at position +
  // 3. In a file of 100 bytes, a header at 97 still has its signature, while one at 98 would need
  // byte 101 and gets the note.
  if (position + 3 > fileSize) {
    if (fileSize == 0)
      text += "\nThe file is empty.";
    else if (frame <= 1)
      text += "\nThe file ends at byte " + std::to_string(fileSize) + ", inside its first header.";
    else
      text += "\nThe file ends at byte " + std::to_string(fileSize) + ", before frame " +
              std::to_string(frame) + " of the " + std::to_string(total) +
              " frames its first header announces.";
  }
  return text;
}

// Callers come here only with codes above 1, so whatever is not 2 gets the second text.
Failure Unsupported(std::uint8_t formatCode) {
  return Failure::Notice(
      formatCode == 2 ? VMB_TEXT("Color tables found! Sorry, this data is not supported.")
                      : VMB_TEXT("True Color points found! Sorry, this data is not supported."));
}

std::string PointCountMessage(std::int32_t frame, std::uint16_t points) {
  return "File open error. Frame " + std::to_string(frame) + " announces " +
         std::to_string(points) + " points; at most " + std::to_string(kMaxPointCount) +
         " points a frame are supported.";
}

// `pointsEnd` is the last byte of the points, not the one after it, which is why the caller
// subtracts 1 from the next section's position.
std::string CutPointsMessage(std::int32_t frame, std::int64_t pointsEnd, std::int64_t fileSize) {
  return "File open error. The file ends at byte " + std::to_string(fileSize) +
         ", inside the points of frame " + std::to_string(frame) + ", which run to byte " +
         std::to_string(pointsEnd) + ".";
}

// Speed is in thousands of points: 30 gives 30000 a second, and 0 gives 1000 like 1.
double PointsPerSecond(std::uint8_t speed) {
  return double(std::max<std::uint8_t>(speed, 1)) * 1000.0;
}

}  // namespace

// A frame of 600 points at speed 30 adds 600 / 30000 = 0.02 seconds. The sum is rounded to float
// after each frame, so adding everything in double and rounding once could give a slightly
// different duration.
void AddFrameTime(float& sum, std::uint16_t points, std::uint8_t speed) {
  sum = float(double(sum) + double(points) / PointsPerSecond(speed));
}

float RepeatedTime(float onePass, int repeat) {
  return float(repeat) * onePass;
}

// Real positions start at 1, so 0 can stand for "no such frame" and callers can test for it.
std::int32_t FrameIndex::OffsetOf(std::int32_t frame) const {
  if (frame < 1 || frame > Frames()) return 0;
  return FrameOffsets[std::size_t(frame)];
}

// A file refused on its first header leaves the index as it was. One refused during the walk
// leaves the new marks and the offsets found so far, with MarkedDuration at 0.
Status SeekFramesProperty(FrameIndex& index, const IndexRequest& request, std::int32_t& frameCount,
                          FrameIndexView& view) {
  IldaReader reader;
  if (Status opened = reader.Open(request.file); !opened) return opened;
  const IldaHeader first = reader.ReadHeader(1);
  if (CheckHeader(first) != HeaderCheck::Ok)
    return Failure{BadHeaderMessage(first, 1, reader.Size(), 1, 0)};
  if (first.TotalFrames > kMaxFrameTotal)
    return Failure{"File open error. The first header announces " +
                   std::to_string(first.TotalFrames) + " frames; at most " +
                   std::to_string(kMaxFrameTotal) + " frames are supported."};
  const std::int32_t total = first.TotalFrames;
  frameCount = total;
  if (total == 0)
    return Failure{
        VMB_TEXT("The first header announces 0 frames: this file holds nothing to play.")};

  // With one frame there is nothing to choose, so the controls are disabled and both marks become
  // 1, even for an edit.
  if (total <= 1) {
    view.DesableMarkers();
    view.SetMarkInText("1");
    view.SetMarkOutText("1");
    index.MarkIn = 1;
    index.MarkOut = 1;
  } else {
    view.SetFrameMax(total);
    if (request.edit) {
      // Entries read from a project file are not checked; marks outside this file's frames
      // are drawn back into them so that no read leaves the index.
      index.MarkIn = std::clamp(index.MarkIn, 1, total);
      // Uses the MarkIn just corrected as its lower bound, so the order of these two lines
      // matters: in a file of 10 frames, stored marks 12 and 5 become 10 and 10.
      index.MarkOut = std::clamp(index.MarkOut, index.MarkIn, total);
      view.SetFramePosition(1);
    } else {
      index.MarkIn = 1;
      index.MarkOut = total;
    }
    view.SetMarkInText(std::to_string(index.MarkIn));
    view.SetMarkOutText(std::to_string(index.MarkOut));
    // The length is the distance between the marks, so a single marked frame gives 0.
    view.SetSelection(index.MarkIn, index.MarkOut - index.MarkIn);
  }

  index.MarkedDuration = 0;
  index.FrameOffsets.assign(std::size_t(total) + 1, 0);
  index.Walked = 0;
  float sum = 0;
  SectionCursor section(reader, 1);
  for (std::int32_t i = 1; i <= total; ++i, section.Next()) {
    if (section.Position() > kMaxStoredPosition)
      return Failure{"File open error. Frame " + std::to_string(i) + " starts beyond byte " +
                     std::to_string(kMaxStoredPosition) + ", further than a show entry reaches."};
    // The check above makes this narrowing lossless. Position and Walked are stored before the
    // header is examined, so they include a frame that is refused below.
    index.FrameOffsets[std::size_t(i)] = std::int32_t(section.Position());
    index.Walked = i;
    if (section.Check() != HeaderCheck::Ok)
      return Failure{
          BadHeaderMessage(section.Header(), section.Position(), reader.Size(), i, total)};
    // A section of an unsupported kind is refused for that, whatever count it announces.
    if (section.Format() > 1) return Unsupported(section.Format());
    if (section.Points() > kMaxPointCount) return Failure{PointCountMessage(i, section.Points())};
    // Every frame's points must be there: the previews, the export and the output read them
    // as they stand.
    if (!section.SectionInData())
      return Failure{CutPointsMessage(i, section.NextPosition() - 1, reader.Size())};
    // Only marked frames add time, yet the walk covers the whole file, since a mark may later move
    // to a frame outside the present range.
    if (index.MarkIn <= i && i <= index.MarkOut) AddFrameTime(sum, section.Points(), request.speed);
  }
  index.MarkedDuration = RepeatedTime(sum, request.repeat);
  return {};
}

Result<float> GetFileDuration(FrameIndex& index, const std::string& file, std::uint8_t speed,
                              std::uint8_t repeat) {
  index.MarkedDuration = 0;
  // Marks beyond the walked frames have no stored position and give 0 seconds, not a failure. An
  // index never filled ends here too: MarkOut is 1 and Walked is 0.
  if (index.MarkIn < 1 || index.MarkIn > index.MarkOut || index.MarkOut > index.Walked) return 0.0f;
  IldaReader reader;
  (void)reader.Open(file);  // a file gone since indexing reads as zeros: no points, no time
  // Starts at MarkIn's stored position, so the frames before it are not read again.
  SectionCursor section(reader, index.OffsetOf(index.MarkIn));
  float sum = 0;
  for (std::int32_t i = index.MarkIn; i <= index.MarkOut; ++i, section.Next()) {
    if (section.Format() > 1) return Unsupported(section.Format());
    if (section.Points() > kMaxPointCount) return Failure{PointCountMessage(i, section.Points())};
    AddFrameTime(sum, section.Points(), speed);
  }
  index.MarkedDuration = RepeatedTime(sum, repeat);
  return index.MarkedDuration;
}

void ShowFrameProperty(const FrameIndex& index, std::int32_t frame, const std::string& filePath,
                       PreviewView& preview, Rgb background, const Palette& palette) {
  Canvas& box = preview.PicPreview();
  box.Clear(background);
  const std::int32_t p = index.OffsetOf(frame);
  // For a frame outside the index the box stays cleared and the point count text is left alone.
  if (p == 0) return;
  IldaReader reader;
  (void)reader.Open(filePath);  // a file gone since indexing reads as zeros: no points
  SectionCursor section(reader, p);
  preview.SetPointsText(VMB_TEXT("Points:") + SignedText(section.Points()));
  DrawPoints(section, box, FrameScale::Preview256, palette);
}

// Moving past MarkOut takes MarkOut along: marks 3 and 5 with Mark In pressed at 8 become 8 and 8.
void PressMarkIn(FrameIndex& index, std::int32_t position, FrameIndexView& view) {
  index.MarkIn = position;
  if (index.MarkOut < index.MarkIn) index.MarkOut = index.MarkIn;
  view.SetSelection(index.MarkIn, index.MarkOut - index.MarkIn);
  view.SetMarkInText(std::to_string(index.MarkIn));
  view.SetMarkOutText(std::to_string(index.MarkOut));
}

// Unlike Mark In, this never moves the other mark but stops at it: marks 3 and 8 with Mark Out
// pressed at 2 become 3 and 3.
void PressMarkOut(FrameIndex& index, std::int32_t position, FrameIndexView& view) {
  index.MarkOut = std::max(position, index.MarkIn);
  view.SetSelection(index.MarkIn, index.MarkOut - index.MarkIn);
  view.SetMarkInText(std::to_string(index.MarkIn));
  view.SetMarkOutText(std::to_string(index.MarkOut));
}

// The values are matched by position, so their order must follow ShowItemValues. The duration is
// copied as it stands; after a mark has moved, call GetFileDuration first.
ShowItemValues EntryValues(const FrameIndex& index, std::uint8_t speed, std::uint8_t repeat,
                           const std::string& file) {
  return {speed,
          repeat,
          index.MarkIn,
          index.MarkOut,
          index.OffsetOf(index.MarkIn),
          index.OffsetOf(index.MarkOut),
          index.MarkedDuration,
          file};
}

IndexedFile IndexFile(const std::string& file, std::uint8_t speed, std::uint8_t repeat) {
  IndexedFile indexed;
  indexed.file = file;
  indexed.speed = speed;
  indexed.repeat = repeat;
  NoFrameIndexView view;
  // A refusal is kept in `status` while the other fields stay filled in, so the caller has to test
  // `status` before using the index.
  indexed.status =
      SeekFramesProperty(indexed.index, {file, speed, repeat, false}, indexed.frameCount, view);
  return indexed;
}

bool MarkRange(IndexedFile& indexed, std::int32_t markIn, std::int32_t markOut) {
  if (!indexed.status) return false;
  const std::int32_t last = indexed.index.Frames();
  // Both numbers are checked before either mark moves, so a refused call changes nothing.
  if (markIn < 1 || markIn > last || markOut < 1 || markOut > last) return false;
  NoFrameIndexView view;
  PressMarkIn(indexed.index, markIn, view);
  // A markOut below markIn is accepted and raised: 6 and 2 give the range 6 to 6.
  PressMarkOut(indexed.index, markOut, view);
  const Result<float> duration =
      GetFileDuration(indexed.index, indexed.file, indexed.speed, indexed.repeat);
  // The result is still true here, because the marks did move; the failure shows only in `status`,
  // and later calls then return false.
  if (!duration) indexed.status = duration.failure();
  return true;
}

}  // namespace vmb
