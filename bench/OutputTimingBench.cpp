// How well output keeps to the rate and the time a show asks for, on the virtual DAC: the point
// rate after a calibration, in the process that calibrated and in a later one, and the time a
// show takes from the output window's PLAY and from vmb output, against its computed
// duration. Each runs at least 10 rounds and reports the median, the least and the most of the
// ratio (1 is exact), whether every round lay within 2 % of it and how many did not. The rate
// benchmarks also report the time the playing thread spent waiting for a processor the machine
// gave to others (its run-queue wait), the most of any round and that of the round farthest
// from 1 (on a loaded machine a stall of tens of milliseconds is the machine's, which output
// lets go rather than race after), and the rate the program itself told for that round against
// the rate asked (the pacing's own view of the miss, against the measurement's).
#include <benchmark/benchmark.h>

#include <QLabel>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/ui/QtServices.h"
#include "bench/BenchSupport.h"
#include "bench/OffscreenApp.h"
#include "ilda/Palette.h"
#include "output/Calibration.h"
#include "output/OutputEngine.h"
#include "output/ui/OutProject.h"
#include "show/FrameIndex.h"
#include "show/ProjectFile.h"
#include "support/Fakes.h"
#include "support/IldaBuilder.h"
#include "support/OutputFakes.h"
#include "support/RunCli.h"

