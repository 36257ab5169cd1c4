#pragma once

#include <cstdint>
#include <string>

#include "base/EventPump.h"
#include "base/Messages.h"
#include "ilda/Palette.h"
#include "show/PlaybackView.h"
#include "show/ShowList.h"
#include "show/track/ShowClock.h"

namespace vmb {

inline constexpr std::uint8_t kMinPreviewRate = 5;
inline constexpr std::uint8_t kMaxPreviewRate = 20;
// The rate used when general.dat holds none the options dialog could have written.
inline constexpr std::uint8_t kFallbackPreviewRate = 10;

// The rate itself when it lies in 5..20, otherwise 10.
std::uint8_t UsablePreviewRate(std::uint8_t rate);

// Timer1's interval for a rate: 1000 / rate milliseconds, halves to the even neighbour.
int PreviewTimerInterval(std::uint8_t rate);

// Which preview loop runs, or is to start once the running one has ended.
enum class PreviewKind : std::uint8_t { None, File, Show };

// The animation preview's setting and the flags through which its loops are steered.
struct PreviewState {
  std::uint8_t PreviewRate = 0;  // frames per second, from general.dat
  bool StopRequested = false;
  bool TickPending = false;
  bool FilePlaying = false;
  bool FileSwitchPending = false;
  PreviewKind Running = PreviewKind::None;
  // A preview asked for while the other one ran: the running one is stopped first.
  PreviewKind Queued = PreviewKind::None;
};

// What the previews play and draw with besides their own state, all of it owned elsewhere and
// read as it stands at each step, since the window's events run between frames.
struct PreviewSources {
  PreviewState& preview;
  const std::string& selectedFile;  // SelectedFile, the file "Play" plays
  const ShowState& show;            // what Show, Preview plays
  const Palette& colors;
  // Set when the main window closes: a running loop ends at its next event pump.
  const bool& windowClosed;
  // Starts the clock Show, Preview plays by, with the show's music track; none, or a start
  // that gives none: the preview plays at its frame rate as it always has. On a clock each frame is
  // drawn when its show time comes; a frame whose time has passed is left out.
  ShowClockStart startClock = {};
};

// Click of "Play": plays SelectedFile until it ends or is stopped, then returns to idle. A file
// whose first header is refused (gone since it was chosen, a format the preview does not play)
// is told through `messages`, and the panel stays as it was.
void ClickPlay(const PreviewSources& sources, PlaybackView& view, EventPump& pump,
               Messages& messages);
// Click of "Stop".
void ClickStop(PreviewState& preview);
// Tick of Timer1.
void TimerTick(PreviewState& preview);
// Show, Preview: plays the whole show. An entry whose file cannot be opened is named in the
// labels for a second and skipped.
void ClickShowPreview(const PreviewSources& sources, PlaybackView& view, EventPump& pump);

// The loops themselves; the click handlers above set up and restore the controls around them.
void PlayFile(const PreviewSources& sources, PlaybackView& view, EventPump& pump);
void PlayShow(const PreviewSources& sources, PlaybackView& view, EventPump& pump);

}  // namespace vmb
