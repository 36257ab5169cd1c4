// Start-up, each run its own process: the program up to its main window's first paint in a
// folder of 10,000 ILDA files, against a minimal Qt window up to its first paint; and vmb info
// on a tiny file, against a minimal QtCore program, both to their exit. Runs are interleaved;
// every run's pair is compared, and the worst pair is reported beside the means.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "support/IldaBuilder.h"

extern char** environ;

namespace {

long long MonotonicNs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

struct Run {
  bool ok = false;
  long long startNs = 0;
  long long exitNs = 0;
  std::string out;
};

// Starts `arguments` in `folder` with its standard output read to its end, and waits for it.
Run Spawn(const std::vector<std::string>& arguments, const std::string& folder) {
  Run run;
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  run.startNs = MonotonicNs();
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (spawned != 0) {
    ::close(pipeFds[0]);
    return run;
  }
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
    run.out.append(buffer, std::size_t(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.exitNs = MonotonicNs();
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

// Milliseconds from the start to the first paint the probe printed; negative when it failed.
double FirstPaintMs(const Run& run) {
  if (!run.ok || run.out.empty()) return -1;
  return double(std::atoll(run.out.c_str()) - run.startNs) / 1e6;
}

double ExitMs(const Run& run) {
  return run.ok ? double(run.exitNs - run.startNs) / 1e6 : -1;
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

template <typename Pair>
void Compare(benchmark::State& state, const char* realName, const char* bareName, Pair pair) {
  double realSum = 0, bareSum = 0, worst = 0;
  std::string runs;
  for (auto _ : state) {
    const auto [real, bare] = pair();
    if (real < 0 || bare < 0) {
      state.SkipWithError("a probe did not run to its end");
      break;
    }
    realSum += real;
    bareSum += bare;
    worst = std::max(worst, real / bare);
    char line[64];
    std::snprintf(line, sizeof line, " %.1f/%.1f", real, bare);
    runs += line;
    state.SetIterationTime(real / 1000);
  }
  const double n = double(state.iterations());
  state.counters[realName] = realSum / n;
  state.counters[bareName] = bareSum / n;
  state.counters["mean_ratio"] = realSum / bareSum;
  state.counters["worst_run_ratio"] = worst;
  state.SetLabel("ms per run, real/bare:" + runs);
}

void BM_FirstPaintInAFolderOf10000Files(benchmark::State& state) {
  OffscreenUnlessSet();
  static StartFolders folders;
  const std::string folder = folders.files.path().string();
  const std::string settings = folders.settings.path().string();
  // Once each before measuring, so that both find their libraries in the page cache.
  Spawn({VMB_PROBE_PROGRAM, "--settings", settings}, folder);
  Spawn({VMB_PROBE_WINDOW}, folder);
  Compare(state, "program_ms", "bare_window_ms", [&] {
    const double real = FirstPaintMs(Spawn({VMB_PROBE_PROGRAM, "--settings", settings}, folder));
    const double bare = FirstPaintMs(Spawn({VMB_PROBE_WINDOW}, folder));
    return std::pair{real, bare};
  });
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
