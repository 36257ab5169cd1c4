#include "app/Lifecycle.h"

#include "app/PreviewRate.h"
#include "base/SettingsFile.h"
#include "output/PointDrivers.h"
#include "output/PortAccess.h"

namespace vmb {
namespace {

// From the directory pass on, a step that failed is passed over silently: start-up goes on.
void PassOver(const Status&) {}

}  // namespace

void RunStartup(AppState& state, PortAccess& port, StartupSteps& steps) {
  steps.HookWheel();
  state.Show.ItemRepeat = 1;
  state.Show.ItemSpeed = 9;
  // A missing palette file is reported, and left missing: an empty one in its place would
  // hide the installed palette that the settings folder's choice copies into it.
  const PaletteLoad palette = LoadPalette(state.AppDir, state.Colors);
  if (!palette.status) steps.ReportPaletteProblem(palette.status.message());
  steps.LoadTtlTable();
  state.Browser.StartupPass = true;

  PassOver(steps.RunDirectoryPass());
  PassOver(steps.ClearFramesLabel());
  PassOver(steps.ClearPointsLabel());
  PassOver(steps.RefreshTimeline());
  state.Show.EditMode = false;
  state.PortReady = port.InitializeWinIo();
  PassOver(steps.LoadDacSettings());
  PassOver(steps.ParkLaser());
  PassOver(steps.LoadPreviewRate());
}

Status CreateSettingsFileIfMissing(const AppState& state, const char* name) {
  // A folder that takes no changes is only read.
  if (!state.SettingsWritable) return state.SettingsWritable;
  return CreateIfMissing(state.AppDir / name);
}

Status StartPreviewRate(AppState& state) {
  const Status created = CreateSettingsFileIfMissing(state, kGeneralSettingsFileName);
  state.Preview.PreviewRate = LoadPreviewRate(state.AppDir);
  return created;
}

void RunShutdown(const DacSettings& dac, PortAccess& port) {
  PointDrivers(port, dac).RestAtShutdown();
  port.ShutdownWinIo();
}

}  // namespace vmb
