#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "app/AppState.h"
#include "app/EventPump.h"
#include "ilda/PreviewView.h"

namespace vmb {

inline constexpr std::uint8_t kMinPreviewRate = 5;
inline constexpr std::uint8_t kMaxPreviewRate = 20;
// The rate used when general.dat holds none the options dialog could have written.
inline constexpr std::uint8_t kFallbackPreviewRate = 10;

// The rate itself when it lies in 5..20, otherwise 10.
std::uint8_t UsablePreviewRate(std::uint8_t rate);

// Timer1's interval for a rate: 1000 / rate milliseconds, halves to the even neighbour.
int PreviewTimerInterval(std::uint8_t rate);

// Reads the first byte of general.dat in `appDir` (creating the file empty when it is
// missing). A missing byte or one outside 5..20 gives 10.
std::uint8_t LoadPreviewRate(const std::filesystem::path& appDir);

// Writes `rate` as the first byte of general.dat, over what was there. On failure returns
// false and says why in `error`.
bool SavePreviewRate(const std::filesystem::path& appDir, std::uint8_t rate, std::string* error);

// Click of "Play": plays SelectedFile until it ends or is stopped, then returns to idle.
void ClickPlay(AppState& state, PlaybackView& view, EventPump& pump);
// Click of "Stop".
void ClickStop(AppState& state);
// Tick of Timer1.
void TimerTick(AppState& state);
// Show, Preview: plays the whole show.
void ClickShowPreview(AppState& state, PlaybackView& view, EventPump& pump);

// The loops themselves; the click handlers above set up and restore the controls around them.
void PlayFile(AppState& state, PlaybackView& view, EventPump& pump);
void PlayShow(AppState& state, PlaybackView& view, EventPump& pump);

}  // namespace vmb
