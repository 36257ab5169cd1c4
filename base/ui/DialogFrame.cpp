#include "base/ui/DialogFrame.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QEvent>

namespace vmb {
namespace {

// Watches the dialog and the popups of its completers.
class CompletionGuard : public QObject {
 public:
  explicit CompletionGuard(QDialog& dialog) : QObject(&dialog), dialog_(dialog) {
    dialog.installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &dialog_) {
      if (event->type() == QEvent::Show) WatchPopups();
      if (event->type() == QEvent::Hide) HidePopups();
    } else if (event->type() == QEvent::Show && !dialog_.isVisible()) {
      // Hidden at once, before it is drawn: the dialog it belongs to is closed.
      QMetaObject::invokeMethod(static_cast<QWidget*>(watched), &QWidget::hide,
                                Qt::QueuedConnection);
    }
    return false;
  }

 private:
  // The dialog may build its line edits late, so the popups are looked for at every showing.
  void WatchPopups() {
    for (QCompleter* completer : dialog_.findChildren<QCompleter*>()) {
      QAbstractItemView* popup = completer->popup();
      if (popup == nullptr || popup->property(kWatched).toBool()) continue;
      popup->setProperty(kWatched, true);
      popup->installEventFilter(this);
    }
  }

  void HidePopups() {
    for (QCompleter* completer : dialog_.findChildren<QCompleter*>())
      if (QAbstractItemView* popup = completer->popup(); popup != nullptr && popup->isVisible())
        popup->hide();
  }

  static constexpr const char* kWatched = "vmbCompletionWatched";
  QDialog& dialog_;
};

// Watches every window of the program for a minimisation while a modal dialog is open.
class ModalKeeper : public QObject {
 public:
  explicit ModalKeeper(QWidget& window) : QObject(&window) { qApp->installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::WindowStateChange || !watched->isWidgetType()) return false;
    const auto* widget = static_cast<QWidget*>(watched);
    if (widget->isWindow() && widget->isMinimized() &&
        QApplication::activeModalWidget() != nullptr && !pending_) {
      // Shown again once the window manager has finished minimising the windows it takes along.
      pending_ = true;
      QMetaObject::invokeMethod(this, &ModalKeeper::ShowAgain, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  void ShowAgain() {
    pending_ = false;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible() && top->isMinimized())
        top->setWindowState(top->windowState() & ~Qt::WindowMinimized);
    modal->raise();
    modal->activateWindow();
  }

  bool pending_ = false;
};

}  // namespace

void KeepWindowsShownUnderModalDialogs(QWidget& window) {
  new ModalKeeper(window);
}

void CloseCompletionsWithDialog(QDialog& dialog) {
  new CompletionGuard(dialog);
}

}  // namespace vmb
