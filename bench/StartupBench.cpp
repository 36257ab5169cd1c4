// Start-up, each run its own process: the program up to its main window's first paint in a
// folder of 10,000 ILDA files, against a minimal Qt window up to its first paint; and vmb info
// on a tiny file, against a minimal QtCore program, both to their exit. Runs are interleaved;
// every run's pair is compared, and the worst pair is reported beside the means. On X the
// windows are painted under a window watcher, as on a desktop.
#include <benchmark/benchmark.h>
#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/ProcessRuns.h"
#include "support/IldaBuilder.h"

namespace {

using vmb::bench::Compare;
using vmb::bench::ExitMs;
using vmb::bench::Run;
using vmb::bench::Spawn;

// Milliseconds from the start to the first paint the probe printed; negative when it failed.
double FirstPaintMs(const Run& run) {
  if (!run.ok || run.out.empty()) return -1;
  return double(std::atoll(run.out.c_str()) - run.startNs) / 1e6;
}

// The folder of 10,000 files of two 2D frames of 20 points, and a settings folder with the
// program's data files, as an installed copy fills it.
struct StartFolders {
  vmb::test::TempDir files;
  vmb::test::TempDir settings;
  StartFolders() {
    for (const char* name : {"pangolin.dat", "calibrate.dat"})
      std::filesystem::copy_file(std::filesystem::path(VMB_DATA_DIR) / name, settings / name);
    const std::vector<std::uint8_t> bytes =
        vmb::test::IldaBuilder().FrameOf(1, 20).FrameOf(1, 20).End().Bytes();
    for (int i = 0; i < 10000; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "clip%05d.ild", i);
      vmb::test::WriteAllBytes(files / name, bytes);
    }
  }
};

// The probes paint on the display there is (run the benchmark under xvfb-run for X), or
// offscreen where there is none.
void OffscreenUnlessSet() {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr &&
      std::getenv("WAYLAND_DISPLAY") == nullptr)
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// Whether the probes' windows go to an X display (Qt's xcb platform).
bool ProbesPaintOnX() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform != nullptr && *platform != '\0') return std::strncmp(platform, "xcb", 3) == 0;
  return std::getenv("DISPLAY") != nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr;
}

// The window watcher probe running on the display while this lives: an X client that is told
// of every new window, as a desktop's window manager is. Without one, a minimal window's first
// paint on Xvfb takes two to four times as long, which would flatter the program's ratio.
class WindowWatcher {
 public:
  WindowWatcher() {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    char* argv[] = {const_cast<char*>(VMB_PROBE_WATCHER), nullptr};
    const int spawned = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) pid_ = 0;
    // It says "ready" once the X server takes its request; it ends at once when it cannot.
    std::string said;
    char buffer[64];
    for (ssize_t n; pid_ > 0 && said.find('\n') == std::string::npos &&
                    (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
      said.append(buffer, std::size_t(n));
    ::close(pipeFds[0]);
    ready_ = said == "ready\n";
  }
  ~WindowWatcher() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  WindowWatcher(const WindowWatcher&) = delete;
  WindowWatcher& operator=(const WindowWatcher&) = delete;
  bool Ready() const { return ready_; }

 private:
  pid_t pid_ = 0;
  bool ready_ = false;
};

void BM_FirstPaintInAFolderOf10000Files(benchmark::State& state) {
  OffscreenUnlessSet();
  static StartFolders folders;
  const std::string folder = folders.files.path().string();
  const std::string settings = folders.settings.path().string();
  std::optional<WindowWatcher> watcher;
  if (ProbesPaintOnX()) {
    watcher.emplace();
    if (!watcher->Ready()) {
      state.SkipWithError("no window watcher could watch the X display for new windows");
      return;
    }
  }
  // Once each before measuring, so that both find their libraries in the page cache.
  Spawn({VMB_PROBE_PROGRAM, "--settings", settings}, folder);
  Spawn({VMB_PROBE_WINDOW}, folder);
  Compare(
      state, "program_ms", "bare_window_ms",
      [&] {
        const double real =
            FirstPaintMs(Spawn({VMB_PROBE_PROGRAM, "--settings", settings}, folder));
        const double bare = FirstPaintMs(Spawn({VMB_PROBE_WINDOW}, folder));
        return std::pair{real, bare};
      },
      watcher ? "under a window watcher; " : "offscreen; ");
}
BENCHMARK(BM_FirstPaintInAFolderOf10000Files)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_VmbInfoOnATinyFile(benchmark::State& state) {
  static vmb::test::TempDir dir;
  const std::string tiny = vmb::test::IldaBuilder().FrameOf(1, 4).End().WriteTo(dir / "tiny.ild");
  Spawn({VMB_CLI, "info", tiny}, "");
  Spawn({VMB_PROBE_CORE, tiny}, "");
  Compare(state, "vmb_info_ms", "bare_qtcore_ms", [&] {
    const double real = ExitMs(Spawn({VMB_CLI, "info", tiny}, ""));
    const double bare = ExitMs(Spawn({VMB_PROBE_CORE, tiny}, ""));
    return std::pair{real, bare};
  });
}
BENCHMARK(BM_VmbInfoOnATinyFile)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
