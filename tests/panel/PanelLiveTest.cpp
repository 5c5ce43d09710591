// The panel running for real: on its own X server, with our message server,
// receiving what the clinic's programs send.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

#include "TestClinic.h"
#include "TestDisplay.h"
#include "TestMedia.h"
#include "TestProgram.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"

namespace {

class PanelLiveTest : public testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    REQUIRE_TEST_DISPLAY(display_);
    port_ = FreePort();
    clinic_ = std::make_unique<TestClinicSchema>();
    folder_.UseClinic(*clinic_);
    const int year = QDate::currentDate().year();
    // The panel TV1 shows rooms R1 and R2; the message server runs on our port
    // (address from the clinic's shared options: 127.0.0.1).
    clinic_->Sql(QStringLiteral(
                     "INSERT INTO PCINFO VALUES ('TV1','127.0.0.1',0),('R1','10.0.0.1',1),('R2','10.0.0.2',2);"
                     "INSERT INTO FOPTION VALUES ('ZADUZU','ZADUZU','Live Service Port','%1');"
                     "INSERT INTO WQOPTION VALUES ('ZADUZU','TV1','TVVIEW PCLIST0','R1'),"
                     "('ZADUZU','TV1','TVVIEW PCLIST1','R2'),('ZADUZU','TV1','W RESTIME','1');"
                     "INSERT INTO ROUTEO%2 VALUES (1,1,'홍길동',CURRENT_DATE,CURRENT_DATE + time '09:05',2,'R1',1,0);")
                     .arg(port_)
                     .arg(year));
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert("MRO2000_HOME", folder_.Base());
    env_.insert("ZN_SYSTEM_DIR", folder_.System());
    env_.insert("XDG_RUNTIME_DIR", folder_.Runtime());
    env_.insert("ZN_HOST_ADDRESSES", "127.0.0.1");
    env_.insert("ZN_NONINTERACTIVE", "1");
    env_.insert("DISPLAY", display_.Display());
    env_.insert("QT_QPA_PLATFORM", "xcb");
    env_.insert("ZN_AUDIO_SINK", "fakesink sync=true");
    env_.insert("ZN_LOG_SUMMARY_SECONDS", "0");  // a line per notice, to wait for each
  }
  std::unique_ptr<Program> StartServer() {
    return std::make_unique<Program>(ZN_ZNMSGD_BINARY,
                                     QStringList{"--listen", "127.0.0.1", "--port", QString::number(port_)}, env_);
  }
  int Call(const QStringList& args) { return RunProgram(ZN_ZNCALL_BINARY, args + QStringList{"--port", QString::number(port_)}); }
  QImage Screenshot() { return GrabScreen(ZN_ZNGRAB_BINARY, env_, folder_.Root() + "/screen.png"); }
  TestDisplay display_;
  int port_ = 0;
  std::unique_ptr<TestClinicSchema> clinic_;
  TestProductFolder folder_;
  QProcessEnvironment env_;
};

// The teal room header of the default skin is on the side the waiting area is.
bool WaitingAreaOnTheRight(const QImage& screen) {
  const auto teal = [&](int x) {
    int n = 0;
    for (int y = 0; y < screen.height(); y += 4) {
      const QColor c = screen.pixelColor(x, y);
      if (c.green() > c.red() + 40 && c.blue() > c.red() + 40) ++n;
    }
    return n;
  };
  return teal(screen.width() - 100) > teal(100);
}

}  // namespace

