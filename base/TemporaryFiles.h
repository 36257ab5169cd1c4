#pragma once

#include <signal.h>

#include <filesystem>

namespace vmb {

// Ignores SIGXFSZ, so that a write beyond the file-size limit fails with "File too large" and
// is reported instead of ending the process, and makes SIGINT, SIGTERM and SIGHUP remove every
// registered temporary file before they end the process. A signal the process was started
// ignoring (nohup) stays ignored. Called once by each program's main.
void InstallFileSignalHandling();

// Holds SIGINT, SIGTERM and SIGHUP back while it lives, so that a file is created and
// registered, or renamed and unregistered, as one step.
class CleanupSignalsHeld {
 public:
  CleanupSignalsHeld();
  ~CleanupSignalsHeld();
  CleanupSignalsHeld(const CleanupSignalsHeld&) = delete;
  CleanupSignalsHeld& operator=(const CleanupSignalsHeld&) = delete;

 private:
  sigset_t previous_{};
};

// A temporary file that the signal handling removes while it is registered. A path that does
// not fit the registry goes unregistered.
class TemporaryFileRegistration {
 public:
  TemporaryFileRegistration() = default;
  explicit TemporaryFileRegistration(const std::filesystem::path& path);
  ~TemporaryFileRegistration();
  TemporaryFileRegistration(TemporaryFileRegistration&& other) noexcept;
  TemporaryFileRegistration& operator=(TemporaryFileRegistration&& other) noexcept;

  bool registered() const { return slot_ >= 0; }
  void Release();

 private:
  int slot_ = -1;
};

}  // namespace vmb
