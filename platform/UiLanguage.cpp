#include "platform/UiLanguage.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QList>
#include <QPointer>
#include <QTranslator>

namespace UiLanguage {

namespace {

const QLocale kKorean(QLocale::Korean, QLocale::SouthKorea);

// "ko_KR.UTF-8@euro" -> "ko_KR"; empty for C and POSIX, which name no language.
QString LanguageOf(const QString& value) {
  const QString name = value.trimmed().section(QLatin1Char('@'), 0, 0).section(QLatin1Char('.'), 0, 0);
  if (name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX")) return QString();
  return name;
}

QList<QPointer<QTranslator>>& Installed() {
  static QList<QPointer<QTranslator>> installed;
  return installed;
}

QLocale& Chosen() {
  static QLocale chosen = kKorean;
  return chosen;
}

void InstallChosen() { InstallQtTranslations(Chosen()); }

}  // namespace

QLocale Choose(const std::function<QString(const char* name)>& env) {
  // LANGUAGE is a list of preferences ("ko:en"); its first entry counts.
  const QString preferred = env("LANGUAGE").section(QLatin1Char(':'), 0, 0);
  for (const QString& value : {preferred, env("LC_ALL"), env("LC_MESSAGES"), env("LANG")}) {
    const QString language = LanguageOf(value);
    if (language.isEmpty()) continue;
    const QLocale locale(language);
    // A name Qt does not know gives the C locale: that asks for nothing.
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage) continue;
    return locale.language() == QLocale::Korean ? kKorean : locale;
  }
  return kKorean;
}

QLocale Choose() {
  return Choose([](const char* name) { return qEnvironmentVariable(name); });
}

void Use() {
  Chosen() = Choose();
  QLocale::setDefault(Chosen());
  // Called from the application object's constructor when it is made later,
  // at once when it exists already.
  qAddPreRoutine(InstallChosen);
}

QStringList InstallQtTranslations(const QLocale& locale) {
  QCoreApplication* app = QCoreApplication::instance();
  for (const QPointer<QTranslator>& old : Installed()) {
    if (!old) continue;
    if (app) QCoreApplication::removeTranslator(old);
    delete old.data();
  }
  Installed().clear();
  QStringList loaded;
  if (!app) return loaded;
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  for (const char* catalogue : {"qt", "qtwebengine"}) {
    auto* translator = new QTranslator(app);
    // English is Qt's own language: nothing to load, and no file is looked for.
    if (locale.language() == QLocale::English ||
        !translator->load(locale, QString::fromLatin1(catalogue), QStringLiteral("_"), folder)) {
      delete translator;
      continue;
    }
    QCoreApplication::installTranslator(translator);
    Installed().append(translator);
    loaded.append(translator->filePath());
  }
  return loaded;
}

QStringList InstalledCatalogues() {
  QStringList names;
  for (const QPointer<QTranslator>& translator : Installed())
    if (translator) names.append(QFileInfo(translator->filePath()).fileName());
  return names;
}

}  // namespace UiLanguage
