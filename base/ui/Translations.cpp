#include "base/ui/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QStringList>
#include <QTranslator>

namespace vmb {
namespace {

// The context lupdate gives the texts that the core marks outside any class.
constexpr const char* kCoreContext = "vmb";

QString TranslatedCore(const QString& text) {
  return QCoreApplication::translate(kCoreContext, text.toUtf8().constData());
}

// The rest of a line with its last words translated where they are a marked text ("Format
// 3D" after a number), else as it stands.
QString CoreTail(const QString& rest) {
  for (qsizetype start = 1; start < rest.size(); ++start) {
    if (rest[start - 1] != ' ' || rest[start] == ' ') continue;
    const QString tail = rest.mid(start);
    const QString translated = TranslatedCore(tail);
    if (translated != tail) return rest.left(start) + translated;
  }
  return rest;
}

// A line translated whole, or up to one of its colons ("Unknown format:" followed by a
// number) and in its last words, or as it stands.
QString CoreLine(const QString& line) {
  const QString whole = TranslatedCore(line);
  if (whole != line) return whole;
  for (qsizetype colon = line.indexOf(':'); colon >= 0; colon = line.indexOf(':', colon + 1)) {
    const QString head = line.left(colon + 1);
    const QString translated = TranslatedCore(head);
    if (translated != head) return translated + CoreTail(line.mid(colon + 1));
  }
  return line;
}

bool Install(QObject& owner, const QString& name, const QString& folder) {
  auto* translator = new QTranslator(&owner);
  if (translator->load(name, folder)) return QCoreApplication::installTranslator(translator);
  delete translator;
  return false;
}

}  // namespace

bool InstallTranslations(QObject& owner, const QLocale& locale) {
  const bool russian = locale.language() == QLocale::Russian;
  if (russian) Install(owner, "qtbase_ru", QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  return Install(owner, russian ? "vortimundelbrasque_ru" : "vortimundelbrasque_en",
                 ":/translations");
}

QString CoreText(const QString& text) {
  const QString whole = TranslatedCore(text);
  if (whole != text) return whole;
  QStringList lines = text.split('\n');
  for (QString& line : lines) line = CoreLine(line);
  return lines.join('\n');
}

}  // namespace vmb
