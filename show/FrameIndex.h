#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Result.h"
#include "ilda/Canvas.h"
#include "ilda/Palette.h"
#include "ilda/PreviewView.h"
#include "show/ShowList.h"

namespace vmb {

// Frame totals and point counts are signed 16-bit numbers in the file.
inline constexpr std::int32_t kMaxFrameTotal = 32767;
inline constexpr std::int32_t kMaxPointCount = 32767;

// The item dialog's frame controls as the frame index sees them.
class FrameIndexView {
 public:
  virtual ~FrameIndexView() = default;
  // Disables the frame slider Slider3 and the buttons ">", "<", "Mark In" and "Mark Out".
  virtual void DesableMarkers() = 0;
  virtual void SetFrameMax(std::int32_t max) = 0;         // Slider3's Max; its Min stays 1
  virtual void SetFramePosition(std::int32_t frame) = 0;  // Slider3's position
  virtual void SetSelection(std::int32_t start, std::int32_t length) = 0;  // on Slider3
  virtual void SetMarkInText(const std::string& text) = 0;                 // LblMarkIn
  virtual void SetMarkOutText(const std::string& text) = 0;                // LblMarkOut
};

// For callers without a dialog, such as the command-line tool.
class NoFrameIndexView : public FrameIndexView {
 public:
  void DesableMarkers() override {}
  void SetFrameMax(std::int32_t) override {}
  void SetFramePosition(std::int32_t) override {}
  void SetSelection(std::int32_t, std::int32_t) override {}
  void SetMarkInText(const std::string&) override {}
  void SetMarkOutText(const std::string&) override {}
};

// The item dialog's frame index, marks and marked playing time. They outlive the dialog.
struct FrameIndex {
  // FrameOffsets[i] is the 1-based position of frame i's section header; [0] is unused. The
  // walk sizes it to the frame total + 1; frames it did not reach hold 0.
  std::vector<std::int32_t> FrameOffsets;
  std::int32_t Walked = 0;  // frames whose position the last walk stored
  std::int32_t MarkIn = 1;
  std::int32_t MarkOut = 1;
  float MarkedDuration = 0;  // seconds

  // The number of frames the index was sized for.
  std::int32_t Frames() const {
    return FrameOffsets.empty() ? 0 : std::int32_t(FrameOffsets.size() - 1);
  }
  // Frame `frame`'s position, 0 for a frame outside the index.
  std::int32_t OffsetOf(std::int32_t frame) const;
};

// What the walk needs to know about the dialog's opening.
struct IndexRequest {
  std::string file;         // ItemFile
  std::uint8_t speed = 9;   // ItemSpeed; 0 counts as 1, so that nothing divides by zero
  std::uint8_t repeat = 1;  // ItemRepeat
  bool edit = false;        // EditMode: MarkIn and MarkOut hold the edited entry's frames
};

// Indexes the file, sets up the markers and computes the marked range's playing time. Fails
// with what the user is told when the file cannot be used. `frameCount` receives the first
// header's frame total once that header has passed the check.
Status SeekFramesProperty(FrameIndex& index, const IndexRequest& request, std::int32_t& frameCount,
                          FrameIndexView& view);

// One frame's share of a playing time, added the way the stored durations were always
// computed: the frame's points over the speed (0 counts as 1) in double precision, the running
// sum kept in single precision. An entry plays its repeat times that sum.
void AddFrameTime(float& sum, std::uint16_t points, std::uint8_t speed);
// The playing time of frames played `repeat` times that take `onePass` seconds once, the
// product in single precision as playing times are stored.
float RepeatedTime(float onePass, int repeat);

// The playing time of frames MarkIn to MarkOut, read from the headers of that range; also left
// in MarkedDuration, which is 0 when a section of the range is of an unsupported kind (the
// failure says which).
Result<float> GetFileDuration(FrameIndex& index, const std::string& file, std::uint8_t speed,
                              std::uint8_t repeat);

// Draws frame `frame` of the indexed file in the preview box, which is first cleared to
// `background`, and shows its point count.
void ShowFrameProperty(const FrameIndex& index, std::int32_t frame, const std::string& filePath,
                       PreviewView& preview, Rgb background, const Palette& palette);

// "Mark In" and "Mark Out" at the frame slider's position: they move the marks, the selection
// and the marker labels. The caller then shows GetFileDuration.
void PressMarkIn(FrameIndex& index, std::int32_t position, FrameIndexView& view);
void PressMarkOut(FrameIndex& index, std::int32_t position, FrameIndexView& view);

// The values an entry made from the index holds, in the order the show list takes them.
ShowItemValues EntryValues(const FrameIndex& index, std::uint8_t speed, std::uint8_t repeat,
                           const std::string& file);

// A file indexed as the item dialog indexes it for an addition, without a dialog.
struct IndexedFile {
  std::string file;
  std::uint8_t speed = 9;
  std::uint8_t repeat = 1;
  Status status;                // the file was accepted, or why it was refused
  std::int32_t frameCount = 0;  // the first header's frame total, 0 when it failed the check
  FrameIndex index;             // marks 1 to the last frame after indexing

  ShowItemValues Values() const { return EntryValues(index, speed, repeat, file); }
};

IndexedFile IndexFile(const std::string& file, std::uint8_t speed, std::uint8_t repeat);

// Presses Mark In at `markIn`, then Mark Out at `markOut`, and recomputes the duration, as the
// dialog would. Both must lie within 1..frameCount of an accepted file; otherwise nothing
// changes and the result is false. A recomputation that meets an unsupported section refuses
// the file.
bool MarkRange(IndexedFile& indexed, std::int32_t markIn, std::int32_t markOut);

}  // namespace vmb
