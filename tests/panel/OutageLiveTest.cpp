// The running panel through outages, as a clinic's server room treats it:
// the database server (one of the test's own) stopped, restarted and hung,
// the message server killed and restarted, both in either order, an error
// box left open, a termination signal during a box, frames split by TCP.
// After each outage a call must be announced and the lists shown again.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <memory>

#include "OwnServer.h"
#include "TestClinic.h"
#include "TestDisplay.h"
#include "TestProgram.h"
#include "msgclient/MsgFrame.h"
#include "platform/IniFile.h"

namespace {

// The demo clinic's panel (PCINFO TVPANEL) and its first room.
const char* const kPanelIp = "192.168.10.50";
const char* const kRoom = "R01";
const QString kResolvedError = QStringLiteral("ZnPanel: error resolved (succeeded");

class PanelOutageTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { db_ = new OwnServer; }
  static void TearDownTestSuite() {
    delete db_;
    db_ = nullptr;
  }

  void SetUp() override {
    REQUIRE_TEST_DISPLAY(display_);
    if (!db_->Available()) {
      GTEST_SKIP() << "no PostgreSQL server of our own (scripts/setup)";
    }
    if (!db_->Running()) {
      ASSERT_TRUE(db_->Start());
    }
    port_ = FreePort();
    db_->Point(folder_);
    // Short time limits, so that a hung server shows quickly.
    folder_.WriteDbServerIni(QStringLiteral("[Connection Config]\nDBMSKind=POSTGRESQL\nPGHostIpAddress=127.0.0.1\n"
                                            "PGPort=%1\nLoginTimeout=2\nQueryTimeout=3\n")
                                 .arg(db_->Port()));
    db_->Sql(QStringLiteral("UPDATE FOPTION SET SETUPVALUE = '%1' WHERE SETUPSECT = 'Live Service Port'").arg(port_));
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert("MRO2000_HOME", folder_.Base());
    env_.insert("ZN_SYSTEM_DIR", folder_.System());
    env_.insert("XDG_RUNTIME_DIR", folder_.Runtime());
    env_.insert("ZN_HOST_ADDRESSES", kPanelIp);
    env_.insert("ZN_NONINTERACTIVE", "1");
    env_.insert("DISPLAY", display_.Display());
    env_.insert("QT_QPA_PLATFORM", "xcb");
    env_.insert("ZN_AUDIO_SINK", "fakesink sync=true");
    env_.insert("ZN_LOG_SUMMARY_SECONDS", "0");
  }

  void SetPanelOption(const QString& key, const QString& value) {
    db_->Sql(QStringLiteral("DELETE FROM WQOPTION WHERE SETUPUSER = 'TVPANEL' AND SETUPSECT = '%1';"
                            "INSERT INTO WQOPTION VALUES ('ZADUZU', 'TVPANEL', '%1', '%2')")
                 .arg(key, value));
  }

  std::unique_ptr<Program> StartMessageServer() {
    auto server = std::make_unique<Program>(ZN_ZNMSGD_BINARY,
                                            QStringList{"--listen", "127.0.0.1", "--port", QString::number(port_)}, env_);
    EXPECT_TRUE(server->WaitFor("listening on")) << server->Output().toStdString();
    return server;
  }

