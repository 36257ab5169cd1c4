#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "output/DacSettings.h"
#include "show/ProjectFile.h"
#include "support/IldaBuilder.h"
#include "support/RunCli.h"

namespace vmb::test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

Lines LinesOf(const fs::path& path) {
  const std::vector<std::uint8_t> bytes = ReadAllBytes(path);
  Lines lines;
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<fs::path> Entries(const fs::path& dir) {
  std::vector<fs::path> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::uint8_t> Filler(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = std::uint8_t(i * 13 + 5);
  return bytes;
}

// The Norm DAC 08 point as the trace shows it, at base address `base`, with a wait of 0.
Lines NormPointLines(int base, int x, int y, int control) {
  const std::string data = "W " + std::to_string(base) + " ";
  const std::string lines = "W " + std::to_string(base + 2) + " ";
  return {data + std::to_string(x),        lines + std::to_string(control | 4),
          data + std::to_string(y),        lines + std::to_string(control | 8),
          lines + std::to_string(control), "WAIT 0"};
}

// vmb installed with its built-in settings: its configuration folder cannot be made, so that it
// works in a folder of copies under prefix/tmp, a Norm DAC 08 at base address 0 with no delay.
class VmbOutputFaults : public testing::Test {
 protected:
  VmbOutputFaults() { WriteAllBytes(config / "blocked", {}); }

  // A project of one entry: frames 1 to `frames` of `file`, each repeated `repeat` times.
  std::string Project(const IldaBuilder& file, std::uint8_t repeat, std::int32_t frames = 1) {
    ShowState show;
    AddShowItem(show, {30, repeat, 1, frames, 1, 1, 0, file.WriteTo(dir / "a.ild")});
    EXPECT_TRUE(SaveProjectFile(show, project));
    return project;
  }

  // `vmb output ARGUMENTS PROJECT`, started in the background.
  std::unique_ptr<VmbProcess> StartOutput(const std::vector<std::string>& arguments) {
    const std::vector<std::string> command = OutputCommand(arguments);
    return std::make_unique<VmbProcess>(
        command.front(), std::vector<std::string>(command.begin() + 1, command.end()),
        CliOptions{});
  }
  CliResult RunOutput(const std::vector<std::string>& arguments, const CliOptions& options = {}) {
    const std::vector<std::string> command = OutputCommand(arguments);
    return RunProgram(command.front(), {command.begin() + 1, command.end()}, options);
  }

  std::vector<std::string> OutputCommand(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "output");
    arguments.push_back(project);
    return InstalledVmbCommand(prefix.path(), config / "blocked", arguments);
  }

  // Waits until vmb has begun to play item 1 `times` times (or has ended).
  static void WaitForItemOne(VmbProcess& vmb, int times) {
    const auto begun = [&vmb] {
      const std::string out = vmb.OutSoFar();
      int count = 0;
      for (std::size_t at = out.find("Item 1/ 1"); at != std::string::npos;
           at = out.find("Item 1/ 1", at + 1))
        ++count;
      return count;
    };
    while (!vmb.Finished() && begun() < times)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  TempDir dir, prefix, config;
  std::string project = (dir / "show.lsp").string();
  std::string trace = (dir / "trace.txt").string();
};

// A signal stops the output at the end of a frame, as STOP does: the rest output follows, then
// the shut-down's write of 8 to the control register; the trace is written whole, the folder of
// built-in settings is removed, and vmb ends by the signal.
class VmbOutputSignal : public VmbOutputFaults, public testing::WithParamInterface<int> {};

TEST_P(VmbOutputSignal, StopsTheOutputAsStopDoesThenShutsDownWritesTheTraceAndEndsByIt) {
  // One frame of a lit point at the centre and a blanked one at the top right, looped.
  Project(IldaBuilder().Frame(0, {{0, 0, 0, 1}, {32767, 32767, 0x40, 1}}).End(), 1);
  const auto vmb = StartOutput({"--passes", "1000000", "--trace", trace});
  WaitForItemOne(*vmb, 2);  // a pass has been played
  vmb->Signal(GetParam());
  const CliResult r = vmb->Wait();
  ASSERT_EQ(r.signal, GetParam()) << "vmb ended with " << r.exitCode << ": " << r.err;

  Lines frame = NormPointLines(0, 127, 127, 0);
  const Lines blanked = NormPointLines(0, 255, 255, 1);
  frame.insert(frame.end(), blanked.begin(), blanked.end());
  Lines end = NormPointLines(0, 128, 128, 1);
  end.push_back("W 2 8");

  const Lines lines = LinesOf(trace);
  ASSERT_GE(lines.size(), frame.size() + end.size());
  const std::size_t played = lines.size() - end.size();
  EXPECT_EQ(Lines(lines.begin() + std::ptrdiff_t(played), lines.end()), end);
  ASSERT_EQ(played % frame.size(), 0u) << "the output stopped inside a frame";
  for (std::size_t at = 0; at < played; at += frame.size())
    ASSERT_EQ(Lines(lines.begin() + std::ptrdiff_t(at),
                    lines.begin() + std::ptrdiff_t(at + frame.size())),
              frame)
        << "at line " << at;
  EXPECT_EQ(Entries(prefix / "tmp"), std::vector<fs::path>{});
}

INSTANTIATE_TEST_SUITE_P(Signals, VmbOutputSignal, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& test) { return std::string(strsignal(test.param)); });

// A second signal, while the first waits for a long frame to end, ends vmb at once: the old
// trace stays as it was and nothing of the run is left, the folder of built-in settings neither.
TEST_F(VmbOutputFaults, ASecondSignalEndsItAtOnceAndLeavesTheOldTrace) {
  Project(IldaBuilder().FrameOf(0, 32767).End(), 255);
  WriteAllBytes(trace, Filler(5000));
  const std::vector<fs::path> before = Entries(dir.path());
  const auto vmb = StartOutput({"--trace", trace});
  WaitForItemOne(*vmb, 1);
  vmb->Signal(SIGTERM);
  vmb->WaitUntilTaken(SIGTERM);
  vmb->Signal(SIGHUP);
  const CliResult r = vmb->Wait();
  ASSERT_EQ(r.signal, SIGHUP) << "vmb ended with " << r.exitCode << " / " << r.signal << ": "
                              << r.err;
  EXPECT_EQ(ReadAllBytes(trace), Filler(5000));
  EXPECT_EQ(Entries(dir.path()), before);
  EXPECT_EQ(Entries(prefix / "tmp"), std::vector<fs::path>{});
}

// The trace goes to its file as it is made: a trace eight times as long takes no more memory.
TEST_F(VmbOutputFaults, TheTraceIsStreamedToItsFile) {
  const auto peakMemory = [this](std::uint8_t repeat) {
    Project(IldaBuilder().FrameOf(0, 32767).End(), repeat);
    const auto vmb = StartOutput({"--trace", trace});
    std::int64_t peak = 0;
    while (!vmb->Finished()) {
      peak = std::max(peak, vmb->PeakMemoryKiB());
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const CliResult r = vmb->Wait();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Six lines a point (four writes, the latch and the wait), and the rest point's six.
    const std::vector<std::uint8_t> written = ReadAllBytes(trace);
    EXPECT_EQ(std::size_t(std::count(written.begin(), written.end(), '\n')),
              (32767u * repeat + 1) * 6);
    return peak;
  };
  const std::int64_t shortTrace = peakMemory(1);  // 1.7 MB
  const std::int64_t longTrace = peakMemory(8);   // 14 MB
  EXPECT_LT(longTrace - shortTrace, 4 * 1024) << shortTrace << " KiB, then " << longTrace;
}

// A trace that cannot be written whole (here beyond the file-size limit) stops the output,
// is reported, and leaves the old trace as it was.
TEST_F(VmbOutputFaults, ATraceThatCannotBeWrittenStopsTheOutputAndKeepsTheOldOne) {
  IldaBuilder frames;
  for (int f = 0; f < 100; ++f) frames.FrameOf(0, 1000);
  Project(frames.End(), 1, 100);  // a trace of 5 MB
  WriteAllBytes(trace, Filler(5000));
  const std::vector<fs::path> before = Entries(dir.path());
  const CliResult r = RunOutput({"--trace", trace}, {.fileSizeLimit = 1 << 20});
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
  EXPECT_EQ(ReadAllBytes(trace), Filler(5000));
  EXPECT_EQ(Entries(dir.path()), before);
}

}  // namespace
}  // namespace vmb::test
