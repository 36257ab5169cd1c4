#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/TemporaryFiles.h"

namespace vmb {

// One program per settings folder: a second start on the same folder hands what it was given
// (a folder, a project or a file, or nothing) to the running program, which opens it and comes
// to the front, and ends; two programs never share the settings files and the port.

// The name of the local socket of the program running on the settings folder `folder` for this
// user: in the user's runtime folder ($XDG_RUNTIME_DIR) when there is one of the user's own.
QString InstanceName(const std::filesystem::path& folder);

// Hands `target` to a program already running on `folder` and gives its answer ("the running
// program opened …"); nothing when no program runs there.
std::optional<std::string> HandToRunningInstance(const std::filesystem::path& folder,
                                                 const std::optional<std::string>& target);

// Takes what later starts on `folder` hand over: `open` is called with each one's target and
// gives the answer sent back.
class InstanceServer : public QObject {
  Q_OBJECT
 public:
  using Open = std::function<std::string(const std::optional<std::string>& target)>;
  InstanceServer(const std::filesystem::path& folder, Open open, QObject* parent);

 private:
  void TakeConnection();

  QLocalServer* server_;
  Open open_;
  // The socket goes with the program also when a signal ends it.
  TemporaryFileRegistration socketFile_;
};

}  // namespace vmb
