#include "base/EndSignals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "base/TemporaryFiles.h"
#include "support/IldaBuilder.h"

namespace vmb {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteAllBytes;

// Exit codes by which the child says what went wrong before its signal could end it.
constexpr int kNotStopped = 2, kNotWoken = 3, kGoneEarly = 4, kOutlivedIt = 5;

// Runs `body` in a child with the signal handling installed, a registered file and a registered
// folder of two files in `dir`; gives how the child ended.
int InChild(const TempDir& dir, const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    InstallFileSignalHandling();
    WriteAllBytes(dir / "scratch.tmp", {1});
    fs::create_directory(dir / "folder");
    WriteAllBytes(dir / "folder/dac.dat", {2});
    WriteAllBytes(dir / "folder/.pangolin.dat.1.tmp", {3});
    const TemporaryFileRegistration file(dir / "scratch.tmp");
    const TemporaryFileRegistration folder(dir / "folder", TemporaryFileRegistration::Kind::Folder);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

bool Readable(int fd) {
  pollfd ready{fd, POLLIN, 0};
  return ::poll(&ready, 1, 0) == 1;
}

bool TemporariesThere(const TempDir& dir) {
  return fs::exists(dir / "scratch.tmp") && fs::exists(dir / "folder");
}

TEST(EndSignals, WithoutASignalStopASignalRemovesTheTemporariesAndEndsTheProcessAtOnce) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    const int status = InChild(dir, [signal] {
      ::raise(signal);
      return kOutlivedIt;
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
}

// The first signal only asks to stop and wakes an event loop; the program ends its work and
// then ends by that signal, the temporaries gone.
TEST(EndSignals, TheFirstSignalIsARequestToStopAndEndBySignalEndsByIt) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    const int status = InChild(dir, [signal, &dir] {
      const SignalStop stop;
      if (stop.signal() != 0 || Readable(stop.wakeDescriptor())) return kNotStopped;
      ::raise(signal);
      if (stop.signal() != signal || stop.flag().load() != signal) return kNotStopped;
      if (!Readable(stop.wakeDescriptor())) return kNotWoken;
      if (!TemporariesThere(dir)) return kGoneEarly;
      stop.EndBySignal();
      return kOutlivedIt;
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
}

TEST(EndSignals, ASecondSignalEndsTheProcessAtOnce) {
  TempDir dir;
  const int status = InChild(dir, [&dir] {
    const SignalStop stop;
    ::raise(SIGTERM);
    if (stop.signal() != SIGTERM) return kNotStopped;
    if (!TemporariesThere(dir)) return kGoneEarly;
    ::raise(SIGHUP);
    return kOutlivedIt;
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended with " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGHUP);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// Without a signal, EndBySignal returns and nothing is removed; once the stop is gone a signal
// ends the process at once again.
TEST(EndSignals, AStopThatTookNoSignalEndsNothing) {
  TempDir dir;
  const int status = InChild(dir, [&dir] {
    {
      const SignalStop stop;
      stop.EndBySignal();
    }
    if (!TemporariesThere(dir)) return kGoneEarly;
    ::raise(SIGTERM);
    return kOutlivedIt;
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended with " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
}  // namespace vmb
