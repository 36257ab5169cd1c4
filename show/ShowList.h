#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "show/track/MusicTrack.h"

namespace vmb {

inline constexpr int kShowSlots = 256;  // slot 0 is never used
inline constexpr int kMaxShowCount = 255;
inline constexpr std::size_t kFilePathLength = 256;
// The timeline's least strip: ten slots. A wider window shows more, up to the most.
inline constexpr int kTimelineSlots = 10;
inline constexpr int kMostTimelineSlots = 128;

// One show entry.
struct ShowItem {
  std::uint8_t Speed = 0;        // thousands of points per second
  std::uint8_t FrameRepeat = 0;  // how often each frame is played in succession
  std::int32_t FirstFrame = 0;
  std::int32_t LastFrame = 0;
  std::int32_t FirstFrameOffset = 0;  // 1-based position of frame FirstFrame's header
  std::int32_t LastFrameOffset = 0;   // 1-based position of frame LastFrame's header
  float Duration = 0;                 // seconds
  std::string FilePath = std::string(kFilePathLength, ' ');  // always exactly 256 bytes

  // The path without its blank filling.
  std::string Path() const;
  bool operator==(const ShowItem&) const = default;
};

// A path cut or filled with blanks to exactly 256 bytes.
std::string FixedPath(const std::string& path);

// The frames an entry marks: LastFrame - FirstFrame + 1, as it comes (not above 0 for an entry
// whose last frame lies before its first).
std::int64_t MarkedFrames(const ShowItem& item);

// The values the item dialog hands over, in field order.
struct ShowItemValues {
  std::uint8_t speed = 0;
  std::uint8_t repeat = 0;
  std::int32_t firstFrame = 0;
  std::int32_t lastFrame = 0;
  std::int32_t firstFrameOffset = 0;
  std::int32_t lastFrameOffset = 0;
  float duration = 0;
  std::string file;
};

// The entries selected in the timeline, by number in show order (ascending), and the entry a
// Shift+click selects the run from.
struct EntrySelection {
  std::vector<int> entries;
  int anchor = 0;
  bool operator==(const EntrySelection&) const = default;
};

// The show list, the item dialog's working values and the timeline's scroll and selection.
struct ShowState {
  std::array<ShowItem, kShowSlots> ShowItems{};
  std::int16_t ShowCount = 0;

  std::uint8_t ItemSpeed = 0;
  std::uint8_t ItemRepeat = 0;
  // ItemSpeed and ItemRepeat as the item dialog found them: the values of the last addition,
  // which the next one starts from. An edit and a cancelled dialog give them back.
  std::uint8_t AdditionSpeed = 0;
  std::uint8_t AdditionRepeat = 0;
  bool EditMode = false;
  std::int16_t EditIndex = 0;
  std::string ItemFile;
  bool ItemAdded = false;

  // The show differs from what was last opened, saved or started afresh: every change of the
  // list sets it; New, Open and a successful Save clear it, and the window's history settles it
  // after each undo and redo.
  bool Changed = false;

  // HScroll1: Max 1 and position 0 at start.
  int TimelineMax = 1;
  int TimelineValue = 0;
  float PageTime = 0;
  int TimelineSlots = kTimelineSlots;  // the slots the panel has room for
  EntrySelection Selection;
  // The project the show was last opened from or saved to; empty for a new show.
  std::string ProjectName;
  // The music the show is played to, its audio named by an absolute path (TrackInShow); kept
  // beside the project file, not in it. A track whose audio is gone stays, so that saving the
  // show keeps it for when the audio is back.
  std::optional<MusicTrack> Track;
};

// The entries each step of HScroll1 moves a strip of `count` slots on by: half of them, five of
// ten.
int TimelineStepFor(int count);
int TimelineStep(const ShowState& show);

// The entries 1 to this of the show are what every walk over it takes: ShowCount held to the
// list's capacity, 0 when it is 0 or less.
int ShowEntries(const ShowState& show);

ShowItem MakeShowItem(const ShowItemValues& values);

// Appends an entry; refused (false, nothing written) when the show already holds 255 entries.
bool AddShowItem(ShowState& show, const ShowItemValues& values);
// Stores the values into slot `index` (1..255); false for an index outside the table. The show
// counts as changed only when the entry differs from what it held.
bool ReplaceShowItem(ShowState& show, int index, const ShowItemValues& values);
// Drops the last entry; false when the show is empty. The caller redraws the timeline.
bool RemoveLastShowItem(ShowState& show);
// Empties the show, as New does: the slots keep their contents, the timeline goes back to its
// first page and the show counts as unchanged. The caller redraws the timeline.
void ClearShow(ShowState& show);
// The timeline scroll range for the current count (count div the step, 5 for ten slots); a
// position beyond the new Max moves back to it.
void SetTimelineRange(ShowState& show);

}  // namespace vmb
