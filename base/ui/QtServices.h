#pragma once

#include <QLocale>
#include <QWidget>

#include "base/EventPump.h"
#include "base/Messages.h"
#include "base/Text.h"

namespace vmb {

// Message boxes owned by a parent window.
class QtMessages : public Messages {
 public:
  explicit QtMessages(QWidget* parent) : parent_(parent) {}
  MessageAnswer Show(const std::string& text, const std::string& title, MessageIcon icon,
                     MessageButtons buttons = MessageButtons::Ok) override;

 private:
  QWidget* parent_;
};

// Runs pending events; waiting blocks in the event loop instead of spinning.
class QtEventPump : public EventPump {
 public:
  void DoEvents() override;
  void WaitForEvents() override;
};

// Two decimals with the system locale's separators.
class LocaleDecimalFormat : public DecimalFormat {
 public:
  std::string TwoDecimals(double value) const override;
};

// Text through the 8-bit code page that paths and names use (a path's bytes, one each).
QString FromBytes(const std::string& text);
std::string ToBytes(const QString& text);

}  // namespace vmb
