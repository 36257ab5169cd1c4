#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace vmb::bench {

inline long long MonotonicNs() {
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
inline Run Spawn(const std::vector<std::string>& arguments, const std::string& folder) {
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

// Milliseconds from the start to the exit; negative when the run failed.
inline double ExitMs(const Run& run) {
  return run.ok ? double(run.exitNs - run.startNs) / 1e6 : -1;
}

// Runs `pair` once an iteration, which gives the real and the bare run's milliseconds (negative
// when one failed), and reports both means, the ratio of the means and the worst run's ratio.
template <typename Pair>
void Compare(benchmark::State& state, const char* realName, const char* bareName, Pair pair,
             const std::string& label = "") {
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
  state.SetLabel(label + "ms per run, real/bare:" + runs);
}

}  // namespace vmb::bench
