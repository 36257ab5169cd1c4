#pragma once

#include <QLocale>
#include <QObject>
#include <QString>

namespace vmb {

// Installs the window's translation for `locale`, Russian for a Russian locale and English
// for every other, and Qt's own texts (the standard buttons) in the same language, for as long
// as `owner` lives. Returns false when the translation could not be loaded; the texts are then
// shown as written.
bool InstallTranslations(QObject& owner, const QLocale& locale);

// A text that the core wrote, translated: the whole text, else each of its lines, else the
// part of a line up to one of its colons and the last words after it, where the core marked
// such texts (VMB_TEXT). What the core put together from names and numbers stays as it is.
QString CoreText(const QString& text);

}  // namespace vmb
