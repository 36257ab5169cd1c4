#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace vmb {

// Watches files and folders and calls `changed` once a burst of changes has settled: copying
// or exporting a file changes its folder many times in a row.
class PathWatch : public QObject {
  Q_OBJECT
 public:
  PathWatch(std::function<void()> changed, QObject* parent);

  // Watches exactly `paths` from now on. Paths that do not exist are left out, and a path
  // removed and made again is watched again, since the system stops watching what it removes.
  void Watch(const QStringList& paths);

 private:
  QFileSystemWatcher* watcher_;
  QTimer* settle_;
};

}  // namespace vmb
