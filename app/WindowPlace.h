#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "base/Result.h"

namespace vmb {

// window.dat in the settings folder: where the main window was and how large, kept from one
// run to the next. 17 bytes, integers little-endian: the left and top edges of the window's
// inside (signed 32-bit each), its width and height (signed 32-bit each), and 1 when it was
// maximised, else 0 (one byte). The place is the window's normal one, where it goes back to
// when it is no longer maximised.
inline constexpr const char* kWindowPlaceFileName = "window.dat";
inline constexpr std::size_t kWindowPlaceSize = 17;

struct ScreenRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool operator==(const ScreenRect&) const = default;
};

struct WindowPlace {
  ScreenRect normal;
  bool maximised = false;
  bool operator==(const WindowPlace&) const = default;
};

// The place kept in window.dat; none when the file is missing, short, unreadable or holds no
// size.
std::optional<WindowPlace> LoadWindowPlace(const std::filesystem::path& appDir);
// Keeps the place in window.dat, written whole through the settings folder's change.
Status SaveWindowPlace(const std::filesystem::path& appDir, const WindowPlace& place);

// Where a kept place opens on the screens there are now (their free areas): its size held to
// the least size and to the screen it lies on most, and moved onto that screen when part of it
// lies off. None when it lies on no screen (one taken away since): the window then opens as
// without a kept place.
std::optional<ScreenRect> PlaceOnScreens(const ScreenRect& kept,
                                         const std::vector<ScreenRect>& screens,
                                         std::int32_t leastWidth, std::int32_t leastHeight);

// The preview box's side in a window grown by so many pixels over its least size: it grows
// with the preview panel, which takes a third of the width and all of the height the window
// gains, and keeps its 300 pixels at the least size.
int GrownPreviewPixels(int widthGrowth, int heightGrowth);

}  // namespace vmb