TEST_F(PanelLiveTest, NoticesReachTheRunningPanel) {
  auto server = StartServer();
  Program panel(ZN_PANEL_BINARY, {}, env_);
  ASSERT_TRUE(panel.WaitFor("ZnPanel: ready")) << panel.Output().toStdString();
  ASSERT_TRUE(panel.WaitFor("waiting area right")) << panel.Output().toStdString();
  ASSERT_TRUE(server->WaitFor("as 127.0.0.1 (")) << server->Output().toStdString();  // the panel registered
  QImage screen = Screenshot();
  ASSERT_FALSE(screen.isNull());
  EXPECT_TRUE(WaitingAreaOnTheRight(screen));

  // The configuration tool's settings notice: the waiting area moves left.
  clinic_->Sql("INSERT INTO WQOPTION VALUES ('ZADUZU','TV1','W LEFTLIST','1')");
  ASSERT_EQ(Call({"notify", "--to", "127.0.0.1", " SCREEN REFRESH "}), 0);
  ASSERT_TRUE(panel.WaitForNew("waiting area left")) << panel.Output().toStdString();
  QThread::msleep(500);
  EXPECT_FALSE(WaitingAreaOnTheRight(Screenshot()));

  // A doctor's call: the lists are reloaded, then the popup shows over the
  // full-screen panel (the default skin's white text area in the middle).
  ASSERT_EQ(Call({"call", "--to", "127.0.0.1", "--room", "R1", "--patient", "홍길동"}), 0);
  ASSERT_TRUE(panel.WaitForNew("call announced: 홍길동 to R1")) << panel.Output().toStdString();
  const QString out = panel.Output();
  EXPECT_LT(out.lastIndexOf("waiting lists reloaded"), out.lastIndexOf("call announced"));
  QThread::msleep(500);
  const QImage withPopup = Screenshot();
  const QPoint centre(withPopup.width() / 2, withPopup.height() / 2);
  EXPECT_EQ(withPopup.pixelColor(centre + QPoint(100, 0)), QColor(Qt::white)) << "no popup in the middle";

  // A change of the clinic data reloads the lists at once; a short notice is
  // no call.
  ASSERT_EQ(Call({"changed", "--to", "127.0.0.1"}), 0);
  EXPECT_TRUE(panel.WaitForNew("waiting lists reloaded")) << panel.Output().toStdString();
  EXPECT_EQ(panel.Output().count("call announced"), 1);

  // The message server restarts: the panel connects again and hears notices.
  server->Kill();
  EXPECT_TRUE(panel.WaitForNew("trying again")) << panel.Output().toStdString();
  server = StartServer();
  ASSERT_TRUE(server->WaitFor("as 127.0.0.1 (", 40000)) << panel.Output().toStdString();
  ASSERT_EQ(Call({"changed", "--to", "127.0.0.1"}), 0);
  EXPECT_TRUE(panel.WaitForNew("waiting lists reloaded")) << panel.Output().toStdString();

  panel.Stop();
}

namespace {

// The box of the pixels of one pure colour (red or blue) left of x: where
// the video shows.
QRect ColourBox(const QImage& screen, int right, const QColor& colour = Qt::red) {
  QRect box;
  const auto near = [](int a, int b) { return std::abs(a - b) < 60; };
  for (int y = 0; y < screen.height(); y += 2)
    for (int x = 0; x < right; x += 2) {
      const QColor c = screen.pixelColor(x, y);
      if (near(c.red(), colour.red()) && near(c.green(), colour.green()) && near(c.blue(), colour.blue()))
        box |= QRect(x, y, 2, 2);
    }
  return box;
}

}  // namespace

