/*
 * Rewrites an ILDA file so that its points are all in formats 0 and 1, giving each true colour the
 * nearest palette entry as measured in CIE Lab. ReadSourceSections first checks the file from end
 * to end, so a refused file never gets as far as opening the target. The sections then pass
 * through one IndexedWriter in file order, which matters because a colour table governs the points
 * after it. The target is committed only once the source is known to be still whole. Drawing a
 * true-colour frame relies on the same section check.
 */
#include "ilda/IldaConvert.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "base/ByteOrder.h"
#include "base/ReplacingWriter.h"
#include "base/Text.h"
#include "ilda/SectionCursor.h"
#include "ilda/TrueColour.h"

namespace vmb {
namespace {

constexpr std::int64_t kMaxFrames = 65535;  // the two bytes of the total-frames field

// sRGB component to linear light.
double Linear(std::uint8_t component) {
  const double c = component / 255.0;
  // The curve has a straight piece near black: 10 / 255 = 0.0392 lies on it and gives about
  // 0.0030, while 11 / 255 = 0.0431 already takes the power.
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double LabCurve(double t) {
  constexpr double delta = 6.0 / 29.0;
  // The straight piece takes over below about 0.00886, where both pieces give 6/29. At 0 it gives
  // 4/29, which LabFromRgb turns into a lightness of 116 * 4/29 - 16 = 0.
  return t > delta * delta * delta ? std::cbrt(t) : t / (3 * delta * delta) + 4.0 / 29.0;
}

bool IsConvertibleFormat(std::uint8_t format) {
  return format <= 2 || IsTrueColourFormat(format);
}

std::string SectionPlace(std::size_t index, std::int64_t position) {
  // The index counts from 0 and is shown from 1; the position is 1-based already, so the first
  // section reads as section 1, at byte 1.
  return " (section " + std::to_string(index + 1) + ", at byte " + std::to_string(position) + ")";
}

bool ReservedClear(const IldaHeader& header) {
  return header.Reserved == std::array<std::uint8_t, 3>{};
}

// Why a header cannot be converted, or nothing when it can: the header check's message, which
// a format the check lets pass but no conversion reads (3) is given too. Reserved bytes that
// are not 0 are no reason: the conversion writes every header with them cleared.
std::string HeaderProblem(const IldaHeader& header) {
  if (CheckHeader(header) == HeaderCheck::BadSignature) return HeaderCheckMessage(header);
  if (IsConvertibleFormat(header.FormatCode)) return {};
  return VMB_TEXT("File open error. Bad Format Code:") + SignedText(header.Reserved[0]) +
         SignedText(header.Reserved[1]) + SignedText(header.Reserved[2]) +
         SignedText(header.FormatCode);
}

}  // namespace

// Each row of factors adds up to its white-point divisor (1 for y), so white gives x = y = z = 1
// and comes out as lightness 100 with a and b at 0, up to rounding.
LabColour LabFromRgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  const double r = Linear(red), g = Linear(green), b = Linear(blue);
  // sRGB primaries to CIE XYZ, relative to the D65 white point.
  const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
  const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
  const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
  const double fx = LabCurve(x), fy = LabCurve(y), fz = LabCurve(z);
  return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

double Cie76Distance(const LabColour& first, const LabColour& second) {
  return std::hypot(first.L - second.L, first.a - second.a, first.b - second.b);
}

// The palette's colours are turned into Lab once, here, so a search converts only the wanted
// colour. Later changes to the palette do not reach the matcher.
ColourMatcher::ColourMatcher(const Palette& palette) : cache_(std::size_t(1) << kCacheBits) {
  for (int i = 0; i < kPaletteRows; ++i)
    palette_[std::size_t(i)] =
        LabFromRgb(palette.PaletteRed[i], palette.PaletteGreen[i], palette.PaletteBlue[i]);
}

ColourMatcher::Match ColourMatcher::Search(std::uint8_t red, std::uint8_t green,
                                           std::uint8_t blue) const {
  const LabColour wanted = LabFromRgb(red, green, blue);
  // Starting at infinity lets the first entry replace this placeholder.
  Match best{0, std::numeric_limits<float>::infinity()};
  for (int i = 0; i < kPaletteRows; ++i) {
    const auto distance = float(Cie76Distance(wanted, palette_[std::size_t(i)]));
    // Only a strictly smaller distance wins, so of two equal palette entries the one with the
    // lower index is taken.
    if (distance < best.distance) best = {std::uint8_t(i), distance};
  }
  // This has to wait for the loop's end: dark means nearer to LabColour{} than to the best entry
  // of the whole palette.
  best.dark = Cie76Distance(wanted, LabColour{}) < best.distance;
  return best;
}

Result<std::vector<SourceSection>> ReadSourceSections(IldaReader& reader) {
  // Without this test an empty file would be reported as ending inside its first header.
  if (reader.Size() == 0) return Failure{VMB_TEXT("File open error. The file is empty.")};
  std::vector<SourceSection> sections;
  SectionCursor cursor(reader, 1);
  for (;;) {
    const std::int64_t position = cursor.Position();
    // The position is 1-based, so position - 1 bytes have been passed. A file that stops exactly
    // behind a section is accepted without an end section; this must be asked before HeaderInData,
    // which would refuse it.
    if (position - 1 == reader.Size() && !sections.empty()) return sections;
    const std::string place = SectionPlace(sections.size(), position);
    if (!cursor.HeaderInData())
      return Failure{"File open error. The file ends at byte " + std::to_string(reader.Size()) +
                     ", inside a header" + place + "."};
    // The format is settled before the record size is asked for below, and an end section with a
    // bad header is refused too.
    if (const std::string problem = HeaderProblem(cursor.Header()); !problem.empty())
      return Failure{problem + place};
    // Whatever follows the end section is not looked at. When the first header has no points the
    // list is empty, and the conversion then writes an end section alone.
    if (cursor.Points() == 0) return sections;
    // The end is the 1-based position behind the last record. Ten 8-byte records of format 0 in
    // the first section start at 33 and end at 113, so the file needs 112 bytes.
    const std::int64_t end =
        cursor.PointsPosition() + std::int64_t(cursor.Points()) * SourceRecordSize(cursor.Format());
    if (end - 1 > reader.Size())
      return Failure{"File open error. The file ends at byte " + std::to_string(reader.Size()) +
                     ", inside the records" + place + ", which run to byte " +
                     std::to_string(end - 1) + "."};
    // A section is listed only once its records are known to lie inside the file, which the later
    // block reads count on.
    sections.push_back({position, cursor.Header()});
    cursor.MoveTo(end);
  }
}

namespace {

// The indexed format a section is written in.
std::uint8_t IndexedFormat(std::uint8_t format) {
  // A colour table maps to 0 as well; that matters only for the end section of a file that holds
  // tables but no frames.
  return format == 1 || format == kTrueColour2DFormat ? 1 : 0;
}

// Writes the sections of one file in formats 0 and 1, one section at a time.
class IndexedWriter {
 public:
  // The cast loses nothing because ConvertToIndexed has refused more than 65535 frames. The writer
  // is held by reference and must outlive this object.
  IndexedWriter(const Palette& palette, ReplacingWriter& out, std::int64_t frames)
      : matcher_(palette), out_(out), frames_(std::uint16_t(frames)) {}

