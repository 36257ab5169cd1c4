#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <QJsonObject>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vmb::test {

struct CliResult {
  int exitCode = -1;      // -1 when the program did not exit by itself
  int signal = 0;         // the signal that ended it, if one did
  bool timedOut = false;  // still running at the deadline, and killed
  std::string out;        // standard output
  std::string err;        // standard error
};

// How a program under test is started. Signals start with their default actions, whatever the
// test process does with them.
struct CliOptions {
  std::optional<rlim_t> fileSizeLimit;  // RLIMIT_FSIZE in bytes, as `ulimit -f` sets it
  // A program still running this long after its start is killed and reported as timed out.
  std::chrono::milliseconds deadline = std::chrono::seconds(100);
};

// Runs the vmb command-line tool with the given arguments (no shell involved) and collects
// its exit status and both output streams.
CliResult RunVmb(const std::vector<std::string>& arguments, const CliOptions& options = {});
// The same for another executable, such as a copy of vmb in a folder of its own.
CliResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const CliOptions& options = {});
// Where the vmb executable under test lies.
std::string VmbPath();

// Installs a copy of vmb under `prefix` as the package lays it out (bin/vmb, and the data files
// in share/vortimundelbrasque/) and gives the command that runs it with `arguments`, through
// /usr/bin/env with `environment` (its arguments before the program: NAME=VALUE, or -i).
std::vector<std::string> InstalledVmbCommandWith(const std::filesystem::path& prefix,
                                                 std::vector<std::string> environment,
                                                 const std::vector<std::string>& arguments);
// The same with XDG_CONFIG_HOME set to `config` and TMPDIR to prefix/tmp.
std::vector<std::string> InstalledVmbCommand(const std::filesystem::path& prefix,
                                             const std::filesystem::path& config,
                                             const std::vector<std::string>& arguments);

// A vmb run in the background, so that a test can run several at once or stop one part-way.
// A run not waited for is killed when the object goes.
class VmbProcess {
 public:
  explicit VmbProcess(const std::vector<std::string>& arguments, const CliOptions& options = {});
  VmbProcess(const std::string& program, const std::vector<std::string>& arguments,
             const CliOptions& options);
  ~VmbProcess();
  VmbProcess(const VmbProcess&) = delete;
  VmbProcess& operator=(const VmbProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Whether it has ended; once it has, Wait gives its result at once.
  bool Finished();
  // The bytes it has written so far to files and streams, as the system counts them.
  std::int64_t BytesWritten() const;
  void Signal(int signal) const;
  // Waits until a signal sent is no longer pending: its handler has run or is running.
  void WaitUntilTaken(int signal) const;
  // What it has written to standard output so far.
  std::string OutSoFar() const;
  // The most memory the program it runs has held at once so far (its resident set's high-water
  // mark); 0 until the program has started and once it has ended.
  std::int64_t PeakMemoryKiB() const;
  // Waits for the end, up to the deadline, and collects the result.
  CliResult Wait();

 private:
  void Collect(int status);

  pid_t pid_ = -1;
  std::string outPath_, errPath_;
  std::chrono::steady_clock::time_point deadline_;
  bool reaped_ = false;
  CliResult result_;
};

// One line of vmb's JSON output as an object; a line that is not valid JSON fails the test.
QJsonObject ParseJsonLine(const std::string& line);

}  // namespace vmb::test