TEST_F(PanelLiveTest, MediaAreaPlaysItsPlaylistInEachAspectMode) {
  if (!TestMedia::Available()) GTEST_SKIP() << "no ffmpeg (scripts/setup)";
  TestMedia media;
  // A red 4:3 clip long enough for the screenshots.
  ASSERT_TRUE(media.Mp4("red.mp4", "red", 30));
  clinic_->Sql(QStringLiteral("INSERT INTO WQOPTION VALUES ('ZADUZU','TV1','FILELIST FILE0','%1'),"
                              "('ZADUZU','TV1','LASTMEDIA','3')")
                   .arg(media.Path("red.mp4")));
  // A narrow waiting area on the right: the media area is wide (about 1700 x 870).
  TIniFile ini(folder_.System() + "/znpanel.ini");
  ini.WriteInteger("화면저장", "대기창 크기", 200);
  const int mediaRight = 1920 - 200 - 10;
  const struct {
    int mode;
    double ratio;  // width / height of the picture on screen; 0: the media area's own
  } cases[] = {{1, 4.0 / 3}, {2, 4.0 / 3}, {3, 16.0 / 9}, {4, 2.35}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    clinic_->Sql(QStringLiteral("DELETE FROM WQOPTION WHERE SETUPSECT = 'SCREENRATION';"
                                "INSERT INTO WQOPTION VALUES ('ZADUZU','TV1','SCREENRATION','%1')")
                     .arg(c.mode));
    Program panel(ZN_PANEL_BINARY, {}, env_);
    ASSERT_TRUE(panel.WaitFor("ZnPanel: ready")) << panel.Output().toStdString();
    QRect box;
    QElapsedTimer t;
    t.start();
    while (box.width() < 100 && t.elapsed() < 15000) {
      QThread::msleep(500);
      box = ColourBox(Screenshot(), mediaRight);
    }
    ASSERT_GT(box.width(), 100) << panel.Output().toStdString();
    const double ratio = static_cast<double>(box.width()) / box.height();
    if (c.ratio > 0) {
      EXPECT_NEAR(ratio, c.ratio, 0.05) << box.width() << " x " << box.height();
    } else {
      EXPECT_GT(ratio, 16.0 / 9 + 0.1) << box.width() << " x " << box.height();  // fills the wider area
    }
    EXPECT_TRUE(panel.Terminate());
  }
}

TEST_F(PanelLiveTest, MediaAreaPlaysAFlashMovieAtItsProportions) {
  if (!QFileInfo(QFileInfo(QStringLiteral(ZN_PANEL_BINARY)).path() + "/ruffle/ruffle.js").isFile())
    GTEST_SKIP() << "no Ruffle beside the panel (scripts/setup)";
  TestMedia media;
  // A movie after another movie and a video, with a call's popup over it:
  // each shows over the whole area.
  ASSERT_TRUE(media.Flash("first.swf", "lime", 1.5) && media.Mp4("blue.mp4", "blue", 1) &&
              media.Flash("red.swf", "red", 60));  // 320 x 240
  clinic_->Sql(QStringLiteral("INSERT INTO WQOPTION VALUES ('ZADUZU','TV1','FILELIST FILE0','%1'),"
                              "('ZADUZU','TV1','FILELIST FILE1','%2'),('ZADUZU','TV1','FILELIST FILE2','%3'),"
                              "('ZADUZU','TV1','LASTMEDIA','3')")
                   .arg(media.Path("first.swf"), media.Path("blue.mp4"), media.Path("red.swf")));
  TIniFile ini(folder_.System() + "/znpanel.ini");
  ini.WriteInteger("화면저장", "대기창 크기", 200);
  auto server = StartServer();
  Program panel(ZN_PANEL_BINARY, {}, env_);
  ASSERT_TRUE(panel.WaitFor("ZnPanel: ready")) << panel.Output().toStdString();
  ASSERT_TRUE(server->WaitFor("as 127.0.0.1 (")) << server->Output().toStdString();
  QThread::msleep(1000);
  ASSERT_EQ(Call({"call", "--to", "127.0.0.1", "--room", "R1", "--patient", "홍길동"}), 0);
  QRect box;
  QElapsedTimer t;
  t.start();
  while (box.width() < 100 && t.elapsed() < 30000) {
    QThread::msleep(500);
    box = ColourBox(Screenshot(), 1920 - 200 - 10);
  }
  ASSERT_GT(box.width(), 100) << panel.Output().toStdString();
  // The whole stage, scaled to the area (about 870 high) without distortion.
  EXPECT_NEAR(double(box.width()) / box.height(), 4.0 / 3, 0.05) << box.width() << " x " << box.height();
  EXPECT_GT(box.height(), 700) << box.width() << " x " << box.height();
  // The waiting area beside the movie is still drawn (a web view inside the
  // panel's own window once left everything but the movie black).
  QThread::msleep(500);
  EXPECT_NE(Screenshot().pixelColor(1920 - 100, 540), QColor(Qt::black));
  EXPECT_TRUE(panel.Terminate());
}

