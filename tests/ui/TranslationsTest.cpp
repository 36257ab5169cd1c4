#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "base/ui/QtServices.h"
#include "base/ui/Translations.h"
#include "show/ProjectFile.h"
#include "show/ui/TimelinePanel.h"

namespace vmb {
namespace {

// What the next message box shows: its title and the texts of its buttons; then it closes.
struct NextBox {
  NextBox() {
    QTimer::singleShot(0, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      title = box->windowTitle();
      for (QAbstractButton* button : box->buttons()) buttons << button->text().remove('&');
      box->reject();
    });
  }
  QString title;
  QStringList buttons;
};

struct Expected {
  QLocale::Language language;
  const char* timelineTitle;  // a form's text
  const char* newQuestion;    // a text written in Russian in the code
  const char* unknownFormat;  // texts the core puts together
  const char* properties;
  const char* damaged;     // a fixed text of the core
  const char* errorTitle;  // the title of error boxes
  const char* yesButton;   // Qt's own buttons
  const char* noButton;
};

// The window speaks the language of the locale: Russian in a Russian one, English in any other
// (the Russian texts of the code, and its misspellings, mended in English); the core's fixed
// texts and Qt's own buttons follow, while names and numbers stay as they are.
TEST(Translations, TheWindowSpeaksTheLocalesLanguageAndEnglishWhereNoneFits) {
  const Expected cases[] = {
      {QLocale::Russian, "Шкала шоу", "Создать новый проект?", "Неизвестный формат: 5",
       "Кадров:  12  Формат 3D", "Файл повреждён или создан другой программой", "Ошибка", "Да",
       "Нет"},
      {QLocale::English, "Show TimeLine", "Create a new project?", "Unknown format: 5",
       "Frames:  12  Format 3D", kProjectDamagedMessage, "Error", "Yes", "No"},
      {QLocale::German, "Show TimeLine", "Create a new project?", "Unknown format: 5",
       "Frames:  12  Format 3D", kProjectDamagedMessage, "Error", "Yes", "No"},
  };
  for (const Expected& c : cases) {
    SCOPED_TRACE(QLocale::languageToString(c.language).toStdString());
    QObject owner;
    ASSERT_TRUE(InstallTranslations(owner, QLocale(c.language)));
    TimelinePanel timeline;
    EXPECT_EQ(timeline.title(), QString(c.timelineTitle));
    EXPECT_EQ(QCoreApplication::translate("vmb::ShowFileCommands", "Создать новый проект?"),
              QString(c.newQuestion));
    EXPECT_EQ(CoreText("Uknown format: 5"), QString(c.unknownFormat));
    EXPECT_EQ(CoreText("Frames:  12  Format 3D"), QString(c.properties));
    EXPECT_EQ(CoreText(kProjectDamagedMessage), QString(c.damaged));
    EXPECT_EQ(CoreText("File open error. Cannot open /tmp/x.ild: No such file or directory"),
              "File open error. Cannot open /tmp/x.ild: No such file or directory");
    NextBox box;
    QtMessages(nullptr).Show("x", kErrorTitle, MessageIcon::Error, MessageButtons::YesNo);
    EXPECT_EQ(box.title, QString(c.errorTitle));
    box.buttons.sort();
    QStringList buttons{c.yesButton, c.noButton};
    buttons.sort();
    EXPECT_EQ(box.buttons, buttons);
  }
}

}  // namespace
}  // namespace vmb
