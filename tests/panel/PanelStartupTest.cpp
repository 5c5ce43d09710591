// The panel's start, end to end on the real binary: its refusals, the single
// instance and the content updater.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>

#include "TestClinic.h"

namespace {

// The whole message the panel writes to stderr when it refuses to start; the refusal tests compare
// the trimmed stderr with all of it, so a change to its wording must be made here too.
const QString kNotSetUp = QString::fromUtf8(
    "미르온 Media의 사용을 위한 설정이 되어있지 않습니다.\n\n해당 대리점에 문의 하시기 바랍니다.\n\n"
    "프로그램을 종료합니다.");
const QString kUpdaterMissing = QString::fromUtf8("미르온 Media Contents를 업데이트 할 수 없습니다.");

// One panel process with its own product, system and runtime folders.
class Panel {
 public:
  // The process starts at once. Its environment points the product, system and runtime folders at
  // the test folder. ZN_HOST_ADDRESSES gives the comma-separated addresses the panel takes as its
  // own. A non-empty runtime lets two panels with different folders share one runtime folder, as
  // at 161.
  Panel(const TestProductFolder& folder, const QString& addresses, const QString& binary = ZN_PANEL_BINARY,
        const QString& runtime = QString()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MRO2000_HOME", folder.Base());
    env.insert("ZN_SYSTEM_DIR", folder.System());
    env.insert("XDG_RUNTIME_DIR", runtime.isEmpty() ? folder.Runtime() : runtime);
    env.insert("ZN_HOST_ADDRESSES", addresses);
    // With this set the panel's boxes do not wait for a user; offscreen lets Qt run without a
    // display.
    env.insert("ZN_NONINTERACTIVE", "1");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process_.setProcessEnvironment(env);
    process_.start(binary, {});
  }
  // A panel still running is killed and waited for, so that none outlives its test and keeps its
  // instance name for the next one.
  ~Panel() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished();
    }
  }
  // Waits (bounded) until stdout holds the text.
  bool WaitForOutput(const QString& text, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (!out_.contains(text) && t.elapsed() < ms) {
      process_.waitForReadyRead(100);
      Drain();
      if (process_.state() == QProcess::NotRunning) break;
    }
    Drain();
    return out_.contains(text);
  }
  int Finish(int ms = 20000) {
    process_.waitForFinished(ms);
    Drain();
    // A crash or kill gives -1, so a test expecting 0 or 1 cannot mistake it for a normal exit
    // code.
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
  }
  int Terminate() {
    ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
    return Finish();
  }
  QString Out() {
    Drain();
    return out_;
  }
  QString Err() {
    Drain();
    return err_;
  }

 private:
  // QProcess hands out its buffered output only once, so every read is appended to out_ and err_.
  void Drain() {
    out_ += QString::fromUtf8(process_.readAllStandardOutput());
    err_ += QString::fromUtf8(process_.readAllStandardError());
  }
  QProcess process_;
  QString out_, err_;
};

// Each test gets a fresh PCINFO row with a unique PCID and address, and a product folder pointing
// at the test server.
class PanelStartupTest : public testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    folder_.PointAtTestServer();
    pcid_ = UniqueName("PANEL");
    address_ = UniqueAddress();
    Psql(QStringLiteral("INSERT INTO PCINFO VALUES ('%1','%2',0)").arg(pcid_, address_));
  }
  void TearDown() override {
    // Prefix match, so rows added with a suffix on the PCID (such as the 'B' row at 122) are
    // deleted too.
    if (!pcid_.isEmpty()) Psql(QStringLiteral("DELETE FROM PCINFO WHERE PCID LIKE '%1%%'").arg(pcid_));
  }
  TestProductFolder folder_;
  QString pcid_, address_;
};

}  // namespace

TEST_F(PanelStartupTest, StartsAndASecondStartRaisesTheFirst) {
  Panel first(folder_, address_);
  ASSERT_TRUE(first.WaitForOutput("ZnPanel: ready")) << first.Err().toStdString();
  EXPECT_TRUE(first.Out().contains("PCID " + pcid_ + ", IP " + address_)) << first.Out().toStdString();
  // No content updater beside the test build: its message once, and the panel runs on.
  EXPECT_EQ(first.Err().count(kUpdaterMissing), 1) << first.Err().toStdString();

  // Same folders, so the second panel finds the first one's instance and ends with status 0 and no
  // message.
  Panel second(folder_, address_);
  EXPECT_EQ(second.Finish(), 0);
  EXPECT_EQ(second.Err(), "") << "a second start ends without a message";
  EXPECT_FALSE(second.Out().contains("ready"));
  EXPECT_TRUE(first.WaitForOutput("brought to the front"));

  // Once the first panel has exited, its instance name is free and a third start reaches ready.
  EXPECT_EQ(first.Terminate(), 0);
  // The name is free again.
  Panel third(folder_, address_);
  EXPECT_TRUE(third.WaitForOutput("ZnPanel: ready")) << third.Err().toStdString();
}

