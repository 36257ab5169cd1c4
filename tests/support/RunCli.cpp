#include "support/RunCli.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QJsonDocument>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#ifndef VMB_CLI_PATH
#define VMB_CLI_PATH "vmb"
#endif

namespace vmb::test {
namespace {

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

std::string VmbPath() {
  return VMB_CLI_PATH;
}

CliResult RunVmb(const std::vector<std::string>& arguments) {
  return RunProgram(VMB_CLI_PATH, arguments);
}

CliResult RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
  const auto base = std::filesystem::temp_directory_path() /
                    ("vmb-cli-" + std::to_string(std::random_device{}()));
  const std::string outPath = base.string() + ".out";
  const std::string errPath = base.string() + ".err";
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> raw;
  for (std::string& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);

  CliResult result;
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int in = open("/dev/null", O_RDONLY);
    dup2(out, 1);
    dup2(err, 2);
    dup2(in, 0);
    execv(raw[0], raw.data());
    _exit(127);
  }
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
    result.exitCode = WEXITSTATUS(status);
  result.out = Slurp(outPath);
  result.err = Slurp(errPath);
  std::error_code ec;
  std::filesystem::remove(outPath, ec);
  std::filesystem::remove(errPath, ec);
  return result;
}

QJsonObject ParseJsonLine(const std::string& line) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
  return doc.object();
}

}  // namespace vmb::test
