#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>

namespace vmb::bench {

// Prints the monotonic clock, in nanoseconds, once the window's first paint is done, and ends
// the event loop. The start-up benchmark reads the number from the probe's standard output.
class FirstPaintProbe : public QObject {
 public:
  explicit FirstPaintProbe(QWidget& window) : window_(window) {
    window.installEventFilter(this);
    // A window that never paints (held by a message box, say) fails the run instead of
    // holding the benchmark.
    QTimer::singleShot(20000, [] { QCoreApplication::exit(3); });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      // Queued: it runs once the whole paint pass (the window and its children) is over.
      QMetaObject::invokeMethod(
          this,
          [] {
            timespec now{};
            ::clock_gettime(CLOCK_MONOTONIC, &now);
            std::printf("%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
            std::fflush(stdout);
            QCoreApplication::quit();
          },
          Qt::QueuedConnection);
    }
    return false;
  }

 private:
  QWidget& window_;
  bool seen_ = false;
};

}  // namespace vmb::bench