namespace {

using vmb::bench::SecondsOf;
namespace fs = std::filesystem;

constexpr int kRounds = 10;
// The rate benchmarks' item: long enough that the rate is the item's, not that of its first
// windows of pacing or of one stall of the machine (35 ms, once in ten rounds, on a 1 s item).
constexpr int kItemSeconds = 4;

bool Within2pc(double ratio) {
  return std::abs(ratio - 1) <= 0.02;
}

// Reports `ratios` (measured against asked, 1 exact).
void Report(benchmark::State& state, std::vector<double> ratios) {
  std::sort(ratios.begin(), ratios.end());
  const std::size_t n = ratios.size();
  state.counters["rounds"] = double(n);
  state.counters["median_ratio"] = vmb::bench::MedianOf(ratios);
  state.counters["least_ratio"] = ratios.front();
  state.counters["most_ratio"] = ratios.back();
  state.counters["all_within_2pc"] = std::all_of(ratios.begin(), ratios.end(), Within2pc);
  state.counters["rounds_outside_2pc"] =
      double(std::count_if(ratios.begin(), ratios.end(), [](double r) { return !Within2pc(r); }));
}

// The seconds that the thread `task` of /proc ("thread-self", or a process's id for its main
// thread) has waited, ready to run, for a processor (the second field of its schedstat); -1
// when the system does not tell.
double RunQueueSecondsOf(const std::string& task) {
  std::ifstream in("/proc/" + task + "/schedstat");
  long long running = 0, waiting = 0;
  if (!(in >> running >> waiting)) return -1;
  return double(waiting) * 1e-9;
}

// Each round's ratio, its playing thread's run-queue wait and the ratio of the rate the program
// told to the rate asked.
struct Rounds {
  std::vector<double> ratios, waits, told;
  void Add(double ratio, double waited, double toldRatio) {
    ratios.push_back(ratio);
    waits.push_back(waited);
    told.push_back(toldRatio);
  }
  void Report(benchmark::State& state) const {
    ::Report(state, ratios);
    std::size_t worst = 0;
    for (std::size_t k = 1; k < ratios.size(); ++k)
      if (std::abs(ratios[k] - 1) > std::abs(ratios[worst] - 1)) worst = k;
    state.counters["most_runqueue_ms"] = *std::max_element(waits.begin(), waits.end()) * 1e3;
    state.counters["worst_round_runqueue_ms"] = waits[worst] * 1e3;
    state.counters["worst_round_told_ratio"] = told[worst];
  }
};

// The output window's controls left as they open, that keep the rate the last item told.
struct RateView : vmb::test::QuietOutputView {
  void ShowItemRate(int, const vmb::ItemRate& rate) override { reached = rate.reached; }
  double reached = 0;
};

// The points a second that the last "... points a second reached" line of `out` tells; 0 when
// none does.
double ToldRateOf(const std::string& out) {
  const std::size_t at = out.rfind(" points a second reached");
  const std::size_t from = out.rfind(' ', at == std::string::npos ? 0 : at - 1);
  if (at == std::string::npos || from == std::string::npos) return 0;
  return std::atof(out.substr(from + 1, at - from - 1).c_str());
}

// A settings folder with the program's test pattern and a Norm DAC 08 on LPT1, uncalibrated.
struct Folder {
  Folder() {
    fs::copy_file(fs::path(VMB_DATA_DIR) / "calibrate.dat", dir / "calibrate.dat");
    vmb::DacSettings dac;
    dac.BaseAddress = 888;
    (void)vmb::SaveDacSettings(dir.path(), dac);
  }
  vmb::test::TempDir dir;
};

// A show of one item of kItemSeconds: a frame of 500 points 20 times a second at 10K.
vmb::ShowState OneItemShow(const fs::path& dir) {
  const std::string file = vmb::test::IldaBuilder().FrameOf(0, 500).End().WriteTo(dir / "a.ild");
  vmb::ShowState show;
  vmb::AddShowItem(show, vmb::IndexFile(file, 10, std::uint8_t(20 * kItemSeconds)).Values());
  return show;
}

// A show of two items of 1.5 s each at different speeds, frames of 600 and of 250 points.
vmb::ShowState ThreeSecondShow(const fs::path& dir) {
  vmb::test::IldaBuilder a, b;
  for (int f = 0; f < 10; ++f) a.FrameOf(0, 600);
  for (int f = 0; f < 30; ++f) b.FrameOf(0, 250);
  vmb::ShowState show;
  vmb::AddShowItem(show, vmb::IndexFile(a.End().WriteTo(dir / "a.ild"), 12, 3).Values());
  vmb::AddShowItem(show, vmb::IndexFile(b.End().WriteTo(dir / "b.ild"), 25, 5).Values());
  return show;
}

double DurationOf(const vmb::ShowState& show) {
  double seconds = 0;
  for (int i = 1; i <= show.ShowCount; ++i) seconds += show.ShowItems[std::size_t(i)].Duration;
  return seconds;
}

// The port, the drivers and a calibration as the program has them, on the virtual DAC.
struct Rig {
  Rig() {
    dac.BaseAddress = 888;
    port.InitializeWinIo();
    port.virtualDac().Follow(dac);
  }
  vmb::Result<vmb::Calibration> Calibrate(const fs::path& folder) {
    vmb::NullEventPump pump;
    vmb::test::RecordingMessages messages;
    const bool neverStopped = false;
    return vmb::RunCalibration(
        {folder, dac, ttl, drivers, pump, [](const std::string&) {}, neverStopped}, messages,
        vmb::PlainDecimalFormat());
  }
  vmb::DacSettings dac;
  vmb::TtlSettings ttl;
  vmb::PortAccess port;  // no real port at 888 here: the virtual DAC
  vmb::PointDrivers drivers{port, dac};
};

// Each round calibrates, then plays an item of 10K points a second in the same process, as
// vmb output does; the rate the points went out at against the rate asked.
void BM_RateAfterACalibrationInTheSameProcess(benchmark::State& state) {
  Folder folder;
  const vmb::ShowState show = OneItemShow(folder.dir.path());
  Rounds rounds;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      Rig rig;
      if (const auto calibrated = rig.Calibrate(folder.dir.path()); !calibrated) {
        state.SkipWithError(calibrated.message().c_str());
        return;
      }
      vmb::OutputState output;
      RateView view;
      vmb::NullEventPump pump;
      (void)rig.port.virtualDac().TakePoints();
      const double waitedBefore = RunQueueSecondsOf("thread-self");
      const double seconds = SecondsOf([&] {
        vmb::OutputShowNormDac08(
            {show, rig.dac, rig.ttl, rig.port, rig.drivers, output, view, pump});
      });
      const double waited = RunQueueSecondsOf("thread-self") - waitedBefore;
      // The rest point after the item's points.
      const double points = double(rig.port.virtualDac().TakePoints().size()) - 1;
      rounds.Add(points / seconds / 10000.0, waited, view.reached / 10000.0);
      state.SetIterationTime(seconds);
    }
  }
  rounds.Report(state);
}
BENCHMARK(BM_RateAfterACalibrationInTheSameProcess)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The seconds `vmb output` takes to play `project` (of `items` items) with the settings of
// `folder`: from the moment it names the first item to the line of the rate the last reached;
// `waited` the run-queue wait of its main thread meanwhile (-1 when it is not told), `told` the
// rate the last item told.
double VmbOutputSeconds(const fs::path& folder, const fs::path& project, int items,
                        double* waited = nullptr, double* told = nullptr) {
  vmb::test::VmbProcess vmb(VMB_CLI, {"output", "--settings", folder.string(), project.string()},
                            {});
  const std::string task = std::to_string(vmb.pid());
  using Clock = std::chrono::steady_clock;
  std::optional<Clock::time_point> first, last;
  double waitedAtFirst = -1, waitedAtLast = -1;
  while (!vmb.Finished() && !last) {
    const std::string out = vmb.OutSoFar();
    const auto lines = std::count(out.begin(), out.end(), '\n');
    if (!first && lines >= 1) {
      first = Clock::now();
      waitedAtFirst = RunQueueSecondsOf(task);
    }
    if (lines >= 2 * items) {
      last = Clock::now();
      waitedAtLast = RunQueueSecondsOf(task);
      if (told != nullptr) *told = ToldRateOf(out);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  if (waited != nullptr)
    *waited = waitedAtFirst >= 0 && waitedAtLast >= 0 ? waitedAtLast - waitedAtFirst : -1;
  if (vmb.Wait().exitCode != 0 || !first || !last) return 0;
  return std::chrono::duration<double>(*last - *first).count();
}

// `vmb calibrate --save` in one process, then `vmb output` in another; each round both.
void BM_RateAfterACalibrationInALaterProcess(benchmark::State& state) {
  Folder folder;
  const vmb::ShowState show = OneItemShow(folder.dir.path());
  const fs::path project = folder.dir / "show.lsp";
  (void)vmb::SaveProjectFile(show, project.string());
  Rounds rounds;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      const vmb::test::CliResult calibrated = vmb::test::RunProgram(
          VMB_CLI, {"calibrate", "--settings", folder.dir.path().string(), "--save"});
      double waited = -1, told = 0;
      const double seconds = VmbOutputSeconds(folder.dir.path(), project, 1, &waited, &told);
      if (calibrated.exitCode != 0 || seconds <= 0) {
        state.SkipWithError("vmb calibrate or vmb output failed");
        return;
      }
      rounds.Add(DurationOf(show) / seconds, waited, told / 10000.0);
      state.SetIterationTime(seconds);
    }
  }
  rounds.Report(state);
}
BENCHMARK(BM_RateAfterACalibrationInALaterProcess)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A show of 3 s played by vmb output after one vmb calibrate --save; its time against its
// computed duration.
void BM_ShowTimeFromVmbOutput(benchmark::State& state) {
  Folder folder;
  const vmb::ShowState show = ThreeSecondShow(folder.dir.path());
  const fs::path project = folder.dir / "show.lsp";
  (void)vmb::SaveProjectFile(show, project.string());
  if (vmb::test::RunProgram(VMB_CLI,
                            {"calibrate", "--settings", folder.dir.path().string(), "--save"})
          .exitCode != 0) {
    state.SkipWithError("vmb calibrate failed");
    return;
  }
  std::vector<double> ratios;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      const double seconds = VmbOutputSeconds(folder.dir.path(), project, show.ShowCount);
      if (seconds <= 0) {
        state.SkipWithError("vmb output failed");
        return;
      }
      ratios.push_back(seconds / DurationOf(show));
      state.SetIterationTime(seconds);
    }
  }
  state.counters["computed_s"] = DurationOf(show);
  Report(state, ratios);
}
BENCHMARK(BM_ShowTimeFromVmbOutput)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The same show from the output window's PLAY, the window shown with its laser view drawing and
// its events let run as in the program, after a calibration in the same process.
void BM_ShowTimeFromTheOutputWindow(benchmark::State& state) {
  vmb::bench::OffscreenApp();
  Folder folder;
  const vmb::ShowState show = ThreeSecondShow(folder.dir.path());
  Rig rig;
  if (const auto calibrated = rig.Calibrate(folder.dir.path()); !calibrated) {
    state.SkipWithError(calibrated.message().c_str());
    return;
  }
  const vmb::OutputChoice choice;
  const vmb::Palette colors;
  vmb::QtEventPump pump;
  QLabel frames, points;  // the main window's labels
  std::vector<double> ratios;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      vmb::QtMessages messages(nullptr);
      vmb::OutProject window({show,
                              rig.dac,
                              rig.ttl,
                              rig.port,
                              rig.drivers,
                              choice,
                              colors,
                              vmb::HeliosLink{},
                              pump,
                              messages,
                              [&frames](const std::string& t) { frames.setText(t.c_str()); },
                              [&points](const std::string& t) { points.setText(t.c_str()); },
                              nullptr,
                              {}});
      window.show();
      QApplication::processEvents();
      const double seconds = SecondsOf([&] { window.CmdPlayStop->click(); });
      ratios.push_back(seconds / DurationOf(show));
      state.SetIterationTime(seconds);
    }
  }
  state.counters["computed_s"] = DurationOf(show);
  Report(state, ratios);
}
BENCHMARK(BM_ShowTimeFromTheOutputWindow)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
