#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/Result.h"
#include "ilda/Canvas.h"
#include "ilda/IldaReader.h"
#include "ilda/IldaRecords.h"
#include "ilda/Palette.h"

namespace vmb {

// A colour in CIE L*a*b* (D65 white), from an sRGB colour.
struct LabColour {
  double L = 0;
  double a = 0;
  double b = 0;
};
LabColour LabFromRgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// The CIE76 colour difference: the Euclidean distance of two colours in L*a*b*. A difference
// of about 2.3 is the least that the eye tells apart.
double Cie76Distance(const LabColour& first, const LabColour& second);

// Finds the nearest of the 64 colours of pangolin.dat (PaletteRed, PaletteGreen and
// PaletteBlue 0..63, as loaded) to a colour by CIE76, the lowest index among equals. Colours
// already matched are kept in a cache, as a file holds few colours and many points.
class ColourMatcher {
 public:
  struct Match {
    std::uint8_t index = 0;
    float distance = 0;
    // Nearer black than the nearest palette colour: a laser shows it best by staying off.
    bool dark = false;
  };

  explicit ColourMatcher(const Palette& palette);

  Match Nearest(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const std::uint32_t key = MakeRgb(red, green, blue) | kFilled;
    Slot& slot = cache_[(key * 2654435761u) >> (32 - kCacheBits)];
    if (slot.key != key) slot = {key, Search(red, green, blue)};
    return slot.match;
  }

 private:
  static constexpr int kCacheBits = 12;
  static constexpr std::uint32_t kFilled = 1u << 24;  // no colour of 24 bits has it
  struct Slot {
    std::uint32_t key = 0;
    Match match;
  };

  Match Search(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const;

  std::array<LabColour, kPaletteRows> palette_{};
  std::vector<Slot> cache_;
};

struct ConversionSummary {
  int frames = 0;              // point sections written (the end section not counted)
  std::int64_t points = 0;     // points written
  int colourTables = 0;        // format-2 sections read
  double largestDistance = 0;  // the largest CIE76 difference of a point drawn (not blanked)
  // Points nearer black than any palette colour, written blanked so that they stay dark.
  std::int64_t darkPointsBlanked = 0;
};

// Told the bytes of the source read so far and its size, between sections; false stops the
// conversion, and nothing is written.
using ConversionProgress = std::function<bool(std::int64_t done, std::int64_t total)>;

// Converts an ILDA file of any mix of formats 0, 1, 2, 4 and 5 into one of formats 0 and 1
// alone, written through a ReplacingWriter: format 4 becomes 0 and 5 becomes 1, with X, Y, Z,
// the status byte and each point's colour as the nearest palette index; a lit point nearer
// black than any palette colour is blanked instead. Indexed points keep
// their index, or, after a format-2 section, take the nearest palette index to the colour that
// section gives them. Colour tables are not written. Headers keep their names, scanner head
// and last byte, their reserved bytes cleared; frames are numbered from 0 with the total of
// frames written; an end section closes the file. The walk ends at a 0-point section or where the
// data ends after a whole section. A file whose sections cannot all be read (cut short, a bad
// header, format 3 or above 5) is refused with the reason and nothing is written.
Result<ConversionSummary> ConvertToIndexed(const std::string& source, const std::string& target,
                                           const Palette& palette,
                                           const ConversionProgress& progress = {});

// One section of a file as a conversion sees it.
struct SourceSection {
  std::int64_t position = 0;  // 1-based position of the header
  IldaHeader header;
};

// The file's sections up to its end section or the end of its data, every header checked
// (signature, a format of 0, 1, 2, 4 or 5; the reserved bytes may hold anything) and every
// section whole within the data; the failure says which section could not be read and why.
Result<std::vector<SourceSection>> ReadSourceSections(IldaReader& reader);

// Draws frame `frame` (1-based, counting the point sections) of a file whose sections can all
// be read, in the colours of its points; gives the frame's point count. Only a true-colour
// frame is drawn: another is refused, as is a frame the file does not have.
Result<int> DrawTrueColourFrame(IldaReader& reader, std::int64_t frame, Canvas& canvas,
                                FrameScale scale);

// Whether the file holds sections that a conversion makes playable, among the sections whose
// headers can be read: a colour table, true-colour points, or a header refused only for its
// reserved bytes.
bool NeedsConversion(const std::string& path);

// The name offered for a file's conversion: the same folder, the name with "-indexed" before
// its ".ild" ("a/show.ild" gives "a/show-indexed.ild"); a name without ".ild" gets
// "-indexed.ild" added.
std::string IndexedFileName(const std::string& path);

}  // namespace vmb
