#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/Result.h"
#include "ilda/Palette.h"
#include "output/DacSettings.h"
#include "output/OutputChoice.h"
#include "output/TtlTable.h"
#include "show/FrameIndex.h"
#include "show/Preview.h"
#include "show/ShowList.h"
#include "show/track/ShowClock.h"

namespace vmb {

// The least page of the browser: two rows of six thumbnails. A larger window shows more.
inline constexpr int kBrowserSlots = 12;
inline constexpr int kBrowserColumns = 6;
inline constexpr int kBrowserRows = 2;
inline constexpr int kMostBrowserColumns = 48;
inline constexpr int kMostBrowserRows = 24;
inline constexpr int kMostBrowserSlots = kMostBrowserColumns * kMostBrowserRows;

// The thumbnails on view: `columns` to a row, `rows` rows.
struct BrowserGrid {
  int columns = kBrowserColumns;
  int rows = kBrowserRows;
  int Slots() const { return columns * rows; }
  bool operator==(const BrowserGrid&) const = default;
};

// The browsed directory's files, the thumbnail slots and the browser's scroll bar.
struct BrowserState {
  std::vector<std::string> BrowserFiles;
  // Every file of the directory is listed: the index is not held to 16 bits, as nothing
  // stored depends on it.
  int LastFileIndex = -1;
  std::array<bool, kMostBrowserSlots> SlotHasFile{};
  std::string SelectedFile;
  bool StartupPass = false;
  std::string Directory;  // the directory last listed
  int ScrollMax = 0;      // VScroll1: the top row of the last page
  int ScrollValue = 0;
  BrowserGrid Grid;  // the thumbnails the panel has room for
};

// Everything the program keeps for the whole run. `main` creates one and lends it to every
// part by reference; tests start from a fresh one.
struct AppState {
  std::filesystem::path AppDir;  // the settings folder, where the program's files lie
  std::string AppDirLine;        // which settings folder is in use and why, for the About box
  // Whether changes to the settings may be written into AppDir; the failure says why not.
  Status SettingsWritable;

  std::int32_t FrameCount = 0;  // total frames of the last first header accepted
  Palette Colors;
  PreviewState Preview;
  BrowserState Browser;
  ShowState Show;
  FrameIndex ItemIndex;  // the item dialog's frame index and marks, kept between openings

  bool PortReady = false;
  DacSettings Dac;
  OutputChoice Output;  // the laser the show plays to: the parallel port's DAC or another
  TtlSettings Ttl;

  std::int16_t WheelDirection = 0;  // direction of the last wheel turn
  // Set when the main window closes: running loops end at their next event pump and draw
  // nothing more.
  bool WindowClosed = false;
  // Non-zero once a signal has asked the program to end (base/EndSignals.h), when the program
  // takes signals so; output stops at its next check.
  const std::atomic<int>* SignalStop = nullptr;
  // The clock of the show that plays now (Show, Preview or output), for the play head on the
  // music track; none while nothing plays. Owned by what plays the show.
  ShowClock* PlayingClock = nullptr;
};

// The previews' view of the state.
inline PreviewSources PreviewSourcesOf(AppState& state) {
  return {state.Preview, state.Browser.SelectedFile, state.Show, state.Colors, state.WindowClosed};
}

}  // namespace vmb
