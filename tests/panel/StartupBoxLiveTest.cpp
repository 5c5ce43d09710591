// The boxes of the panel's start on a PC where nobody answers them: the real
// ZnPanel run interactively (boxes on the screen, as under the systemd user
// unit) on a test X server. Each box closes by itself after the time limit of
// MRO2000.ini, and the panel then does what OK does: it ends (and the unit
// starts it again) or it goes on.
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMap>
#include <QStringList>

#include "LivePanel.h"

namespace {

const QString kClosedByItself = QStringLiteral("message box closed by itself after 2 s");
const QString kConnectionFailed = QString::fromUtf8("데이터베이스 서버가 실행되어 있지 않아");
const QString kNotSetUp = QString::fromUtf8("미르온 Media의 사용을 위한 설정이 되어있지 않습니다.");
const QString kUpdaterMissing = QString::fromUtf8("미르온 Media Contents를 업데이트 할 수 없습니다.");

class StartupBoxLiveTest : public LivePanelTest {
 protected:
  void SetUp() override {
    LivePanelTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    env_.remove("ZN_NONINTERACTIVE");  // the boxes wait for a user
    QDir().mkpath(folder_.System());
    QFile ini(folder_.System() + "/MRO2000.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[ISINTERNET]\nDO NOT CHECK INTERNET=1\n[ZnPanel]\nMessageBoxSeconds=2\n");
  }

  void TearDown() override {
    if (db_ && db_->Available() && !db_->Running()) {
      EXPECT_TRUE(db_->Start());
    }
  }

  // Runs the panel until it ends by itself; its output.
  QString RunUntilItEnds(const QProcessEnvironment& env, int* exitCode) {
    Program panel(PanelBinary(), {}, env);
    EXPECT_TRUE(panel.WaitForEnd(60000)) << "the panel still waits: " << panel.Output().toStdString();
    *exitCode = panel.ExitCode();
    return panel.Output();
  }
};

// A box that ends the start: the panel ends by itself with a failure status,
// so that the unit starts it again.
TEST_F(StartupBoxLiveTest, BoxThatEndsTheStartClosesByItselfAndThePanelEnds) {
  struct Case {
    const char* Name;
    QString Message;
    bool DatabaseDown;
    QString HostAddress;
  } cases[] = {
      {"database not reachable", kConnectionFailed, true, kPanelIp},
      {"PC not set up as a panel", kNotSetUp, false, QStringLiteral("10.250.1.1")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.DatabaseDown) {
      ASSERT_TRUE(db_->Stop());
    }
    QProcessEnvironment env = env_;
    env.insert("ZN_HOST_ADDRESSES", c.HostAddress);
    int exitCode = 0;
    const QString out = RunUntilItEnds(env, &exitCode);
    EXPECT_NE(exitCode, 0) << out.toStdString();
    EXPECT_TRUE(out.contains(c.Message)) << out.toStdString();
    EXPECT_EQ(out.count(kClosedByItself), 1) << out.toStdString();
    EXPECT_FALSE(out.contains("ZnPanel: ready")) << out.toStdString();
    if (c.DatabaseDown) {
      ASSERT_TRUE(db_->Start());
    }
  }
}

// The database PC boots after the panel PC: the first start ends by itself,
// the next one (the unit's restart) runs with its lists.
TEST_F(StartupBoxLiveTest, PanelStartedBeforeTheDatabaseRunsAtTheNextStart) {
  ASSERT_TRUE(db_->Stop());
  int exitCode = 0;
  const QString out = RunUntilItEnds(env_, &exitCode);
  EXPECT_NE(exitCode, 0) << out.toStdString();
  EXPECT_TRUE(out.contains(kClosedByItself)) << out.toStdString();

  ASSERT_TRUE(db_->Start());
  auto server = StartMessageServer();
  auto panel = StartPanel(*server);
  EXPECT_FALSE(panel->Output().contains(kClosedByItself)) << panel->Output().toStdString();
  EXPECT_TRUE(ListsShownAgain(*panel)) << panel->Output().toStdString();
  EXPECT_TRUE(CallIsAnnounced(*panel, QString::fromUtf8("김하나")));
  EXPECT_TRUE(panel->Terminate());
  EXPECT_EQ(panel->ExitCode(), 0);
}

// A box that lets the start go on (the content updater is not installed):
// it closes by itself and the panel runs.
TEST_F(StartupBoxLiveTest, BoxThatLetsTheStartGoOnClosesByItselfAndThePanelRuns) {
  const QString binary = PanelBinary();
  ASSERT_TRUE(QFile::remove(QFileInfo(binary).absolutePath() + "/ContentsUpdate/ZnContentsUpdate"));
  auto server = StartMessageServer();
  Program panel(binary, {}, env_);
  ASSERT_TRUE(panel.WaitFor("ZnPanel: ready", 60000)) << panel.Output().toStdString();
  const QString out = panel.Output();
  EXPECT_EQ(out.count(kUpdaterMissing), 1) << out.toStdString();
  EXPECT_EQ(out.count(kClosedByItself), 1) << out.toStdString();
  EXPECT_LT(out.indexOf(kClosedByItself), out.indexOf("ZnPanel: ready")) << out.toStdString();
  EXPECT_TRUE(server->WaitForNew(QStringLiteral("as %1").arg(kPanelIp), 30000)) << server->Output().toStdString();
  EXPECT_TRUE(ListsShownAgain(panel)) << panel.Output().toStdString();
  EXPECT_TRUE(panel.Terminate());
}

// The panel is Korean, Qt's own dialogs too, unless the environment names
// another language.
TEST_F(StartupBoxLiveTest, QtDialogsAreKoreanUnlessTheEnvironmentNamesAnotherLanguage) {
  if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qt_ko.qm"))
    GTEST_SKIP() << "Qt's Korean translations are not installed (qt6-translations-l10n, scripts/setup)";
  struct Case {
    QMap<QString, QString> Env;  // an empty value unsets the variable
    QString Expected;
  } cases[] = {
      {{{"LANG", ""}, {"LANGUAGE", ""}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}}, "language ko_KR, Qt's dialogs qt_ko.qm"},
      {{{"LANG", "C.UTF-8"}, {"LANGUAGE", ""}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}}, "language ko_KR, Qt's dialogs qt_ko.qm"},
      {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", ""}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}}, "language en_US, Qt's dialogs untranslated"},
  };
  for (const Case& c : cases) {
    QProcessEnvironment env = env_;
    env.insert("ZN_NONINTERACTIVE", "1");
    QStringList shown;
    for (auto it = c.Env.begin(); it != c.Env.end(); ++it) {
      if (it.value().isEmpty()) env.remove(it.key());
      else env.insert(it.key(), it.value());
      if (!it.value().isEmpty()) shown << it.key() + "=" + it.value();
    }
    SCOPED_TRACE(shown.join(' ').toStdString());
    Program panel(PanelBinary(), {}, env);
    EXPECT_TRUE(panel.WaitFor("ZnPanel: language")) << panel.Output().toStdString();
    const QString line = panel.WaitForLine("ZnPanel: language");
    EXPECT_TRUE(line.startsWith("ZnPanel: " + c.Expected)) << line.toStdString();
    EXPECT_TRUE(panel.Terminate());
  }
}

}  // namespace