  // The panel from a folder of its own holding the program, its pictures,
  // its voice pack and a content updater, so that no box waits at its start.
  QString PanelBinary() {
    const QString bin = QFileInfo(QStringLiteral(ZN_PANEL_BINARY)).absolutePath();
    const QString own = folder_.Root() + "/bin";
    QDir().mkpath(own + "/ContentsUpdate");
    if (!QFile::exists(own + "/ZnPanel")) {
      EXPECT_TRUE(QFile::copy(ZN_PANEL_BINARY, own + "/ZnPanel"));
      for (const char* sub : {"skin", "adv", "Wave"}) QFile::link(bin + "/" + sub, own + "/" + sub);
      QFile updater(own + "/ContentsUpdate/ZnContentsUpdate");
      EXPECT_TRUE(updater.open(QIODevice::WriteOnly));
      updater.write("#!/bin/sh\nexit 0\n");
      updater.close();
      updater.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return own + "/ZnPanel";
  }

  std::unique_ptr<Program> StartPanel(Program& server) {
    auto panel = std::make_unique<Program>(PanelBinary(), QStringList{}, env_);
    EXPECT_TRUE(panel->WaitFor("ZnPanel: ready")) << panel->Output().toStdString();
    // Registered under the panel's own address (not the socket's 127.0.0.1).
    EXPECT_TRUE(server.WaitForNew(QStringLiteral("as %1").arg(kPanelIp), 30000)) << server.Output().toStdString();
    return panel;
  }

  int Zncall(const QStringList& args) {
    return RunProgram(ZN_ZNCALL_BINARY, args + QStringList{"--port", QString::number(port_)});
  }

  // A doctor calls patient; true when the panel announced it.
  bool CallIsAnnounced(Program& panel, const QString& patient, int ms = 20000) {
    const qsizetype from = panel.Output().size();
    if (Zncall({"call", "--to", kPanelIp, "--room", kRoom, "--patient", patient}) != 0) return false;
    return panel.WaitForAfter(QStringLiteral("call announced: %1 to %2").arg(patient, kRoom), from, ms);
  }

  // The lists are read again: a change notice until the lists' error box
  // reports the operation's success.
  bool ListsShownAgain(Program& panel) {
    for (int i = 0; i < 30; ++i) {
      const qsizetype from = panel.Output().size();
      if (Zncall({"changed", "--to", kPanelIp}) != 0) return false;
      panel.WaitForAfter(QStringLiteral("waiting lists reloaded"), from, 1500);
      // Reloaded, and every error box that opened (the lists', the
      // schedule's) closed by success.
      const QString out = panel.Output();
      const bool boxClosed = out.count("ZnPanel: error: ") == out.count(kResolvedError);
      if (out.indexOf(QStringLiteral("waiting lists reloaded"), from) >= 0 && boxClosed) return true;
      QThread::msleep(500);
    }
    return false;
  }

  // The error lines of the panel's output carry a text.
  static void ExpectErrorsWithText(const QString& out) {
    for (const QString& line : out.split('\n')) {
      if (line.startsWith("ZnPanel: error:")) {
        EXPECT_GT(line.trimmed().size(), QString("ZnPanel: error:").size() + 5) << line.toStdString();
      }
    }
  }

  QImage Screenshot() { return GrabScreen(ZN_ZNGRAB_BINARY, env_, folder_.Root() + "/screen.png"); }

  static OwnServer* db_;
  TestDisplay display_;
  TestProductFolder folder_;
  QProcessEnvironment env_;
  int port_ = 0;
};

OwnServer* PanelOutageTest::db_ = nullptr;

TEST_F(PanelOutageTest, DatabaseAloneWhileToggledRoomsPaintTheirSubHeaders) {
  // Rooms toggle every two seconds and show their sub header line: each
  // paint of a header once ran a statement.
  SetPanelOption("W TOGGLE", "1");
  SetPanelOption("W SUBLIST", "1");
  SetPanelOption("W TOGGLET", "1");
  auto server = StartMessageServer();
  auto panel = StartPanel(*server);

  ASSERT_TRUE(db_->Stop());
  QThread::sleep(5);  // several toggles, paints and a reload attempt
  ASSERT_EQ(Zncall({"changed", "--to", kPanelIp}), 0);
  EXPECT_TRUE(panel->WaitForNew("ZnPanel: error:")) << panel->Output().toStdString();
  QThread::sleep(2);
  ASSERT_TRUE(panel->Running()) << panel->Output().toStdString();
  EXPECT_FALSE(panel->Output().contains("exception thrown from an event handler"));
  ExpectErrorsWithText(panel->Output());
  const QString log = ReadText(folder_.Base() + "/Log/QueryErrorErrLog" + QDate::currentDate().toString("yyMMdd") + ".log");
  EXPECT_FALSE(log.contains("[Open] : ")) << log.toStdString();

  ASSERT_TRUE(db_->Start());
  EXPECT_TRUE(ListsShownAgain(*panel)) << panel->Output().toStdString();
  EXPECT_TRUE(CallIsAnnounced(*panel, "이순신")) << panel->Output().toStdString();
  EXPECT_TRUE(panel->Terminate());
  EXPECT_EQ(panel->ExitCode(), 0);
}

TEST_F(PanelOutageTest, DatabaseAloneDuringACall) {
  auto server = StartMessageServer();
  auto panel = StartPanel(*server);
  ASSERT_TRUE(db_->Stop());
  // The reload before the announcement fails; the call is announced all the same.
  EXPECT_TRUE(CallIsAnnounced(*panel, "강감찬")) << panel->Output().toStdString();
  EXPECT_TRUE(panel->Output().contains("ZnPanel: database not reachable: ")) << panel->Output().toStdString();
  ASSERT_TRUE(db_->Start());
  EXPECT_TRUE(ListsShownAgain(*panel)) << panel->Output().toStdString();
  EXPECT_TRUE(panel->Output().contains("ZnPanel: database reachable again"));
  EXPECT_TRUE(CallIsAnnounced(*panel, "을지문덕")) << panel->Output().toStdString();
}

TEST_F(PanelOutageTest, MessageServerAloneDuringACall) {
  auto server = StartMessageServer();
  auto panel = StartPanel(*server);
  // The server dies while the panel announces a call (once the call has
  // reached the panel: a message the server never passed on reaches nobody).
  const qsizetype from = panel->Output().size();
  ASSERT_EQ(Zncall({"call", "--to", kPanelIp, "--room", kRoom, "--patient", "유관순"}), 0);
  ASSERT_TRUE(panel->WaitForAfter("call announced: 유관순 to R01", from)) << panel->Output().toStdString();
  server->Kill();
  EXPECT_TRUE(panel->WaitForNew("trying again")) << panel->Output().toStdString();
  server = StartMessageServer();
  ASSERT_TRUE(server->WaitFor(QStringLiteral("as %1").arg(kPanelIp), 40000)) << panel->Output().toStdString();
  EXPECT_TRUE(CallIsAnnounced(*panel, "안중근")) << panel->Output().toStdString();
}

TEST_F(PanelOutageTest, BothAwayDatabaseFirstThenMessageServerBackFirst) {
  // As the clinic's server PC reboots: the database goes, the message server
  // restarts while the database is still away. The reconnection must keep
  // the layout it had, or every later frame is garbage to it.
  auto server = StartMessageServer();
  auto panel = StartPanel(*server);
  ASSERT_TRUE(db_->Stop());
  server->Kill();
  EXPECT_TRUE(panel->WaitForNew("trying again")) << panel->Output().toStdString();
  server = StartMessageServer();
  ASSERT_TRUE(server->WaitFor(QStringLiteral("as %1").arg(kPanelIp), 40000)) << panel->Output().toStdString();
  EXPECT_TRUE(CallIsAnnounced(*panel, "김유신")) << panel->Output().toStdString();  // database still away
  ASSERT_TRUE(db_->Start());
  EXPECT_TRUE(CallIsAnnounced(*panel, "장영실")) << panel->Output().toStdString();
  EXPECT_TRUE(ListsShownAgain(*panel)) << panel->Output().toStdString();
}

TEST_F(PanelOutageTest, BothAwayMessageServerFirstThenDatabaseBackFirst) {
  auto server = StartMessageServer();
  auto panel = StartPanel(*server);
  server->Kill();
  ASSERT_TRUE(db_->Stop());
  QThread::sleep(3);
  ASSERT_TRUE(db_->Start());
  server = StartMessageServer();
  ASSERT_TRUE(server->WaitFor(QStringLiteral("as %1").arg(kPanelIp), 40000)) << panel->Output().toStdString();
  EXPECT_TRUE(CallIsAnnounced(*panel, "정약용")) << panel->Output().toStdString();
  EXPECT_TRUE(ListsShownAgain(*panel)) << panel->Output().toStdString();
}

TEST_F(PanelOutageTest, HungDatabaseNeitherFreezesTheScreenNorTheCalls) {
  auto server = StartMessageServer();
  auto panel = StartPanel(*server);
  ASSERT_TRUE(db_->Freeze());
  // The reload waits at most its time limit; the call comes after it. The
  // bound only tells a limit from a freeze.
  EXPECT_TRUE(CallIsAnnounced(*panel, "허준", 30000)) << panel->Output().toStdString();
  EXPECT_TRUE(CallIsAnnounced(*panel, "황진이", 10000)) << panel->Output().toStdString();
  ASSERT_TRUE(db_->Thaw());
  EXPECT_TRUE(ListsShownAgain(*panel)) << panel->Output().toStdString();
}

TEST_F(PanelOutageTest, ErrorBoxOnScreenNeitherHangsTheNoticesNorStopsTheLists) {
  // As a clinic runs it: real, visible error boxes that nobody clicks.
  env_.remove("ZN_NONINTERACTIVE");
  auto server = StartMessageServer();
  auto panel = StartPanel(*server);
  ASSERT_TRUE(db_->Stop());
  ASSERT_EQ(Zncall({"changed", "--to", kPanelIp}), 0);
  ASSERT_TRUE(panel->WaitForNew("ZnPanel: error:")) << panel->Output().toStdString();
  ASSERT_TRUE(db_->Start());
  for (int i = 0; i < 20; ++i) ASSERT_EQ(Zncall({"changed", "--to", kPanelIp}), 0);
  EXPECT_TRUE(CallIsAnnounced(*panel, "세종")) << panel->Output().toStdString();
  // Nobody presses OK: the next good reload closes the box by itself.
  EXPECT_TRUE(ListsShownAgain(*panel)) << panel->Output().toStdString();
  EXPECT_TRUE(panel->Terminate());
  EXPECT_EQ(panel->ExitCode(), 0);
}

TEST_F(PanelOutageTest, TerminationSignalEndsThePanelDuringItsStartBox) {
  // No content updater beside the program: its message box waits at the
  // start. A termination signal still ends the panel and saves its layout.
  env_.remove("ZN_NONINTERACTIVE");
  auto server = StartMessageServer();
  Program panel(ZN_PANEL_BINARY, {}, env_);
  ASSERT_TRUE(panel.WaitFor("미르온 Media Contents를 업데이트 할 수 없습니다.")) << panel.Output().toStdString();
  QThread::msleep(500);
  EXPECT_TRUE(panel.Terminate(10000)) << panel.Output().toStdString();
  EXPECT_EQ(panel.ExitStatus(), QProcess::NormalExit);
  EXPECT_EQ(panel.ExitCode(), 0);
  const TIniFile ini(folder_.System() + "/znpanel.ini");
  EXPECT_EQ(ini.ReadInteger("화면저장", "대기창 크기", -1), 200);
}

TEST_F(PanelOutageTest, FramesSplitByTcpOrBatchedAreAllHandled) {
  // The test is the message server: it writes a call one byte at a time,
  // then a thousand change notices in one write.
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, static_cast<quint16>(port_)));
  Program panel(PanelBinary(), {}, env_);
  ASSERT_TRUE(panel.WaitFor("ZnPanel: ready")) << panel.Output().toStdString();
  ASSERT_TRUE(server.waitForNewConnection(20000));
  QTcpSocket* peer = server.nextPendingConnection();
  const auto frame = [](const QString& data, int n) {
    return MsgFrame::BuildFixed(MsgFrame::FourDigits(n), "SND", "10.0.0.1", kPanelIp, "DB**", data);
  };
  const qsizetype from = panel.Output().size();
  for (char byte : frame(MsgFrame::BuildCallNotice("L", kRoom, "홍길동"), 1)) {
    peer->write(QByteArray(1, byte));
    peer->flush();
    peer->waitForBytesWritten(1000);
    QThread::msleep(2);
  }
  EXPECT_TRUE(panel.WaitForAfter("call announced: 홍길동 to R01", from)) << panel.Output().toStdString();

  QByteArray burst;
  for (int i = 0; i < 1000; ++i) burst += frame(QStringLiteral("change %1").arg(i), i);
  const qsizetype before = panel.Output().count("waiting lists reloaded");
  peer->write(burst);
  while (peer->bytesToWrite() > 0) peer->waitForBytesWritten(1000);
  QElapsedTimer bound;
  bound.start();
  while (panel.Output().count("waiting lists reloaded") < before + 1000 && bound.elapsed() < 60000)
    panel.WaitForNew("waiting lists reloaded", 200);
  EXPECT_EQ(panel.Output().count("waiting lists reloaded"), before + 1000);
}