  void Convert(IldaReader& reader, const SourceSection& section) {
    const std::uint16_t count = section.header.PointCount;
    const auto records =
        reader.ReadBlock(section.position + kHeaderSize,
                         std::size_t(count) * SourceRecordSize(section.header.FormatCode));
    // A table writes nothing and leaves the frame count and last_ alone, so it takes no frame
    // number: a table followed by two frames gives frames 0 and 1.
    if (section.header.FormatCode == kColourTableFormat) return ReadColourTable(records, count);
    const std::uint8_t format = IndexedFormat(section.header.FormatCode);
    WriteHeader(section.header, format, count, std::uint16_t(summary_.frames));
    bytes_.resize(std::size_t(count) * std::size_t(PointRecordSize(format)));
    if (IsTrueColourFormat(section.header.FormatCode))
      ConvertTrueColour(records, count, section.header.FormatCode);
    else
      ConvertIndexed(records, count, format);
    out_.Write(bytes_);
    last_ = section.header;
    ++summary_.frames;
    summary_.points += count;
  }

  // The end section is the last frame's header without points, or, in a file without frames,
  // the file's first header.
  void WriteEnd(const IldaHeader& first) {
    const IldaHeader& end = summary_.frames > 0 ? last_ : first;
    // The end section's number is the frame total: after frames 0, 1 and 2 it carries 3.
    WriteHeader(end, IndexedFormat(end.FormatCode), 0, frames_);
  }

  const ConversionSummary& Summary() const { return summary_; }

