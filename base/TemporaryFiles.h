#pragma once

#include <signal.h>

#include <filesystem>

namespace vmb {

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

// A temporary file, or a folder of them, that the signal handling (base/EndSignals.h) removes
// while it is registered. A path that does not fit the registry goes unregistered.
class TemporaryFileRegistration {
 public:
  enum class Kind {
    File,
    Folder,  // removed with the files in it
  };

  TemporaryFileRegistration() = default;
  explicit TemporaryFileRegistration(const std::filesystem::path& path, Kind kind = Kind::File);
  ~TemporaryFileRegistration();
  TemporaryFileRegistration(TemporaryFileRegistration&& other) noexcept;
  TemporaryFileRegistration& operator=(TemporaryFileRegistration&& other) noexcept;

  bool registered() const { return slot_ >= 0; }
  void Release();

 private:
  int slot_ = -1;
};

// Removes every registered file, then every registered folder with the files in it. Safe to
// call from a signal handler.
void RemoveRegisteredTemporaries() noexcept;

}  // namespace vmb
