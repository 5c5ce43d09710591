// The programs' language: Korean unless the environment names another one,
// and Qt's own dialogs in it (Debian's qt6-translations-l10n).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QColorDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMap>
#include <QMessageBox>

#include "platform/UiLanguage.h"

namespace {

// Each case is a made-up environment. Choose reads variables only through the lambda, so the real
// environment plays no part. The expected order is LANGUAGE (its first non-empty entry), then
// LC_ALL, LC_MESSAGES and LANG. C, POSIX and unknown names fall back to Korean, and a codeset or
// @modifier is ignored.
TEST(UiLanguage, KoreanUnlessTheEnvironmentNamesAnotherLanguage) {
  struct Case {
    QMap<QString, QString> Env;
    QLocale::Language Expected;
  } cases[] = {
      {{}, QLocale::Korean},                                           // nothing set: a Korean product
      {{{"LANG", "C.UTF-8"}}, QLocale::Korean},                        // C names no language
      {{{"LANG", "POSIX"}, {"LC_ALL", "C"}}, QLocale::Korean},
      {{{"LANG", "ko_KR.UTF-8"}}, QLocale::Korean},
      {{{"LANG", "ko_KR.eucKR"}}, QLocale::Korean},
      {{{"LANG", "en_US.UTF-8"}}, QLocale::English},
      {{{"LANG", "ko_KR.UTF-8"}, {"LC_MESSAGES", "en_GB.UTF-8"}}, QLocale::English},
      {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "de_DE.UTF-8"}, {"LC_ALL", "ko_KR.UTF-8"}}, QLocale::Korean},
      {{{"LC_ALL", "en_US.UTF-8"}, {"LANGUAGE", "ko:en"}}, QLocale::Korean},  // LANGUAGE first, its first entry
      {{{"LANGUAGE", "fr_FR:ko"}}, QLocale::French},
      {{{"LANGUAGE", ""}, {"LANG", "ja_JP.UTF-8"}}, QLocale::Japanese},
      {{{"LANG", "xx_YY.UTF-8"}}, QLocale::Korean},                    // a name no one knows asks for nothing
      {{{"LANG", "de_DE.UTF-8@euro"}}, QLocale::German},
  };
  for (const Case& c : cases) {
    QStringList shown;
    for (auto it = c.Env.begin(); it != c.Env.end(); ++it) shown << it.key() + "=" + it.value();
    SCOPED_TRACE(shown.join(' ').toStdString());
    const QLocale chosen = UiLanguage::Choose([&c](const char* name) { return c.Env.value(QString::fromLatin1(name)); });
    EXPECT_EQ(chosen.language(), c.Expected) << chosen.name().toStdString();
    // Every Korean result, the fallback included, must also have South Korea as its territory.
    if (c.Expected == QLocale::Korean) {
      EXPECT_EQ(chosen.territory(), QLocale::SouthKorea);
    }
  }
}

TEST(UiLanguage, QtDialogsSpeakKoreanWithItsTranslations) {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // The test depends on the installed qtbase_ko.qm catalogue and is skipped without it.
  if (!QFileInfo::exists(folder + "/qtbase_ko.qm"))
    GTEST_SKIP() << "Qt's Korean translations are not installed (qt6-translations-l10n, scripts/setup)";

  // InstallQtTranslations returns the catalogues it loaded. For Korean it must load at least one.
  const QStringList loaded = UiLanguage::InstallQtTranslations(QLocale(QLocale::Korean, QLocale::SouthKorea));
  EXPECT_FALSE(loaded.isEmpty());
  {
    // The widgets are built after installation, so their texts come from the Korean catalogue.
    // They are destroyed at the end of the block, before the switch to English.
    QMessageBox box(QMessageBox::Question, QString(), QStringLiteral("종료하시겠습니까?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("확인"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("취소"));
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("예(&Y)"));
    EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("아니요(&N)"));
    QColorDialog colours;
    colours.setOption(QColorDialog::DontUseNativeDialog);
    EXPECT_EQ(colours.windowTitle(), QStringLiteral("색 선택"));
  }

  // English is Qt's own: the Korean catalogues go again.
  EXPECT_TRUE(UiLanguage::InstallQtTranslations(QLocale(QLocale::English)).isEmpty());
  // A box built after the switch must show Qt's untranslated English texts, which shows the Korean
  // catalogues were removed.
  QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Ok | QMessageBox::Cancel);
  EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("OK"));
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Cancel"));
}

}  // namespace
