#include "app/ui/SingleInstance.h"

#include <gtest/gtest.h>

#include <QLocalSocket>
#include <QTest>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "support/IldaBuilder.h"
#include "support/RunCli.h"

namespace vmb::test {
namespace {

// Whether a program listens for later starts on `folder`, asked once and then again for at most
// `seconds`.
bool ProgramListens(const std::filesystem::path& folder, int seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  do {
    QLocalSocket probe;
    probe.connectToServer(InstanceName(folder));
    if (probe.waitForConnected(100)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < until);
  return false;
}

// One program per settings folder: a second start hands its project to the running one, which
// opens it, and ends; a start on another folder is a program of its own.
TEST(SingleInstance, ASecondStartHandsItsArgumentToTheRunningProgramAndEnds) {
  TempDir settings, other, runtime;
  std::filesystem::permissions(runtime.path(), std::filesystem::perms::owner_all);
  ASSERT_EQ(::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1), 0);
  const std::string project = (settings / "show.lsp").string();
  const std::string clip = IldaBuilder().FrameOf(0, 4).End().WriteTo(settings / "clip.ild");
  ASSERT_EQ(RunVmb({"add", project, clip}).exitCode, 0);
  CliOptions options;
  options.deadline = std::chrono::seconds(60);
  VmbProcess first(VMB_PROGRAM_PATH, {"--settings", settings.path().string()}, options);
  ASSERT_TRUE(ProgramListens(settings.path(), 30)) << "the first program does not listen";

  const CliResult second =
      RunProgram(VMB_PROGRAM_PATH, {"--settings", settings.path().string(), project}, options);
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_NE(second.out.find("the running program opened " + project), std::string::npos)
      << second.out;
  EXPECT_FALSE(first.Finished());
  EXPECT_FALSE(ProgramListens(other.path(), 0)) << "another folder has no program yet";

  const std::filesystem::path socket = InstanceName(settings.path()).toStdString();
  EXPECT_EQ(socket.parent_path(), runtime.path()) << "in the user's runtime folder";
  EXPECT_TRUE(std::filesystem::exists(socket));
  first.Signal(SIGTERM);
  const CliResult ended = first.Wait();
  EXPECT_EQ(ended.signal, SIGTERM) << ended.err;
  EXPECT_FALSE(std::filesystem::exists(socket)) << "the socket goes with the program";
}

// A caller that gives up while the program is still opening (a message box of the opening runs
// its own event loop) takes its socket with it; the answer then goes to no one.
TEST(SingleInstance, ACallerThatLeavesWhileItsTargetOpensIsNotAnswered) {
  TempDir settings, runtime;
  std::filesystem::permissions(runtime.path(), std::filesystem::perms::owner_all);
  ASSERT_EQ(::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1), 0);
  QLocalSocket caller;
  int opened = 0;
  InstanceServer server(
      settings.path(),
      [&](const std::optional<std::string>& target) {
        ++opened;
        EXPECT_EQ(target, std::optional<std::string>("show.lsp"));
        caller.abort();
        QTest::qWait(300);  // as a message box's loop would, while the caller's socket goes
        return std::string("the running program opened show.lsp");
      },
      nullptr);
  caller.connectToServer(InstanceName(settings.path()));
  ASSERT_TRUE(caller.waitForConnected(1000));
  caller.write("show.lsp\n");
  caller.flush();
  for (int k = 0; k < 50 && opened == 0; ++k) QTest::qWait(20);
  EXPECT_EQ(opened, 1);
}

}  // namespace
}  // namespace vmb::test