TEST_F(PanelStartupTest, TheLastRegisteredAddressNamesThePanel) {
  const QString other = UniqueAddress();
  Psql(QStringLiteral("INSERT INTO PCINFO VALUES ('%1B','%2',0)").arg(pcid_, other));
  // Of the three addresses, the first and last have PCINFO rows and the middle one has none; the
  // panel takes the last registered one, so its PCID is pcid_ + "B".
  Panel panel(folder_, address_ + "," + UniqueAddress() + "," + other);
  ASSERT_TRUE(panel.WaitForOutput("ZnPanel: ready")) << panel.Err().toStdString();
  EXPECT_TRUE(panel.Out().contains("PCID " + pcid_ + "B, IP " + other)) << panel.Out().toStdString();
}

TEST_F(PanelStartupTest, RefusesAPcThatIsNotAPanel) {
  // An address with no PCINFO row: the panel exits with 1 and only the not-set-up message.
  Panel panel(folder_, UniqueAddress());
  EXPECT_EQ(panel.Finish(), 1);
  EXPECT_EQ(panel.Err().trimmed(), kNotSetUp);
  EXPECT_FALSE(panel.Out().contains("ready"));
}

TEST_F(PanelStartupTest, RefusesADatabaseWithoutThePanelTables) {
  TestClinicSchema partial({"WQSCHSUB"});
  // The PCINFO row exists in this schema, so the refusal comes from the schema's tables, not from
  // a missing registration; WriteLogins points the folder's logins at the schema's role.
  partial.Sql(QStringLiteral("INSERT INTO PCINFO VALUES ('%1','%2',0)").arg(pcid_, address_));
  folder_.WriteLogins(partial.Role(), partial.Password(), "", "");
  Panel panel(folder_, address_);
  EXPECT_EQ(panel.Finish(), 1);
  EXPECT_EQ(panel.Err().trimmed(), kNotSetUp);
}

TEST_F(PanelStartupTest, UnreachableDatabaseTakesNoInstanceName) {
  Panel running(folder_, address_);
  ASSERT_TRUE(running.WaitForOutput("ZnPanel: ready"));

  // Nothing listens at the database port.
  TestProductFolder broken;
  broken.PointAtTestServer("1");
  {
    Panel panel(broken, address_);
    EXPECT_EQ(panel.Finish(), 1);
    EXPECT_TRUE(panel.Err().contains("미르온 데이터베이스 연결정보가 잘못 설정되어 있거나"))
        << panel.Err().toStdString();
    EXPECT_TRUE(panel.Err().contains(ZN_PANEL_BINARY));
    // QDir::System also lists sockets and FIFOs, so an empty list means the failed start left
    // nothing in the runtime folder.
    EXPECT_TRUE(QDir(broken.Runtime()).entryList(QDir::Files | QDir::System | QDir::Hidden).isEmpty());
  }
  // Beside a running panel it reports the connection and is not taken for a
  // second instance.
  Panel panel(broken, address_, ZN_PANEL_BINARY, folder_.Runtime());
  // Even while sharing the running panel's runtime folder, it fails on the connection; the running
  // panel is never raised, so the connection is checked before the instance name is taken.
  EXPECT_EQ(panel.Finish(), 1);
  EXPECT_TRUE(panel.Err().contains("미르온 데이터베이스 연결정보가 잘못 설정되어 있거나"));
  EXPECT_FALSE(running.Out().contains("brought to the front"));
}

TEST_F(PanelStartupTest, StartsTheContentUpdater) {
  // A copy of the panel with a content updater beside it.
  const QString exeDir = folder_.Root() + "/bin";
  QDir().mkpath(exeDir + "/ContentsUpdate");
  ASSERT_TRUE(QFile::copy(ZN_PANEL_BINARY, exeDir + "/ZnPanel"));
  const QString record = folder_.Root() + "/updater.txt";
  QFile updater(exeDir + "/ContentsUpdate/ZnContentsUpdate");
  ASSERT_TRUE(updater.open(QIODevice::WriteOnly));
  // printf '%s' "$*" writes the arguments joined by spaces with no newline, so a single argument
  // TRAY leaves exactly "TRAY" in the record.
  updater.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$*\" > '%1'\n").arg(record).toUtf8());
  updater.close();
  updater.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  Panel panel(folder_, address_, exeDir + "/ZnPanel");
  ASSERT_TRUE(panel.WaitForOutput("ZnPanel: ready")) << panel.Err().toStdString();
  // The updater runs on its own; the test waits up to 100 × 50 ms = 5 s for the record to appear.
  for (int i = 0; i < 100 && !QFile::exists(record); ++i) QThread::msleep(50);
  EXPECT_EQ(ReadText(record), "TRAY");
  EXPECT_FALSE(panel.Err().contains(kUpdaterMissing));
}
