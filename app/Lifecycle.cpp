#include "app/Lifecycle.h"

#include <exception>
#include <functional>

#include "output/PortAccess.h"

namespace vmb {
namespace {

// A failing step ends where it failed; start-up goes on with the next.
void Tolerant(const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception&) {
  }
}

}  // namespace

void RunStartup(AppState& state, PortAccess& port, StartupSteps& steps) {
  steps.HookWheel();
  state.Show.ItemRepeat = 1;
  state.Show.ItemSpeed = 9;
  const PaletteLoad palette = LoadPalette(state.AppDir, state.Colors);
  if (const std::string problem = palette.Message(); !problem.empty())
    steps.ReportPaletteProblem(problem);
  steps.LoadTtlTable();
  state.Browser.StartupPass = true;

  Tolerant([&] { steps.RunDirectoryPass(); });
  Tolerant([&] { steps.ClearFramesLabel(); });
  Tolerant([&] { steps.ClearPointsLabel(); });
  Tolerant([&] { steps.RefreshTimeline(); });
  Tolerant([&] { state.Show.EditMode = false; });
  Tolerant([&] { state.PortReady = port.InitializeWinIo(); });
  Tolerant([&] { steps.LoadDacSettings(); });
  Tolerant([&] { steps.ParkLaser(); });
  Tolerant([&] { steps.LoadPreviewRate(); });
}

void RunShutdown(AppState& state, PortAccess& port) {
  port.SetPortVal(std::uint16_t(state.Dac.BaseAddress + 2), 8, 1);
  port.ShutdownWinIo();
}

}  // namespace vmb
