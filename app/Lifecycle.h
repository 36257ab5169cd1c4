#pragma once

#include <string>

#include "app/AppState.h"

namespace vmb {

class PortAccess;

// The steps of start-up that reach beyond the core; the main window carries them out.
class StartupSteps {
 public:
  virtual ~StartupSteps() = default;
  virtual void HookWheel() = 0;
  // Tells the user once what was wrong with pangolin.dat; start-up goes on.
  virtual void ReportPaletteProblem(const std::string& message) = 0;
  virtual void LoadTtlTable() = 0;
  // The directory dialog's silent pass over the process's current directory.
  virtual void RunDirectoryPass() = 0;
  virtual void ClearFramesLabel() = 0;
  virtual void ClearPointsLabel() = 0;
  virtual void RefreshTimeline() = 0;
  virtual void LoadDacSettings() = 0;
  virtual void ParkLaser() = 0;
  virtual void LoadPreviewRate() = 0;
};

// Runs start-up in its fixed order. From the directory pass on, a step that fails is
// abandoned and the next one runs, silently.
void RunStartup(AppState& state, PortAccess& port, StartupSteps& steps);

// Parks the port's control lines and releases port access; neither result is looked at.
void RunShutdown(AppState& state, PortAccess& port);

}  // namespace vmb
