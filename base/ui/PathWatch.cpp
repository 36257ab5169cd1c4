/*
 * Both kinds of change signal start one single-shot timer, and its timeout runs the callback;
 * Watch replaces the set of paths without touching a timer already running.
 */
#include "base/ui/PathWatch.h"

#include <QFileInfo>

namespace vmb {
namespace {

// How long the watched paths must stay unchanged before `changed` runs.
constexpr int kSettleMs = 150;

}  // namespace

PathWatch::PathWatch(std::function<void()> changed, QObject* parent)
    : QObject(parent), watcher_(new QFileSystemWatcher(this)), settle_(new QTimer(this)) {
  settle_->setSingleShot(true);
  settle_->setInterval(kSettleMs);
  // Starting a running timer restarts it: changes at 0, 100 and 200 ms give one call, at about 350
  // ms.
  connect(watcher_, &QFileSystemWatcher::directoryChanged, settle_, qOverload<>(&QTimer::start));
  connect(watcher_, &QFileSystemWatcher::fileChanged, settle_, qOverload<>(&QTimer::start));
  connect(settle_, &QTimer::timeout, this, std::move(changed));
}

void PathWatch::Watch(const QStringList& paths) {
  QStringList wanted;
  // A duplicate left in would make the comparison below fail every time, since the watcher holds
  // each path once.
  for (const QString& path : paths)
    if (!path.isEmpty() && !wanted.contains(path) && QFileInfo::exists(path)) wanted.append(path);
  QStringList watched = watcher_->files() + watcher_->directories();
  wanted.sort();
  watched.sort();
  if (watched == wanted) return;
  if (!watched.isEmpty()) watcher_->removePaths(watched);
  if (!wanted.isEmpty()) watcher_->addPaths(wanted);
}

}  // namespace vmb
