/*
 * Starts a program in a forked child with its output going to two temporary files, and follows it
 * through waitpid and /proc. The constructor forks; Finished polls, and Wait polls until the end
 * or the deadline. Both hand the status to Collect, which reads and deletes the files and marks
 * the child as reaped. After that the pid is no longer signalled or waited for, since the system
 * may give it to another process.
 */
#include "support/RunCli.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QJsonDocument>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#ifndef VMB_CLI_PATH
#define VMB_CLI_PATH "vmb"
#endif

namespace vmb::test {
namespace {

std::string Slurp(const std::filesystem::path& path) {
  // A file that is not there reads as an empty string, so output can be asked for before the child
  // has opened it.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// In the child, before exec: the signals the test process may have changed, and the limit.
void PrepareChild(const CliOptions& options) {
  // An ignored signal stays ignored across exec, and so does the blocked mask below; both would
  // otherwise pass from the test process to the program.
  for (const int signal : {SIGXFSZ, SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(signal, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (options.fileSizeLimit) {
    rlimit limit{};
    // The limits are read first so that only the soft one changes and the hard one keeps its
    // value.
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = *options.fileSizeLimit;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
}

}  // namespace

std::string VmbPath() {
  return VMB_CLI_PATH;
}

std::vector<std::string> InstalledVmbCommandWith(const std::filesystem::path& prefix,
                                                 std::vector<std::string> environment,
                                                 const std::vector<std::string>& arguments) {
  namespace fs = std::filesystem;
  fs::create_directories(prefix / "bin");
  fs::create_directories(prefix / "share/vortimundelbrasque");
  fs::create_directories(prefix / "tmp");
  // A copy already there is kept: Linux refuses to overwrite an executable that is running, and
  // several runs may share a prefix.
  if (!fs::exists(prefix / "bin/vmb")) fs::copy_file(VmbPath(), prefix / "bin/vmb");
  for (const char* name : {"pangolin.dat", "calibrate.dat"})
    fs::copy_file(fs::path(VMB_DATA_DIR) / name, prefix / "share/vortimundelbrasque" / name,
                  fs::copy_options::overwrite_existing);
  // The result reads /usr/bin/env, the environment arguments, prefix/bin/vmb, then the program's
  // own arguments; env takes the first word that is neither an option nor NAME=VALUE as the
  // program.
  environment.insert(environment.begin(), "/usr/bin/env");
  environment.push_back((prefix / "bin/vmb").string());
  environment.insert(environment.end(), arguments.begin(), arguments.end());
  return environment;
}

std::vector<std::string> InstalledVmbCommand(const std::filesystem::path& prefix,
                                             const std::filesystem::path& config,
                                             const std::vector<std::string>& arguments) {
  return InstalledVmbCommandWith(
      prefix, {"XDG_CONFIG_HOME=" + config.string(), "TMPDIR=" + (prefix / "tmp").string()},
      arguments);
}

CliResult RunVmb(const std::vector<std::string>& arguments, const CliOptions& options) {
  return RunProgram(VMB_CLI_PATH, arguments, options);
}

CliResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const CliOptions& options) {
  return VmbProcess(program, arguments, options).Wait();
}

VmbProcess::VmbProcess(const std::vector<std::string>& arguments, const CliOptions& options)
    : VmbProcess(VMB_CLI_PATH, arguments, options) {}

VmbProcess::VmbProcess(const std::string& program, const std::vector<std::string>& arguments,
                       const CliOptions& options) {
  // The random number keeps runs at the same time apart, and choosing the paths before the fork
  // lets parent and child both know them.
  const auto base = std::filesystem::temp_directory_path() /
                    ("vmb-cli-" + std::to_string(std::random_device{}()));
  outPath_ = base.string() + ".out";
  errPath_ = base.string() + ".err";
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  // Pointers into the strings of argv, which must not change from here on. All is built before the
  // fork, so the child need not allocate; execv wants the null at the end.
  std::vector<char*> raw;
  for (std::string& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);
  deadline_ = std::chrono::steady_clock::now() + options.deadline;
  pid_ = fork();
  if (pid_ == 0) {
    const int out = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int in = open("/dev/null", O_RDONLY);
    dup2(out, 1);
    dup2(err, 2);
    dup2(in, 0);
    PrepareChild(options);
    execv(raw[0], raw.data());
    // Reached only if execv failed. _exit leaves out the exit handlers and stream buffers copied
    // from the test process; 127 is the shell's code for a command not found.
    _exit(127);
  }
}

VmbProcess::~VmbProcess() {
  // A failed fork leaves pid_ at -1, and kill with -1 would signal every process it may reach.
  // Wait after the kill reaps the child and removes its files.
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    Wait();
  }
}

// Runs once, after waitpid has given the final status. The files are read before they are removed,
// so OutSoFar is empty from then on.
void VmbProcess::Collect(int status) {
  reaped_ = true;
  if (WIFEXITED(status)) result_.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result_.signal = WTERMSIG(status);
  result_.out = Slurp(outPath_);
  result_.err = Slurp(errPath_);
  std::error_code ec;
  std::filesystem::remove(outPath_, ec);
  std::filesystem::remove(errPath_, ec);
}

bool VmbProcess::Finished() {
  if (reaped_ || pid_ <= 0) return true;
  int status = 0;
  // With WNOHANG, waitpid gives 0 while the child runs.
  if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
  Collect(status);
  return true;
}

std::int64_t VmbProcess::BytesWritten() const {
  std::ifstream io("/proc/" + std::to_string(pid_) + "/io");
  std::string key;
  std::int64_t value = 0;
  // The file holds pairs such as "wchar: 4096"; wchar counts the bytes passed to write calls,
  // whether or not they reached a disk.
  while (io >> key >> value)
    if (key == "wchar:") return value;
  return 0;
}

void VmbProcess::Signal(int signal) const {
  if (pid_ > 0 && !reaped_) kill(pid_, signal);
}

void VmbProcess::WaitUntilTaken(int signal) const {
  // Signal n is bit n - 1 of the masks: SIGTERM, 15, is 0x4000.
  const std::uint64_t bit = std::uint64_t(1) << (signal - 1);
  const auto pending = [this, bit] {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::uint64_t mask = 0;
    // SigPnd is the thread's mask and ShdPnd the whole process's, where kill puts a signal. Both
    // are hexadecimal after a 7-character key. With the process gone there are no lines, and
    // nothing counts as pending.
    for (std::string line; std::getline(status, line);)
      if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0)
        mask |= std::stoull(line.substr(7), nullptr, 16);
    return (mask & bit) != 0;
  };
  while (pending() && std::chrono::steady_clock::now() < deadline_)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::string VmbProcess::OutSoFar() const {
  return Slurp(outPath_);
}

std::int64_t VmbProcess::PeakMemoryKiB() const {
  const std::string proc = "/proc/" + std::to_string(pid_);
  // Until it has started the program, the child is a copy of this process, memory and all.
  std::error_code error;
  if (std::filesystem::read_symlink(proc + "/exe", error) ==
      std::filesystem::read_symlink("/proc/self/exe", error))
    return 0;
  std::ifstream status(proc + "/status");
  // A line such as "VmHWM:  5120 kB" gives 5120: stoll skips the blanks and stops at the unit.
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6));
  return 0;
}

CliResult VmbProcess::Wait() {
  // The end is looked for before the deadline, so a program that has finished is not reported as
  // timed out. SIGKILL cannot be caught, so the blocking waitpid after it returns.
  while (!Finished()) {
    if (std::chrono::steady_clock::now() >= deadline_) {
      result_.timedOut = true;
      kill(pid_, SIGKILL);
      int status = 0;
      waitpid(pid_, &status, 0);
      Collect(status);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return result_;
}

QJsonObject ParseJsonLine(const std::string& line) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
  // EXPECT and not ASSERT, which needs a function returning void. After a failure the caller gets
  // an empty object.
  EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
  return doc.object();
}

}  // namespace vmb::test
