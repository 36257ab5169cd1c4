#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>

#include "tests/ui/MainFormFixture.h"

namespace vmb::test {
namespace {

// What the windows were once the window manager had minimised them and events had run.
struct AfterMinimising {
  bool dialogSeen = false;
  bool dialogMinimised = true;
  bool mainMinimised = true;
  bool dialogActive = false;
};

class ModalDialogTest : public MainFormFixture {
 protected:
  // Runs `open`, which brings up a modal dialog, then minimises the dialog, the main window or
  // both, as window managers do when asked to minimise either.
  AfterMinimising MinimiseWhileOpen(const std::function<void()>& open, bool dialogToo,
                                    bool mainToo) {
    AfterMinimising seen;
    QTimer::singleShot(0, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (dialog == nullptr) return;
      seen.dialogSeen = true;
      // The main window goes first, then the dialogs that belong to it.
      if (mainToo) form->showMinimized();
      if (dialogToo) dialog->showMinimized();
      (void)QTest::qWaitFor([&] { return !dialog->isMinimized() && !form->isMinimized(); }, 1000);
      seen.dialogMinimised = dialog->isMinimized();
      seen.mainMinimised = form->isMinimized();
      seen.dialogActive = QTest::qWaitForWindowActive(dialog, 1000);
      dialog->close();
    });
    open();
    return seen;
  }
};

TEST_F(ModalDialogTest, NoWindowStaysMinimisedWhileAModalDialogIsOpen) {
  StartForm();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  struct Case {
    const char* what;
    bool dialog, main;
  };
  for (const Case& c :
       {Case{"the dialog and the main window with it", true, true},
        Case{"the dialog alone", true, false}, Case{"the main window alone", false, true}}) {
    SCOPED_TRACE(c.what);
    const AfterMinimising seen =
        MinimiseWhileOpen([&] { form->mnuAbout->trigger(); }, c.dialog, c.main);
    ASSERT_TRUE(seen.dialogSeen);
    EXPECT_FALSE(seen.dialogMinimised);
    EXPECT_FALSE(seen.mainMinimised);
    EXPECT_TRUE(seen.dialogActive);
  }
  // With no dialog open the main window minimises as usual.
  form->showMinimized();
  QTest::qWait(50);
  EXPECT_TRUE(form->isMinimized());
}

TEST_F(ModalDialogTest, EnterPressesTheDefaultButtonOfEachSmallDialog) {
  StartForm();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  struct Case {
    QAction* item;
    const char* dialog;
  };
  for (const Case& c :
       {Case{form->mnuDAC, "vmb::DAC"}, Case{form->mnuColorRemap, "vmb::Remap"},
        Case{form->mnuOptions, "vmb::Options"}, Case{form->mnuAbout, "vmb::About"}}) {
    SCOPED_TRACE(c.dialog);
    QString seen;
    int result = -1;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      seen = dialog->metaObject()->className();
      // Enter wherever the focus lies, a button that is not the default one included.
      QWidget* target = QApplication::focusWidget();
      if (target == nullptr || target->window() != dialog) target = dialog;
      QTest::keyClick(target, Qt::Key_Return);
      result = dialog->isVisible() ? -1 : dialog->result();
      if (dialog->isVisible()) dialog->reject();
    });
    c.item->trigger();
    EXPECT_EQ(seen, c.dialog);
    EXPECT_EQ(result, QDialog::Accepted);
  }
}

}  // namespace
}  // namespace vmb::test
