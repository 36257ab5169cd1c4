#include "ilda/Preview.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/Text.h"
#include "ilda/FrameDrawing.h"
#include "ilda/IldaFile.h"
#include "ilda/IldaReader.h"

namespace vmb {
namespace {

constexpr const char* kRateFileName = "general.dat";

std::string FramesText(std::int64_t frame, std::int64_t total) {
  return "Frame" + SignedText(frame) + "/" + SignedText(total);
}

// Lets pending events run once; false when the window closed meanwhile, after which a loop
// draws nothing more.
bool DoEvents(AppState& state, EventPump& pump) {
  pump.DoEvents();
  return !state.WindowClosed;
}

// Blocks in the event loop until the timer's next tick (no spinning). Stop, the closed
// window or a timer that no longer runs end the wait early, since no tick would come.
void WaitForTick(AppState& state, PlaybackView& view, EventPump& pump) {
  const PreviewState& playback = state.Preview;
  while (playback.TickPending && !playback.StopRequested && !state.WindowClosed &&
         view.TimerActive())
    pump.WaitForEvents();
}

// After each drawn frame: with "Use delay" ticked, the next frame waits for a tick.
bool WaitForFrameRate(AppState& state, PlaybackView& view, EventPump& pump) {
  state.Preview.TickPending = true;
  if (view.DelayTicked()) WaitForTick(state, view, pump);
  return !state.WindowClosed;
}

enum class PassEnd { Drew, DrewNothing, Unsupported, Switch, Closed };

// One pass over the first `total` frames of the open file.
PassEnd PlayPass(AppState& state, PlaybackView& view, EventPump& pump, IldaReader& reader,
                 std::int64_t total) {
  PreviewState& playback = state.Preview;
  std::int64_t position = 1;
  bool drew = false;
  for (std::int64_t frame = 1; frame <= total; ++frame) {
    const IldaHeader header = reader.ReadHeader(position);
    if (header.FormatCode > 1) return PassEnd::Unsupported;
    if (header.PointCount == 0) break;
    view.ClearPreview();
    view.SetFramesText(FramesText(frame, total));
    view.SetPointsText("Points" + SignedText(header.PointCount));
    DrawPoints(reader, position + kHeaderSize, header, view.PicPreview(), FrameScale::Preview256,
               state.Colors);
    position = NextSectionPosition(position, header);
    drew = true;
    if (!WaitForFrameRate(state, view, pump) || !DoEvents(state, pump)) return PassEnd::Closed;
    if (playback.StopRequested) break;
    if (playback.FileSwitchPending) return PassEnd::Switch;
  }
  return drew ? PassEnd::Drew : PassEnd::DrewNothing;
}

void EnterPlaying(AppState& state, PlaybackView& view) {
  view.StartTimer(PreviewTimerInterval(state.Preview.PreviewRate));
  view.SetPlayEnabled(false);
  view.SetStopEnabled(true);
}

void ReturnToIdle(AppState& state, PlaybackView& view) {
  state.Preview.Running = PreviewKind::None;
  view.SetPlayEnabled(true);
  view.SetStopEnabled(false);
  view.StopTimer();
}

void RunFilePreview(AppState& state, PlaybackView& view, EventPump& pump) {
  state.Preview.Running = PreviewKind::File;
  EnterPlaying(state, view);
  state.Preview.StopRequested = false;
  PlayFile(state, view, pump);
  ReturnToIdle(state, view);
}

void RunShowPreview(AppState& state, PlaybackView& view, EventPump& pump) {
  state.Preview.Running = PreviewKind::Show;
  state.Preview.StopRequested = false;
  view.StartTimer(PreviewTimerInterval(state.Preview.PreviewRate));
  if (DoEvents(state, pump)) {
    view.SetPlayEnabled(false);
    view.SetStopEnabled(true);
    PlayShow(state, view, pump);
  }
  ReturnToIdle(state, view);
}

bool CanStart(const AppState& state, PreviewKind kind) {
  if (state.WindowClosed) return false;
  if (kind == PreviewKind::File) return !state.Browser.SelectedFile.empty();
  if (kind == PreviewKind::Show) return state.Show.ShowCount > 0;
  return false;
}

// Starts a preview. While another one runs (this is then called from inside its event pump),
// that one is asked to stop and this one starts once it has ended, so that the two loops never
// run one inside the other.
void StartPreview(AppState& state, PlaybackView& view, EventPump& pump, PreviewKind kind) {
  PreviewState& playback = state.Preview;
  if (!CanStart(state, kind)) return;
  if (playback.Running != PreviewKind::None) {
    playback.StopRequested = true;
    playback.Queued = kind;
    return;
  }
  while (CanStart(state, kind)) {
    if (kind == PreviewKind::File)
      RunFilePreview(state, view, pump);
    else
      RunShowPreview(state, view, pump);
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

std::uint8_t LoadPreviewRate(const std::filesystem::path& appDir) {
  const std::filesystem::path path = appDir / kRateFileName;
  // "a+b" creates a missing file empty and never changes an existing one.
  std::FILE* file = std::fopen(path.c_str(), "a+b");
  if (file == nullptr) return kFallbackPreviewRate;
  std::rewind(file);
  const int first = std::fgetc(file);
  std::fclose(file);
  return first == EOF ? kFallbackPreviewRate : UsablePreviewRate(std::uint8_t(first));
}

bool SavePreviewRate(const std::filesystem::path& appDir, std::uint8_t rate, std::string* error) {
  const std::filesystem::path path = appDir / kRateFileName;
  // Overwrites the first byte in place; a missing file is created.
  std::FILE* file = std::fopen(path.c_str(), "r+b");
  if (file == nullptr && errno == ENOENT) file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    if (error != nullptr) *error = "Cannot write " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  const bool written = std::fputc(rate, file) != EOF;
  const bool closed = std::fclose(file) == 0;
  if (!(written && closed)) {
    if (error != nullptr) *error = "Cannot write " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

void ClickPlay(AppState& state, PlaybackView& view, EventPump& pump) {
  StartPreview(state, view, pump, PreviewKind::File);
}

void ClickStop(AppState& state) {
  state.Preview.StopRequested = true;
  state.Preview.Queued = PreviewKind::None;
}

void TimerTick(AppState& state) {
  state.Preview.TickPending = false;
}

void ClickShowPreview(AppState& state, PlaybackView& view, EventPump& pump) {
  StartPreview(state, view, pump, PreviewKind::Show);
}

void PlayFile(AppState& state, PlaybackView& view, EventPump& pump) {
  PreviewState& playback = state.Preview;
  playback.FilePlaying = true;
  IldaReader reader;
  bool playing = true;
  while (playing) {
    // A file that cannot be opened reads as zeros: no frames.
    reader.Open(state.Browser.SelectedFile);
    const std::int64_t total = reader.ReadHeader(1).TotalFrames;
    bool switched = false;
    while (playing && !switched) {
      const PassEnd end = PlayPass(state, view, pump, reader, total);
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
          WaitForTick(state, view, pump);
        else
          pump.WaitForEvents();
        if (!DoEvents(state, pump)) playing = false;
        switched = playback.FileSwitchPending;
      }
    }
    reader.Close();
    if (switched) playback.FileSwitchPending = false;
  }
  playback.FilePlaying = false;
}

void PlayShow(AppState& state, PlaybackView& view, EventPump& pump) {
  const PreviewState& playback = state.Preview;
  const int count = std::min<int>(state.Show.ShowCount, kMaxShowCount);
  for (int slot = 1; slot <= count; ++slot) {
    const ShowItem item = state.Show.ShowItems[std::size_t(slot)];
    IldaReader reader;
    reader.Open(item.Path());
    std::int64_t position = item.FirstFrameOffset;
    const std::int64_t frames = std::int64_t(item.LastFrame) - item.FirstFrame + 1;
    for (std::int64_t frame = 1; frame <= frames; ++frame) {
      const IldaHeader header = reader.ReadHeader(position);
      if (!DoEvents(state, pump)) return;
      if (header.FormatCode > 1) break;
      view.SetFramesText(FramesText(frame, frames));
      view.SetPointsText("Points" + SignedText(header.PointCount));
      position += kHeaderSize;
      bool endOfItem = false;
      for (int repeat = 0; repeat < item.FrameRepeat; ++repeat) {
        if (header.PointCount == 0) {
          endOfItem = true;
          break;
        }
        view.ClearPreview();
        DrawPoints(reader, position, header, view.PicPreview(), FrameScale::Preview256,
                   state.Colors);
        if (!DoEvents(state, pump)) return;
      }
      if (endOfItem) break;
      position += std::int64_t(header.PointCount) * PointRecordSize(header.FormatCode);
      if (playback.StopRequested) return;
      if (!WaitForFrameRate(state, view, pump)) return;
    }
  }
}

}  // namespace vmb