 private:
  // The header is taken by value, so the fields not set here go out as the source had them and the
  // caller's header stays unchanged.
  void WriteHeader(IldaHeader header, std::uint8_t format, std::uint16_t points,
                   std::uint16_t number) {
    header.Signature = {'I', 'L', 'D', 'A'};
    header.Reserved = {};
    header.FormatCode = format;
    header.PointCount = points;
    header.FrameNumber = number;
    header.TotalFrames = frames_;
    std::array<std::uint8_t, kHeaderSize> bytes;
    EncodeHeader(header, bytes);
    out_.Write(bytes);
  }

  // A table's colours, matched once, stand for the indices of the indexed points after it.
  void ReadColourTable(std::span<const std::uint8_t> records, int count) {
    ++summary_.colourTables;
    // A new table replaces the one before it entirely; a shorter one leaves no old colours behind
    // its end.
    ownColours_.clear();
    // A point's index is a single byte, so entries from 256 on could not be reached.
    for (int i = 0; i < count && i < 256; ++i) {
      const std::uint8_t* c = records.data() + std::size_t(i) * kColourTableEntrySize;
      ownColours_.push_back(matcher_.Nearest(c[0], c[1], c[2]));
    }
  }

  // The point's colour index and status byte for its colour; a dark colour is blanked.
  void SetColour(std::uint8_t* status, std::uint8_t* index, ColourMatcher::Match match) {
    *index = match.index;
    // A point that is blanked already gets its new index but counts neither as darkened nor
    // towards the largest distance.
    if (IsBlanked(*status)) return;
    if (match.dark) {
      *status |= kBlankingBit;
      ++summary_.darkPointsBlanked;
      return;
    }
    if (match.distance > summary_.largestDistance) summary_.largestDistance = match.distance;
  }

  void ConvertTrueColour(std::span<const std::uint8_t> records, int count, std::uint8_t format) {
    // Format 4 shrinks from 10 bytes a point to 8 with the status at byte 6; format 5 goes from 8
    // to 6 with the status at byte 4.
    const std::size_t from = std::size_t(SourceRecordSize(format));
    const std::size_t to = std::size_t(PointRecordSize(IndexedFormat(format)));
    // X, Y (and Z) and the status byte stay where they are; the index follows the status.
    const std::size_t status = to - 2;
    for (int k = 0; k < count; ++k) {
      const std::uint8_t* r = records.data() + std::size_t(k) * from;
      std::uint8_t* w = bytes_.data() + std::size_t(k) * to;
      for (std::size_t i = 0; i <= status; ++i) w[i] = r[i];
      const TrueColourPoint p = DecodeTrueColourPoint(r, format);
      SetColour(&w[status], &w[status + 1], matcher_.Nearest(p.Red, p.Green, p.Blue));
    }
  }

  void ConvertIndexed(std::span<const std::uint8_t> records, int count, std::uint8_t format) {
    std::copy(records.begin(), records.end(), bytes_.begin());
    // Before the first colour table, indexed points go out exactly as they were read.
    if (ownColours_.empty()) return;
    const std::size_t size = std::size_t(PointRecordSize(format));
    for (int k = 0; k < count; ++k) {
      std::uint8_t* w = bytes_.data() + std::size_t(k) * size;
      // In both indexed formats the index is the record's last byte and the status the one before
      // it.
      const std::uint8_t index = w[size - 1];
      // An index beyond the file's own table keeps its place in the program's palette.
      if (index >= ownColours_.size()) continue;
      SetColour(&w[size - 2], &w[size - 1], ownColours_[index]);
    }
  }