TEST_F(PanelLiveTest, BroadcastScheduleRunsAndARefreshPutsTheNewOneOnAir) {
  if (!TestMedia::Available()) GTEST_SKIP() << "no ffmpeg (scripts/setup)";
  TestMedia media;
  QTemporaryDir share;
  ASSERT_TRUE(media.Mp4("red.mp4", "red", 30) && media.Mp4("blue.mp4", "blue", 30));
  QDir(share.path()).mkpath("clips");
  QFile::copy(media.Path("red.mp4"), share.filePath("clips/red.mp4"));
  QFile::copy(media.Path("blue.mp4"), share.filePath("clips/blue.mp4"));
  Registry::WriteString("SOFTWARE\\Norvel\\KOVA", "ShareDir", share.path());
  // Two schedules of one file slot each, the first on air; their paths as a
  // Windows PC writes them.
  clinic_->Sql(
      "INSERT INTO WQSCHMAIN VALUES ('TV1', 1, '오전', 1), ('TV1', 2, '오후', 0);"
      "INSERT INTO WQSCHSUB VALUES ('TV1', 1, 1, 'clips\\red.mp4', 'FILE', 0, 0, 40),"
      "                            ('TV1', 2, 1, 'CLIPS\\BLUE.MP4', 'FILE', 0, 0, 40);"
      "INSERT INTO FOPTION VALUES ('ZADUZU', 'ZADUZU', 'USE DISEAPLAY', '1');");
  TIniFile ini(folder_.System() + "/znpanel.ini");
  ini.WriteInteger("화면저장", "대기창 크기", 200);
  const int mediaRight = 1920 - 200 - 10;
  const auto shows = [&](const QColor& colour) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 15000) {
      if (ColourBox(Screenshot(), mediaRight, colour).width() > 100) return true;
      QThread::msleep(500);
    }
    return false;
  };

  auto server = StartServer();
  Program panel(ZN_PANEL_BINARY, {}, env_);
  ASSERT_TRUE(panel.WaitFor("ZnPanel: ready")) << panel.Output().toStdString();
  ASSERT_TRUE(panel.WaitFor("schedule slot 1 of 1: FILE clips\\red.mp4")) << panel.Output().toStdString();
  EXPECT_TRUE(shows(Qt::red)) << panel.Output().toStdString();
  ASSERT_TRUE(server->WaitFor("as 127.0.0.1 (")) << server->Output().toStdString();

  // A doctor's program asks for a disease clip; a request that is no number
  // is reported and the panel goes on.
  ASSERT_EQ(Call({"disease", "--to", "127.0.0.1", "0 7"}), 0);
  EXPECT_TRUE(panel.WaitForNew("disease clip 7 asked for")) << panel.Output().toStdString();
  ASSERT_EQ(Call({"disease", "--to", "127.0.0.1", "0 seven"}), 0);
  EXPECT_TRUE(panel.WaitForNew("not a disease clip number: 0 seven")) << panel.Output().toStdString();

  // The configuration tool puts the other schedule on air and says so.
  clinic_->Sql("UPDATE WQSCHMAIN SET WQSMUSE = CASE WQSMID WHEN 2 THEN 1 ELSE 0 END");
  ASSERT_EQ(Call({"notify", "--to", "127.0.0.1", "SCHEDULE REFRESH"}), 0);
  ASSERT_TRUE(panel.WaitForNew("schedule reloaded")) << panel.Output().toStdString();
  ASSERT_TRUE(panel.WaitFor("schedule slot 1 of 1: FILE CLIPS\\BLUE.MP4")) << panel.Output().toStdString();
  EXPECT_TRUE(shows(Qt::blue)) << panel.Output().toStdString();
  EXPECT_TRUE(panel.Terminate());
}
