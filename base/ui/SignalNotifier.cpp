/*
 * Waits on the stop's wake descriptor and keeps only a reference to the stop, which must therefore
 * outlive this object.
 */
#include "base/ui/SignalNotifier.h"

namespace vmb {

SignalNotifier::SignalNotifier(const SignalStop& stop, std::function<void()> onSignal,
                               QObject* parent)
    : QObject(parent),
      stop_(stop),
      onSignal_(std::move(onSignal)),
      notifier_(stop.wakeDescriptor(), QSocketNotifier::Read) {
  notifier_.setEnabled(stop.wakeDescriptor() >= 0);
  connect(&notifier_, &QSocketNotifier::activated, this, [this] {
    stop_.DrainWake();
    if (stop_.signal() == 0) return;
    // Disabled before the call, so that an event loop run inside onSignal_ cannot enter it again.
    notifier_.setEnabled(false);
    onSignal_();
  });
}

}  // namespace vmb
