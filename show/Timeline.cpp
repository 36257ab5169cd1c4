#include "show/Timeline.h"

#include <filesystem>

#include "ilda/FrameDrawing.h"

namespace vmb {

int TimelineEntryNumber(int slot, int position) {
  return slot + kTimelineStep * position + 1;
}

int EntryInSlot(const ShowState& show, int slot) {
  if (slot < 0 || slot >= kTimelineSlots) return 0;
  const int n = TimelineEntryNumber(slot, show.TimelineValue);
  if (n < 1 || n > show.ShowCount || n >= kShowSlots) return 0;
  return n;
}

std::string PlayPropertyText(const ShowItem& item, const DecimalFormat& format) {
  return SignedText(item.Speed) + "K,dur: " + format.TwoDecimals(double(item.Duration)) + " Sec";
}

std::vector<std::string> PathsOnView(const ShowState& show) {
  std::vector<std::string> paths;
  for (int k = 0; k < kTimelineSlots; ++k) {
    const int n = EntryInSlot(show, k);
    if (n == 0) continue;
    const std::string path = show.ShowItems[std::size_t(n)].Path();
    paths.push_back(path);
    paths.push_back(std::filesystem::path(path).parent_path().string());
  }
  return paths;
}

double ShowPlayingTime(const ShowState& show) {
  double total = 0;
  for (int i = 1; i <= ShowEntries(show); ++i)
    total += double(show.ShowItems[std::size_t(i)].Duration);
  return total;
}

void RefreshTimeline(ShowState& show, TimelineView& view, const Palette& palette,
                     const DecimalFormat& format) {
  show.PageTime = 0;
  for (int k = 0; k < kTimelineSlots; ++k) {
    view.SetFileNumberText(k, std::to_string(TimelineEntryNumber(k, show.TimelineValue)));
    const int n = EntryInSlot(show, k);
    Canvas& box = view.PicFileBox(k);
    if (n == 0) {
      box.Clear(view.ButtonFace());
      view.SetNameText(k, "");
      view.SetPlayPropertyText(k, "");
      continue;
    }
    const ShowItem& item = show.ShowItems[std::size_t(n)];
    const std::string path = item.Path();
    box.Clear(MakeRgb(0, 0, 0));
    std::error_code error;
    // A file that is gone leaves the name empty and the thumbnail blank; the rest goes on.
    const bool exists = !path.empty() && std::filesystem::exists(path, error);
    view.SetNameText(k, exists ? FileNamePart(path) : std::string());
    view.SetPlayPropertyText(k, PlayPropertyText(item, format));
    if (exists && std::filesystem::is_regular_file(path, error))
      DrawTimelineFrame(path, item.FirstFrameOffset, box, palette);
    show.PageTime += item.Duration;
  }
  view.SetTotalTimeText(format.TwoDecimals(double(show.PageTime)));
  view.SetShowTimeText(format.TwoDecimals(ShowPlayingTime(show)));
}

}  // namespace vmb
