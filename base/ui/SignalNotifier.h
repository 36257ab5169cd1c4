#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>

#include "base/EndSignals.h"

namespace vmb {

// Calls `onSignal` from the event loop, once, when the SignalStop has taken its signal: in
// whichever event loop runs then, also a modal dialog's or a running loop's event pump.
class SignalNotifier : public QObject {
  Q_OBJECT
 public:
  SignalNotifier(const SignalStop& stop, std::function<void()> onSignal, QObject* parent = nullptr);

 private:
  const SignalStop& stop_;
  std::function<void()> onSignal_;
  QSocketNotifier notifier_;
};

}  // namespace vmb
