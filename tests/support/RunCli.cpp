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
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// In the child, before exec: the signals the test process may have changed, and the limit.
void PrepareChild(const CliOptions& options) {
  for (const int signal : {SIGXFSZ, SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(signal, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (options.fileSizeLimit) {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = *options.fileSizeLimit;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
}

}  // namespace

std::string VmbPath() {
  return VMB_CLI_PATH;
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
  const auto base = std::filesystem::temp_directory_path() /
                    ("vmb-cli-" + std::to_string(std::random_device{}()));
  outPath_ = base.string() + ".out";
  errPath_ = base.string() + ".err";
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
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
    _exit(127);
  }
}

VmbProcess::~VmbProcess() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    Wait();
  }
}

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
  if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
  Collect(status);
  return true;
}

std::int64_t VmbProcess::BytesWritten() const {
  std::ifstream io("/proc/" + std::to_string(pid_) + "/io");
  std::string key;
  std::int64_t value = 0;
  while (io >> key >> value)
    if (key == "wchar:") return value;
  return 0;
}

void VmbProcess::Signal(int signal) const {
  if (pid_ > 0 && !reaped_) kill(pid_, signal);
}

CliResult VmbProcess::Wait() {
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
  EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
  return doc.object();
}

}  // namespace vmb::test
