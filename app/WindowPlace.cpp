/*
 * Keeps the main window's place between runs in a small fixed-size record and fits a kept place to
 * the screens now present. Loading and saving share the byte offsets below, so the two must change
 * together. Placing picks the screen that shares the most pixels with the kept rectangle, then
 * sizes and moves the rectangle to lie on it.
 */
#include "app/WindowPlace.h"

#include <algorithm>

#include "base/SettingsFile.h"
#include "ilda/PixelCanvas.h"

namespace vmb {
namespace {

constexpr std::size_t kLeftAt = 0, kTopAt = 4, kWidthAt = 8, kHeightAt = 12, kMaximisedAt = 16;

std::int32_t Signed32(const SettingsRecord& record, std::size_t at) {
  return std::int32_t(record.Little32(at));
}

// The pixels that two rectangles share.
std::int64_t Overlap(const ScreenRect& a, const ScreenRect& b) {
  // Summed in 64 bits, since a position and size read from a file can add up past 32 bits.
  // Rectangles that lie apart give a negative width.
  const std::int64_t width =
      std::min<std::int64_t>(std::int64_t(a.x) + a.width, std::int64_t(b.x) + b.width) -
      std::max(a.x, b.x);
  const std::int64_t height =
      std::min<std::int64_t>(std::int64_t(a.y) + a.height, std::int64_t(b.y) + b.height) -
      std::max(a.y, b.y);
  // Both sides are tested because two negative ones would multiply to a positive area.
  return width > 0 && height > 0 ? width * height : 0;
}

// `rect` moved, and cut where it is larger, so that it lies wholly on `screen`.
ScreenRect KeptOn(ScreenRect rect, const ScreenRect& screen) {
  rect.width = std::min(rect.width, screen.width);
  rect.height = std::min(rect.height, screen.height);
  // The size is cut first, so the upper limit cannot fall below the lower one, which std::clamp
  // requires. On a screen from 0, 1920 wide, a window 800 wide at 1800 moves to 1120.
  rect.x = std::clamp(rect.x, screen.x, screen.x + screen.width - rect.width);
  rect.y = std::clamp(rect.y, screen.y, screen.y + screen.height - rect.height);
  return rect;
}

}  // namespace

std::optional<WindowPlace> LoadWindowPlace(const std::filesystem::path& appDir) {
  const Result<SettingsRecord> record =
      ReadSettingsFile(appDir / kWindowPlaceFileName, kWindowPlaceSize);
  if (!record || record->Held() < kWindowPlaceSize) return std::nullopt;
  WindowPlace place;
  place.normal = {Signed32(*record, kLeftAt), Signed32(*record, kTopAt),
                  Signed32(*record, kWidthAt), Signed32(*record, kHeightAt)};
  // A byte other than 1 reads as not maximised.
  place.maximised = record->Byte(kMaximisedAt) == 1;
  if (place.normal.width <= 0 || place.normal.height <= 0) return std::nullopt;
  return place;
}

Status SaveWindowPlace(const std::filesystem::path& appDir, const WindowPlace& place) {
  SettingsRecord record(kWindowPlaceSize);
  record.SetLittle32(kLeftAt, std::uint32_t(place.normal.x));
  record.SetLittle32(kTopAt, std::uint32_t(place.normal.y));
  record.SetLittle32(kWidthAt, std::uint32_t(place.normal.width));
  record.SetLittle32(kHeightAt, std::uint32_t(place.normal.height));
  record.SetByte(kMaximisedAt, place.maximised ? 1 : 0);
  return WriteSettingsFile(appDir / kWindowPlaceFileName, record);
}

std::optional<ScreenRect> PlaceOnScreens(const ScreenRect& kept,
                                         const std::vector<ScreenRect>& screens,
                                         std::int32_t leastWidth, std::int32_t leastHeight) {
  const ScreenRect* best = nullptr;
  // Starting from 0 with a strict comparison leaves out screens that share nothing, and the first
  // of equal screens wins.
  std::int64_t most = 0;
  for (const ScreenRect& screen : screens)
    if (const std::int64_t shared = Overlap(kept, screen); shared > most) {
      most = shared;
      best = &screen;
    }
  if (best == nullptr) return std::nullopt;
  ScreenRect sized = kept;
  sized.width = std::max(sized.width, leastWidth);
  sized.height = std::max(sized.height, leastHeight);
  // A screen smaller than the least size still shows the window at its least size.
  const ScreenRect room{best->x, best->y, std::max(best->width, leastWidth),
                        std::max(best->height, leastHeight)};
  return KeptOn(sized, room);
}

int GrownPreviewPixels(int widthGrowth, int heightGrowth) {
  // The smaller of the two gains counts, so the square box fits both ways: 300 wider and 60 higher
  // gives min(100, 60) = 60 more pixels. A negative gain counts as 0.
  return kPreviewPixels + std::max(0, std::min(widthGrowth / 3, heightGrowth));
}

}  // namespace vmb
