#pragma once

#include <string>

#include "app/AppState.h"
#include "base/Result.h"

namespace vmb {

class PortAccess;

// The steps of start-up that reach beyond the core; the main window carries them out. Each of
// the later ones says whether it failed; a failed step has ended where it failed.
class StartupSteps {
 public:
  virtual ~StartupSteps() = default;
  virtual void HookWheel() = 0;
  // Tells the user once what was wrong with pangolin.dat; start-up goes on.
  virtual void ReportPaletteProblem(const std::string& message) = 0;
  virtual void LoadTtlTable() = 0;
  // The directory dialog's silent pass over the process's current directory.
  virtual Status RunDirectoryPass() = 0;
  virtual Status ClearFramesLabel() = 0;
  virtual Status ClearPointsLabel() = 0;
  virtual Status RefreshTimeline() = 0;
  virtual Status LoadDacSettings() = 0;
  virtual Status ParkLaser() = 0;
  virtual Status LoadPreviewRate() = 0;
};

// Runs start-up in its fixed order. A missing pangolin.dat is reported, not created. From the
// directory pass on, a step that fails is passed over and the next one runs, silently.
void RunStartup(AppState& state, PortAccess& port, StartupSteps& steps);

// Creates the settings file `name` empty in the settings folder when it is missing, as
// start-up does for each of its files; a folder that takes no changes is left as it is.
Status CreateSettingsFileIfMissing(const AppState& state, const char* name);

// Start-up's reading of the preview rate: creates a missing general.dat empty, where the
// settings folder takes changes, then reads the rate from it (10 when it holds none).
Status StartPreviewRate(AppState& state);

// Parks the port's control lines at the DAC's base address and releases port access; neither
// result is looked at.
void RunShutdown(const DacSettings& dac, PortAccess& port);

}  // namespace vmb
