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
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <memory>

#include "LivePanel.h"
#include "msgclient/MsgFrame.h"
#include "platform/IniFile.h"

namespace {

using PanelOutageTest = LivePanelTest;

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

TEST_F(PanelOutageTest, HealthCheckSaysWhatTheRunningPanelKnows) {
  const auto health = [this](QString* out) {
    QProcess zndiag;
    zndiag.setProcessEnvironment(env_);
    zndiag.start(ZN_ZNDIAG_BINARY, {"--health"});
    zndiag.waitForFinished(30000);
    *out = QString::fromUtf8(zndiag.readAllStandardOutput());
    return zndiag.exitCode();
  };
  auto server = StartMessageServer();
  auto panel = StartPanel(*server);
  ASSERT_TRUE(CallIsAnnounced(*panel, "홍길동"));
  QString out;
  EXPECT_EQ(health(&out), 0) << out.toStdString();
  EXPECT_TRUE(out.contains("live healthy\tyes\n")) << out.toStdString();
  EXPECT_TRUE(out.contains("live database\treachable\n")) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("live message server\tconnected 127.0.0.1:%1").arg(port_))) << out.toStdString();
  EXPECT_TRUE(out.contains("live last call\t홍길동 to R01 at ")) << out.toStdString();
  EXPECT_TRUE(out.contains("live memory kB\t")) << out.toStdString();
  EXPECT_TRUE(out.contains("panel key\tTVPANEL\n")) << out.toStdString();

  // The database away: the panel says since when; zndiag itself cannot
  // reach it either, and says so by its status.
  ASSERT_TRUE(db_->Stop());
  ASSERT_EQ(Zncall({"changed", "--to", kPanelIp}), 0);
  ASSERT_TRUE(panel->WaitForNew("database not reachable")) << panel->Output().toStdString();
  EXPECT_NE(health(&out), 0) << out.toStdString();
  EXPECT_TRUE(out.contains("live database\tnot reachable since ")) << out.toStdString();
  EXPECT_TRUE(out.contains("live healthy\tno\n")) << out.toStdString();
  ASSERT_TRUE(db_->Start());

  // Not running: unhealthy.
  EXPECT_TRUE(panel->Terminate());
  EXPECT_EQ(health(&out), 3) << out.toStdString();
  EXPECT_TRUE(out.startsWith("live\tnot running\n")) << out.toStdString();
}

}  // namespace
