#pragma once

#include <cstdint>
#include <string>

#include "base/EventPump.h"
#include "base/Result.h"
#include "show/ShowList.h"

namespace vmb {

// The most frames an export holds: frame numbers and the total are two-byte fields.
inline constexpr std::int64_t kMaxExportFrames = 65535;

// The progress window shown while a show is exported.
class ExportProgressView {
 public:
  virtual ~ExportProgressView() = default;
  // Shows the window without blocking the main window; the bar starts at 0.
  virtual void Open() = 0;
  virtual void SetProgress(int percent) = 0;
  virtual void Close() = 0;
};

// For exports without a window (the command-line tool, benchmarks).
class NullExportProgress : public ExportProgressView {
 public:
  void Open() override {}
  void SetProgress(int) override {}
  void Close() override {}
};

// How the exported frames are numbered and the file closed. The program's own form numbers
// them from 1 and ends with the last frame's last point; the standard form, which other
// players and programs expect, numbers them from 0 and closes the file with an end section
// (the last frame's header with no points, numbered one past it).
enum class ExportForm { Program, Standard };

struct ExportResult {
  Status status;            // a failure leaves no file under the chosen name
  bool abandoned = false;   // the main window closed while the export ran; nothing was written
  std::int64_t frames = 0;  // frames written
  std::int64_t bytes = 0;   // bytes written
  bool ok() const { return status.ok() && !abandoned; }  // the file was saved
};

// The sum over entries 1 to ShowCount of their marked frames times their repeat: the number
// of frames an export of the show holds. An entry whose last frame lies before its first
// contributes nothing.
std::int64_t ExportFrameTotal(const ShowState& show);

// Writes the marked frames of every show entry, in show order, each repeated as the entry
// says, renumbered 1..T with total T, as one ILDA file at `path` with no closing section (in
// the standard form: 0..T-1 and an end section). The
// file appears under `path` only when it is complete; an existing file of that name is
// replaced then, and left as it was when the export fails. The entries are taken from the show
// as it stands when the export starts. The export is abandoned at its next event pump once
// `stop` is set (the main window closed).
ExportResult ExportShow(const ShowState& show, const std::string& path, ExportProgressView& view,
                        EventPump& pump, const bool& stop, ExportForm form = ExportForm::Program);

}  // namespace vmb
