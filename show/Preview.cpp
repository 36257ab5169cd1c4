#include "show/Preview.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/Text.h"
#include "ilda/FrameDrawing.h"
#include "ilda/IldaFile.h"
#include "ilda/IldaReader.h"
#include "ilda/SectionCursor.h"
#include "show/FrameIndex.h"
#include "show/Timeline.h"

namespace vmb {
namespace {

std::string FramesText(std::int64_t frame, std::int64_t total) {
  return "Frame" + SignedText(frame) + "/" + SignedText(total);
}

// Lets pending events run once; false when the window closed meanwhile, after which a loop
// draws nothing more.
bool DoEvents(const PreviewSources& sources, EventPump& pump) {
  pump.DoEvents();
  return !sources.windowClosed;
}

// Blocks in the event loop until the timer's next tick (no spinning). Stop, the closed
// window or a timer that no longer runs end the wait early, since no tick would come.
void WaitForTick(const PreviewSources& sources, PlaybackView& view, EventPump& pump) {
  const PreviewState& playback = sources.preview;
  while (playback.TickPending && !playback.StopRequested && !sources.windowClosed &&
         view.TimerActive())
    pump.WaitForEvents();
}

// After each drawn frame: with "Use delay" ticked, the next frame waits for a tick.
bool WaitForFrameRate(const PreviewSources& sources, PlaybackView& view, EventPump& pump) {
  sources.preview.TickPending = true;
  if (view.DelayTicked()) WaitForTick(sources, view, pump);
  return !sources.windowClosed;
}

enum class PassEnd { Drew, DrewNothing, Unsupported, Switch, Closed };

// One pass over the first `total` frames of the open file.
PassEnd PlayPass(const PreviewSources& sources, PlaybackView& view, EventPump& pump,
                 IldaReader& reader, std::int64_t total) {
  const PreviewState& playback = sources.preview;
  SectionCursor section(reader, 1);
  bool drew = false;
  for (std::int64_t frame = 1; frame <= total; ++frame, section.Next()) {
    if (section.Format() > 1) return PassEnd::Unsupported;
    if (section.Points() == 0) break;
    view.ClearPreview();
    view.SetFramesText(FramesText(frame, total));
    view.SetPointsText("Points" + SignedText(section.Points()));
    DrawPoints(section, view.PicPreview(), FrameScale::Preview256, sources.colors);
    drew = true;
    if (!WaitForFrameRate(sources, view, pump) || !DoEvents(sources, pump)) return PassEnd::Closed;
    if (playback.StopRequested) break;
    if (playback.FileSwitchPending) return PassEnd::Switch;
  }
  return drew ? PassEnd::Drew : PassEnd::DrewNothing;
}

// An entry whose file cannot be opened: the labels say which, and the note stays for a second
// of ticks so that it can be read before the next entry plays. False when Stop or the closed
// window ended the wait, which ends the show preview.
bool TellUnopenedEntry(const PreviewSources& sources, PlaybackView& view, EventPump& pump,
                       int entry, const std::string& path) {
  const PreviewState& playback = sources.preview;
  view.SetFramesText("Entry" + SignedText(entry) + ": cannot open");
  view.SetPointsText(FileNamePart(path));
  for (int tick = 0; tick < UsablePreviewRate(playback.PreviewRate); ++tick) {
    sources.preview.TickPending = true;
    WaitForTick(sources, view, pump);
    if (!DoEvents(sources, pump) || playback.StopRequested) return false;
  }
  return true;
}

void ShowFrameLabels(PlaybackView& view, const SectionCursor& section, std::int64_t frame,
                     std::int64_t frames) {
  view.SetFramesText(FramesText(frame, frames));
  view.SetPointsText("Points" + SignedText(section.Points()));
}

// Show, Preview at the preview's frame rate: each frame drawn its repeat times, then, with "Use
// delay" ticked, a wait for the timer. False when Stop or the closed window ended the show.
bool PlayEntryAtFrameRate(const PreviewSources& sources, PlaybackView& view, EventPump& pump,
                          const ShowItem& item, SectionCursor& section) {
  const std::int64_t frames = MarkedFrames(item);
  for (std::int64_t frame = 1; frame <= frames; ++frame, section.Next()) {
    if (!DoEvents(sources, pump)) return false;
    if (section.Format() > 1) break;
    ShowFrameLabels(view, section, frame, frames);
    if (section.Points() == 0) {
      // A 0-point section ends the entry; with a repeat of 0 nothing was to be drawn anyway,
      // and the walk goes on past it.
      if (item.FrameRepeat > 0) break;
    } else {
      for (int repeat = 0; repeat < item.FrameRepeat; ++repeat) {
        view.ClearPreview();
        DrawPoints(section, view.PicPreview(), FrameScale::Preview256, sources.colors);
        if (!DoEvents(sources, pump)) return false;
      }
    }
    if (sources.preview.StopRequested) return false;
    if (!WaitForFrameRate(sources, view, pump)) return false;
  }
  return true;
}

// The show times of an entry's frames as its playing time counts them: the entries before it,
// then its repeat times one pass of each frame before.
class EntryFrameTimes {
 public:
  EntryFrameTimes(const ShowState& show, int entry)
      : item_(show.ShowItems[std::size_t(entry)]), start_(EntryStart(show, entry)) {}
  const ShowItem& item() const { return item_; }
  // The next frame's show times: when it is due, and when the one after it is.
  std::pair<double, double> Next(std::uint16_t points) {
    const double due = Now();
    AddFrameTime(onePass_, points, item_.Speed);
    return {due, Now()};
  }

