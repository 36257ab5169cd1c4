#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/AppState.h"
#include "app/ui/MainForm.h"
#include "output/PortAccess.h"
#include "output/ui/OutProject.h"
#include "support/IldaBuilder.h"
#include "support/RecordingPort.h"

namespace vmb::test {

// A main window over a fresh state whose program directory is a temporary directory holding
// the shipped data files; port access goes to a recording port.
class MainFormFixture : public testing::Test {
 protected:
  MainFormFixture() {
    for (const char* name : {"pangolin.dat", "calibrate.dat"})
      std::filesystem::copy_file(std::filesystem::path(VMB_DATA_DIR) / name, appDir / name);
    state.AppDir = appDir.path();
  }

  // Builds and starts the window with the process's current directory set to `workDir`.
  MainForm& StartForm(const std::filesystem::path& workDir) {
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(workDir);
    form = std::make_unique<MainForm>(state, port);
    form->Start();
    std::filesystem::current_path(previous);
    return *form;
  }
  MainForm& StartForm() { return StartForm(appDir.path()); }

  // Opens Show, Output and runs `act` on the window; its close box closes it afterwards if it
  // is still open. False when no output window opened.
  bool WithOutputWindow(const std::function<void(OutProject&)>& act) {
    bool opened = false;
    QTimer::singleShot(0, [&] {
      auto* window = qobject_cast<OutProject*>(QApplication::activeModalWidget());
      if (window == nullptr) return;
      opened = true;
      act(*window);
      if (window->isVisible()) window->close();
    });
    form->mnuOutputShow->trigger();
    QApplication::processEvents();
    return opened;
  }

  template <typename T>
  T* Find(const char* name) {
    T* widget = form->findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  TempDir appDir;
  AppState state;
  test::RecordedPortAccess ports;
  RecordingPort*& recording = ports.recording;
  PortAccess& port = ports.port;
  std::unique_ptr<MainForm> form;
};

}  // namespace vmb::test