TEST_F(PanelOutageTest, NegativePopupTimeLeavesNoPopupOnScreen) {
  SetPanelOption("TELL TIME", "-1");
  auto server = StartMessageServer();
  auto panel = StartPanel(*server);
  for (const char* patient : {"가", "나", "다"}) EXPECT_TRUE(CallIsAnnounced(*panel, patient)) << patient;
  QThread::msleep(500);
  // The default skin's popup is white in the middle of the screen.
  const QImage screen = Screenshot();
  ASSERT_FALSE(screen.isNull());
  EXPECT_NE(screen.pixelColor(screen.width() / 2 + 100, screen.height() / 2), QColor(Qt::white));
}

TEST_F(PanelOutageTest, RoutineNoticesAreSummarisedInTheLog) {
  env_.insert("ZN_LOG_SUMMARY_SECONDS", "3");
  auto server = StartMessageServer();
  auto panel = StartPanel(*server);
  for (int i = 0; i < 30; ++i) ASSERT_EQ(Zncall({"changed", "--to", kPanelIp}), 0);
  EXPECT_TRUE(panel->WaitForNew("times in the last 3 s)", 15000)) << panel->Output().toStdString();
  // Calls are always written.
  EXPECT_TRUE(CallIsAnnounced(*panel, "최무선"));
  EXPECT_LE(panel->Output().count("clinic data changed"), 5) << panel->Output().toStdString();
}

}  // namespace