 private:
  double Now() const { return start_ + double(RepeatedTime(onePass_, item_.FrameRepeat)); }

  ShowItem item_;
  double start_;
  float onePass_ = 0;
};

// Waits in the event loop, Timer1 set to tick when the show's time is due, until it is; false
// when Stop or the closed window ended the wait. A clock that stalls is waited for until Stop.
bool WaitForShowTime(const PreviewSources& sources, PlaybackView& view, EventPump& pump,
                     ShowClock& clock, double due) {
  PreviewState& playback = sources.preview;
  double now = clock.Seconds();
  if (now >= due) return true;
  for (; now < due; now = clock.Seconds()) {
    view.StartTimer(std::max(1, int(std::ceil((due - now) * 1000))));
    playback.TickPending = true;
    WaitForTick(sources, view, pump);
    if (!DoEvents(sources, pump) || playback.StopRequested) return false;
  }
  // Back to the preview's rate, at which an entry whose file cannot be opened is named.
  view.StartTimer(PreviewTimerInterval(playback.PreviewRate));
  return true;
}

// Show, Preview on the show's clock: each frame is drawn once, when its show time comes; a frame
// whose time has passed (or that plays for no time) is left out. False when Stop or the closed
// window ended the show.
bool PlayEntryOnClock(const PreviewSources& sources, PlaybackView& view, EventPump& pump,
                      EntryFrameTimes times, ShowClock& clock, SectionCursor& section) {
  const std::int64_t frames = MarkedFrames(times.item());
  for (std::int64_t frame = 1; frame <= frames; ++frame, section.Next()) {
    if (!DoEvents(sources, pump) || sources.preview.StopRequested) return false;
    if (section.Format() > 1) break;
    // A 0-point section ends the entry as it does at the frame rate.
    if (section.Points() == 0 && times.item().FrameRepeat > 0) break;
    const auto [due, next] = times.Next(section.Points());
    if (next <= due) continue;
    if (!WaitForShowTime(sources, view, pump, clock, due)) return false;
    if (next <= clock.Seconds()) continue;
    ShowFrameLabels(view, section, frame, frames);
    view.ClearPreview();
    DrawPoints(section, view.PicPreview(), FrameScale::Preview256, sources.colors);
  }
  return !sources.preview.StopRequested;
}

void EnterPlaying(const PreviewSources& sources, PlaybackView& view) {
  view.StartTimer(PreviewTimerInterval(sources.preview.PreviewRate));
  view.SetPlayEnabled(false);
  view.SetStopEnabled(true);
}

void ReturnToIdle(const PreviewSources& sources, PlaybackView& view) {
  sources.preview.Running = PreviewKind::None;
  view.SetPlayEnabled(true);
  view.SetStopEnabled(false);
  view.StopTimer();
}

void RunFilePreview(const PreviewSources& sources, PlaybackView& view, EventPump& pump) {
  sources.preview.Running = PreviewKind::File;
  // The item dialog or the show preview may have drawn another file since it was chosen.
  view.SetCaption(PreviewCaption(sources.selectedFile));
  EnterPlaying(sources, view);
  sources.preview.StopRequested = false;
  PlayFile(sources, view, pump);
  ReturnToIdle(sources, view);
}

void RunShowPreview(const PreviewSources& sources, PlaybackView& view, EventPump& pump) {
  PreviewState& playback = sources.preview;
  playback.Running = PreviewKind::Show;
  playback.StopRequested = false;
  view.StartTimer(PreviewTimerInterval(playback.PreviewRate));
  if (DoEvents(sources, pump)) {
    view.SetPlayEnabled(false);
    view.SetStopEnabled(true);
    PlayShow(sources, view, pump);
  }
  ReturnToIdle(sources, view);
}

bool CanStart(const PreviewSources& sources, PreviewKind kind) {
  if (sources.windowClosed) return false;
  if (kind == PreviewKind::File) return !sources.selectedFile.empty();
  if (kind == PreviewKind::Show) return sources.show.ShowCount > 0;
  return false;
}

// Starts a preview. While another one runs (this is then called from inside its event pump),
// that one is asked to stop and this one starts once it has ended, so that the two loops never
// run one inside the other.
void StartPreview(const PreviewSources& sources, PlaybackView& view, EventPump& pump,
                  PreviewKind kind) {
  PreviewState& playback = sources.preview;
  if (!CanStart(sources, kind)) return;
  if (playback.Running != PreviewKind::None) {
    playback.StopRequested = true;
    playback.Queued = kind;
    return;
  }
  while (CanStart(sources, kind)) {
    if (kind == PreviewKind::File)
      RunFilePreview(sources, view, pump);
    else
      RunShowPreview(sources, view, pump);
    kind = playback.Queued;
    playback.Queued = PreviewKind::None;
  }
}

}  // namespace

std::uint8_t UsablePreviewRate(std::uint8_t rate) {
  return rate >= kMinPreviewRate && rate <= kMaxPreviewRate ? rate : kFallbackPreviewRate;
}

int PreviewTimerInterval(std::uint8_t rate) {
  return int(std::nearbyint(1000.0 / UsablePreviewRate(rate)));
}

void ClickPlay(const PreviewSources& sources, PlaybackView& view, EventPump& pump,
               Messages& messages) {
  if (!sources.selectedFile.empty()) {
    if (const Result<std::int32_t> checked = CheckFirstHeader(sources.selectedFile); !checked) {
      messages.Tell(checked.failure());
      return;
    }
  }
  StartPreview(sources, view, pump, PreviewKind::File);
}

void ClickStop(PreviewState& preview) {
  preview.StopRequested = true;
  preview.Queued = PreviewKind::None;
}

void TimerTick(PreviewState& preview) {
  preview.TickPending = false;
}

void ClickShowPreview(const PreviewSources& sources, PlaybackView& view, EventPump& pump) {
  StartPreview(sources, view, pump, PreviewKind::Show);
}

void PlayFile(const PreviewSources& sources, PlaybackView& view, EventPump& pump) {
  PreviewState& playback = sources.preview;
  playback.FilePlaying = true;
  IldaReader reader;
  bool playing = true;
  while (playing) {
    // A file that cannot be opened reads as zeros: no frames.
    (void)reader.Open(sources.selectedFile);
    const std::int64_t total = reader.ReadHeader(1).TotalFrames;
    bool switched = false;
    while (playing && !switched) {
      const PassEnd end = PlayPass(sources, view, pump, reader, total);
      if (end == PassEnd::Unsupported || end == PassEnd::Closed) {
        playing = false;
      } else if (end == PassEnd::Switch) {
        switched = true;
      } else if (!view.LoopTicked() || playback.StopRequested) {
        playing = false;
      } else if (end == PassEnd::DrewNothing) {
        // Nothing to show: wait for a tick between passes instead of spinning, so that the
        // window stays responsive and Stop or another thumbnail can end the wait.
        playback.TickPending = true;
        if (view.TimerActive())
          WaitForTick(sources, view, pump);
        else
          pump.WaitForEvents();
        if (!DoEvents(sources, pump)) playing = false;
        switched = playback.FileSwitchPending;
      }
    }
    reader.Close();
    if (switched) playback.FileSwitchPending = false;
  }
  playback.FilePlaying = false;
}

void PlayShow(const PreviewSources& sources, PlaybackView& view, EventPump& pump) {
  // The show plays while its clock (and the music track with it) runs.
  const std::unique_ptr<ShowClock> clock = sources.startClock ? sources.startClock() : nullptr;
  const int count = ShowEntries(sources.show);
  for (int slot = 1; slot <= count; ++slot) {
    const ShowItem item = sources.show.ShowItems[std::size_t(slot)];
    view.SetCaption(PreviewCaption(item.Path()));
    IldaReader reader;
    if (!reader.Open(item.Path())) {
      if (!TellUnopenedEntry(sources, view, pump, slot, item.Path())) return;
      continue;
    }
    SectionCursor section(reader, item.FirstFrameOffset);
    const bool goOn =
        clock ? PlayEntryOnClock(sources, view, pump, {sources.show, slot}, *clock, section)
              : PlayEntryAtFrameRate(sources, view, pump, item, section);
    if (!goOn) return;
  }
  // The clock, and the track with it, runs on to the show's end.
  if (clock)
    (void)WaitForShowTime(sources, view, pump, *clock, EntryStart(sources.show, count + 1));
}

}  // namespace vmb
