#include "base/EndSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "base/TemporaryFiles.h"

namespace vmb {
namespace {

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};

// What the handler reaches, all static and lock-free.
std::atomic<bool> stopInPlace{false};
std::atomic<int> received{0};
// The wake pipe is made once and kept for the process's life, so that a handler running on
// another thread never writes to a descriptor closed or reused meanwhile.
std::atomic<int> wakeRead{-1}, wakeWrite{-1};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

void EndNow(int signal) {
  RemoveRegisteredTemporaries();
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  sigemptyset(&defaultAction.sa_mask);
  ::sigaction(signal, &defaultAction, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  // Within the handler the signal is held back until it returns; outside, it may be held by a
  // CleanupSignalsHeld. Either way it is let through now and ends the process.
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal);
}

extern "C" void OnEndSignal(int signal) {
  const int savedErrno = errno;
  int none = 0;
  if (stopInPlace.load() && received.compare_exchange_strong(none, signal)) {
    if (const int fd = wakeWrite.load(); fd >= 0) {
      const char byte = 1;
      // A full pipe is already readable; the flag is set either way.
      [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
    return;
  }
  EndNow(signal);
}

void MakeWakePipe() {
  if (wakeRead.load() >= 0) return;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  wakeWrite.store(fds[1]);
  wakeRead.store(fds[0]);
}

}  // namespace

void InstallFileSignalHandling() {
  ::signal(SIGXFSZ, SIG_IGN);
  for (const int signal : kEndSignals) {
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    // No handler of these runs inside another one.
    sigemptyset(&action.sa_mask);
    for (const int held : kEndSignals) sigaddset(&action.sa_mask, held);
    ::sigaction(signal, &action, nullptr);
  }
}

SignalStop::SignalStop() {
  MakeWakePipe();
  DrainWake();
  received.store(0);
  stopInPlace.store(true);
}

SignalStop::~SignalStop() {
  stopInPlace.store(false);
}

const std::atomic<int>& SignalStop::flag() const {
  return received;
}

int SignalStop::wakeDescriptor() const {
  return wakeRead.load();
}

void SignalStop::DrainWake() const {
  char bytes[16];
  if (const int fd = wakeRead.load(); fd >= 0)
    while (::read(fd, bytes, sizeof bytes) > 0) {
    }
}

void SignalStop::EndBySignal() const {
  const int number = received.load();
  if (number == 0) return;
  std::fflush(nullptr);
  EndNow(number);
}

}  // namespace vmb