  ColourMatcher matcher_;
  ReplacingWriter& out_;
  std::uint16_t frames_;
  // Entry i is the match for colour i of the latest table. It stays in force until another table
  // comes.
  std::vector<ColourMatcher::Match> ownColours_;
  std::vector<std::uint8_t> bytes_;
  IldaHeader last_;
  // Its frame count doubles as the number of the next frame to be written.
  ConversionSummary summary_;
};

}  // namespace

Result<ConversionSummary> ConvertToIndexed(const std::string& source, const std::string& target,
                                           const Palette& palette,
                                           const ConversionProgress& progress) {
  IldaReader reader;
  if (const Status opened = reader.Open(source); !opened) return opened.failure();
  // Every section is checked before the target is opened, so a damaged last section costs no
  // half-done conversion.
  const Result<std::vector<SourceSection>> sections = ReadSourceSections(reader);
  if (!sections) return sections.failure();
  std::int64_t frames = 0;
  for (const SourceSection& s : *sections) frames += s.header.FormatCode != kColourTableFormat;
  if (frames > kMaxFrames)
    return Failure{"The file holds " + std::to_string(frames) +
                   " frames; an ILDA file holds at most " + std::to_string(kMaxFrames) + "."};

  ReplacingWriter out(target);
  if (!out.Open()) return Failure{out.error()};
  IndexedWriter writer(palette, out, frames);
  for (const SourceSection& section : *sections) {
    // Progress is told in source bytes already passed, starting at 0; a false answer stops before
    // the next section is converted.
    if (progress && !progress(section.position - 1, reader.Size())) {
      out.Abandon();
      return Failure::Notice("The conversion was stopped; " + target + " was not written.");
    }
    writer.Convert(reader, section);
  }
  // This header is used only when no frame was written.
  writer.WriteEnd(reader.ReadHeader(1));
  // Another program may cut the source short meanwhile; its points would then be zeros.
  if (const Status whole = reader.CheckStillWhole(); !whole) {
    out.Abandon();
    return Failure{whole.message() + " " + target + " was not written."};
  }
  if (!out.Commit()) return Failure{out.error()};
  // The target is in place by now, so the answer to this last call is ignored.
  if (progress) progress(reader.Size(), reader.Size());
  return writer.Summary();
}

Result<int> DrawTrueColourFrame(IldaReader& reader, std::int64_t frame, Canvas& canvas,
                                FrameScale scale) {
  // The whole file is checked first, so damage behind the wanted frame refuses the drawing as
  // well.
  const Result<std::vector<SourceSection>> sections = ReadSourceSections(reader);
  if (!sections) return sections.failure();
  std::int64_t seen = 0;
  for (const SourceSection& s : *sections) {
    // Frames count from 1 and tables are skipped uncounted: in a file with a table and two frames,
    // frame 2 is the third section.
    if (s.header.FormatCode == kColourTableFormat || ++seen < frame) continue;
    if (!IsTrueColourFormat(s.header.FormatCode))
      return Failure{"frame " + std::to_string(frame) + " has format " +
                     std::to_string(s.header.FormatCode) +
                     "; true colour is drawn for formats 4 and 5 only"};
    const int count = s.header.PointCount;
    DrawTrueColourPoints(
        reader.ReadBlock(s.position + kHeaderSize,
                         std::size_t(count) * SourceRecordSize(s.header.FormatCode)),
        count, s.header.FormatCode, canvas, scale);
    return count;
  }
  // The loop has passed every frame by now, so seen is the file's frame total.
  return Failure{"there is no frame " + std::to_string(frame) + "; the file has " +
                 std::to_string(seen) + " frames"};
}

bool NeedsConversion(const std::string& path) {
  IldaReader reader;
  if (!reader.Open(path)) return false;
  // This lighter walk reads headers only and stops at the first one that settles the answer. It
  // does not check that the records are whole, so ConvertToIndexed may still refuse a file for
  // which this gives true.
  for (SectionCursor cursor(reader, 1); cursor.HeaderInData() && cursor.Points() > 0;
       cursor.MoveTo(cursor.PointsPosition() +
                     std::int64_t(cursor.Points()) * SourceRecordSize(cursor.Format()))) {
    // This test comes first so that the step to the next section asks for a record size only of a
    // convertible format.
    if (!HeaderProblem(cursor.Header()).empty()) return false;
    if (cursor.Format() == kColourTableFormat || IsTrueColourFormat(cursor.Format()) ||
        !ReservedClear(cursor.Header()))
      return true;
  }
  return false;
}

std::string IndexedFileName(const std::string& path) {
  const std::string name = FileNamePart(path);
  // The folder keeps its closing separator, so the new name can be joined straight on.
  const std::string folder = path.substr(0, path.size() - name.size());
  std::string stem = name;
  if (stem.size() >= 4) {
    // Only the ending is compared in lower case: Show.ILD becomes Show-indexed.ild, while a.dat
    // keeps its ending and becomes a.dat-indexed.ild.
    std::string ending = stem.substr(stem.size() - 4);
    // tolower is undefined for negative values, which a plain char above 127 may be, hence the
    // cast.
    for (char& c : ending) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ending == ".ild") stem.resize(stem.size() - 4);
  }
  return folder + stem + "-indexed.ild";
}

}  // namespace vmb
