#pragma once

#include <atomic>

namespace vmb {

// Ignores SIGXFSZ, so that a write beyond the file-size limit fails with "File too large" and
// is reported instead of ending the process. SIGINT, SIGTERM and SIGHUP remove every registered
// temporary file and folder (base/TemporaryFiles.h) and end the process as they would have
// without a handler: at once, or while a SignalStop is in place, at the second of them. A
// signal the process was started ignoring (nohup) stays ignored. Called once by each program's
// main, before it starts any thread.
void InstallFileSignalHandling();

// While one is in place, the first SIGINT, SIGTERM or SIGHUP ends nothing by itself: it is kept
// as a request to stop. It sets `flag`, which a running loop reads at its stop checks, and
// makes `wakeDescriptor` readable, for an event loop; the program then ends its work as it
// ordinarily does and calls EndBySignal. A second one ends the process at once. One at a time.
class SignalStop {
 public:
  SignalStop();
  ~SignalStop();
  SignalStop(const SignalStop&) = delete;
  SignalStop& operator=(const SignalStop&) = delete;

  // The signal received, 0 while none has come.
  int signal() const { return flag().load(std::memory_order_acquire); }
  // Non-zero once a signal has come: the signal's number.
  const std::atomic<int>& flag() const;
  // Readable once a signal has come; -1 where no pipe could be made.
  int wakeDescriptor() const;
  // Takes what the signal wrote to the wake descriptor, so that it no longer reads as ready.
  void DrainWake() const;
  // Once a signal has come: removes the registered temporaries and ends the process by that
  // signal, as it would have ended without this. Returns at once when none has come.
  void EndBySignal() const;
};

}  // namespace vmb
