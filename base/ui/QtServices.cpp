#include "base/ui/QtServices.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QMessageBox>

#include "base/ui/Translations.h"

namespace vmb {
namespace {

// A message's text, translated where the core wrote a fixed text, with its line breaks kept and
// every other byte that would not print written as \xNN, so that a file's damaged bytes or a path
// that is no valid text show as such.
QString MessageText(const std::string& text) {
  const std::string_view all(text);
  QString shown;
  for (std::size_t start = 0;;) {
    const std::size_t end = all.find('\n', start);
    shown += QString::fromStdString(ReadableBytes(all.substr(start, end - start)));
    if (end == std::string_view::npos) return CoreText(shown);
    shown += '\n';
    start = end + 1;
  }
}

// A message box is as wide as its text and a little more than its title, which leaves the
// title cut to "..." on title bars with several buttons: a row of the title's width, with room
// for the window's buttons, keeps it whole. Added once the box has its icon and buttons, which
// lay it out anew.
void MakeRoomForTitle(QMessageBox& box) {
  constexpr int kTitleBarButtons = 120;
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr) return;
  const int width = box.fontMetrics().horizontalAdvance(box.windowTitle()) + kTitleBarButtons;
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace

QString FromBytes(const std::string& text) {
  return QString::fromLocal8Bit(text);
}
std::string ToBytes(const QString& text) {
  return text.toLocal8Bit().toStdString();
}

MessageAnswer QtMessages::Show(const std::string& text, const std::string& title, MessageIcon icon,
                               MessageButtons buttons) {
  QMessageBox box(parent_);
  box.setText(MessageText(text));
  box.setWindowTitle(CoreText(QString::fromStdString(title)));
  switch (icon) {
    case MessageIcon::None:
      box.setIcon(QMessageBox::NoIcon);
      break;
    case MessageIcon::Error:
    case MessageIcon::Critical:
      box.setIcon(QMessageBox::Critical);
      break;
    case MessageIcon::Question:
      box.setIcon(QMessageBox::Question);
      break;
    case MessageIcon::Information:
      box.setIcon(QMessageBox::Information);
      break;
  }
  if (buttons == MessageButtons::YesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    MakeRoomForTitle(box);
    return box.exec() == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
  }
  if (buttons == MessageButtons::SaveDiscardCancel) {
    box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Save);
    // Escape and the close box keep what would otherwise go.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
      case QMessageBox::Save:
        return MessageAnswer::Save;
      case QMessageBox::Discard:
        return MessageAnswer::Discard;
      default:
        return MessageAnswer::Cancel;
    }
  }
  box.setStandardButtons(QMessageBox::Ok);
  MakeRoomForTitle(box);
  box.exec();
  return MessageAnswer::Ok;
}

void QtEventPump::DoEvents() {
  QCoreApplication::processEvents();
}

void QtEventPump::WaitForEvents() {
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

std::string LocaleDecimalFormat::TwoDecimals(double value) const {
  return QLocale::system().toString(RoundedToHundredths(value), 'f', 2).toStdString();
}

}  // namespace vmb
