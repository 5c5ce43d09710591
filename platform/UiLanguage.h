#pragma once
// The language of the programs' windows and of Qt's own dialogs (colour and
// file dialogs, the buttons of message boxes). The programs are Korean, so
// Korean is the default; only an environment that names another language
// (LANGUAGE, LC_ALL, LC_MESSAGES or LANG, the first one set to something
// other than C or POSIX) chooses that one.
#include <QLocale>
#include <QStringList>
#include <functional>

namespace UiLanguage {

// The language chosen by the environment as read by env (the value of a
// variable, empty when not set).
QLocale Choose(const std::function<QString(const char* name)>& env);
// The same from the process environment.
QLocale Choose();

// Makes the chosen language the default locale and installs Qt's
// translations for it into the application object: at once when it exists,
// otherwise when it is made. Called once at the start of a program.
void Use();

// Installs Qt's translations of locale (qt_*.qm and qtwebengine_*.qm from
// Qt's translations folder) into the running application, in place of the
// ones an earlier call installed. Gives the catalogues loaded; none for a
// language Qt has none for (English), or when the files are not installed.
QStringList InstallQtTranslations(const QLocale& locale);
// The file names of the catalogues installed now ("qt_ko.qm" ...).
QStringList InstalledCatalogues();

}  // namespace UiLanguage
