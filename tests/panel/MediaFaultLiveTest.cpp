// The running panel's media area against what an unattended clinic PC meets:
// change notices while players start, termination signals at any moment and
// during database outages, damaged stored counts, Flash movies that claim
// hours, a share folder that goes away and comes back, an unusable runtime
// folder. Judged by the screen and by how the program ends.
#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "LivePanel.h"
#include "TestMedia.h"
#include "msgclient/MsgFrame.h"
#include "platform/IniFile.h"

namespace {

// The waiting area is 200 wide on the right; the media area is left of it.
constexpr int kMediaRight = 1920 - 200 - 10;

// The share of the media area (left of the waiting area, above the advert
// strip) that shows one pure colour.
double ColourShare(const QImage& screen, const QColor& colour) {
  const auto near = [](int a, int b) { return std::abs(a - b) < 60; };
  int hits = 0, all = 0;
  for (int y = 40; y < 1080 - 200; y += 8)
    for (int x = 40; x < kMediaRight - 40; x += 8, ++all) {
      const QColor c = screen.pixelColor(x, y);
      if (near(c.red(), colour.red()) && near(c.green(), colour.green()) && near(c.blue(), colour.blue())) ++hits;
    }
  return all ? double(hits) / all : 0;
}

class MediaFaultTest : public LivePanelTest {
 protected:
  void SetUp() override {
    LivePanelTest::SetUp();
    if (IsSkipped()) return;
    // Every test starts from an empty media area: no schedule, no playlist.
    db_->Sql(
        "DELETE FROM WQSCHSUB WHERE PCKEY = 'TVPANEL'; DELETE FROM WQSCHMAIN WHERE PCKEY = 'TVPANEL';"
        "DELETE FROM WQLIBSUB WHERE PCKEY = 'TVPANEL'; DELETE FROM WQLIBMAIN WHERE PCKEY = 'TVPANEL';"
        "DELETE FROM WQOPTION WHERE SETUPUSER = 'TVPANEL' AND (SETUPSECT LIKE 'FILELIST%' OR SETUPSECT IN "
        "('LASTMEDIA', 'REPEATFILE', 'TV Chal CNT', 'INTRO ADD TIME', 'OUTTO ADD TIME'));");
    env_.insert("ZN_RUFFLE_DIR", QFileInfo(QStringLiteral(ZN_PANEL_BINARY)).absolutePath() + "/ruffle");
    TIniFile registry(folder_.System() + "/registry.ini");
    registry.WriteString("SOFTWARE\\Norvel\\KOVA", "ShareDir", share_.path());
  }

  // The playlist of the file mode, played from the start with repeat on.
  void SetPlaylist(const QStringList& files) {
    for (int i = 0; i < files.size(); ++i) SetPanelOption(QStringLiteral("FILELIST FILE%1").arg(i), files[i]);
    SetPanelOption("LASTMEDIA", "3");
    SetPanelOption("REPEATFILE", "1");
  }

  bool MediaShows(const QColor& colour, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    do {
      const QImage screen = Screenshot();
      if (!screen.isNull() && ColourShare(screen, colour) > 0.3) return true;
      QThread::msleep(300);
    } while (t.elapsed() < ms);
    return false;
  }

  QTemporaryDir share_;
  TestMedia media_;
};

TEST_F(MediaFaultTest, ScheduleRefreshesWhileItsPlayersStartNeverEndThePanel) {
  if (!TestMedia::Available()) GTEST_SKIP() << "no ffmpeg (scripts/setup)";
  // A schedule of a one-second content channel (a Flash package) and a
  // one-second picture: players start every second, and each refresh
  // destroys and makes them anew.
  QDir(share_.path()).mkpath("KOVA/1010010001");
  QDir(share_.path()).mkpath("pics");
  ASSERT_TRUE(media_.Flash("start.swf", "lime", 1) && media_.Picture("p.png", "blue"));
  QFile::copy(media_.Path("start.swf"), share_.filePath("KOVA/1010010001/start.swf"));
  QFile::copy(media_.Path("p.png"), share_.filePath("pics/p.png"));
  db_->Sql(
      "INSERT INTO WQSCHMAIN VALUES ('TVPANEL', 1, '종일', 1);"
      "INSERT INTO WQSCHSUB VALUES ('TVPANEL', 1, 1, '건강채널', '채널', 0, 0, 1),"
      "                            ('TVPANEL', 1, 2, 'pics\\p.png', 'FILE', 0, 0, 1);"
      "INSERT INTO WQLIBMAIN VALUES ('TVPANEL', 3, '건강채널');"
      "INSERT INTO WQLIBSUB (PCKEY, WQLMID, WQLSSEQ, WQLSNAME, WQLSPATH) VALUES"
      " ('TVPANEL', 3, 1, '손 씻기', 'KOVA\\1010010001');");
  SetPanelOption("INTRO ADD TIME", "0");
  SetPanelOption("OUTTO ADD TIME", "0");
  // The test is the message server, so that each notice is written the
  // moment the panel says a slot starts: it lands inside that start.
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, static_cast<quint16>(port_)));
  Program panel(PanelBinary(), {}, env_);
  ASSERT_TRUE(panel.WaitFor("ZnPanel: ready")) << panel.Output().toStdString();
  ASSERT_TRUE(server.waitForNewConnection(20000));
  QTcpSocket* peer = server.nextPendingConnection();
  int mark = 0;
  const auto send = [&](const QString& type, const QString& data) {
    peer->write(MsgFrame::BuildFixed(MsgFrame::FourDigits(++mark), "SND", "10.0.0.1", kPanelIp, type, data));
    peer->flush();
    peer->waitForBytesWritten(1000);
  };
  // A reload starts the schedule's clock again; its first slot starts a
  // second later. Each notice is written about then, a little earlier or
  // later each time, so that some land while that slot's player starts.
  constexpr int kRefreshes = 30;
  send("CHG*", "SCHEDULE REFRESH");
  for (int i = 1; i < kRefreshes && panel.Running(); ++i) {
    ASSERT_TRUE(panel.WaitForNew("schedule reloaded", 10000)) << panel.Output().right(3000).toStdString();
    QThread::msleep(980 + 3 * (i % 15));
    send("CHG*", "SCHEDULE REFRESH");
  }
  QElapsedTimer bound;
  bound.start();
  while (panel.Output().count("schedule reloaded") < kRefreshes && bound.elapsed() < 20000 && panel.Running())
    panel.WaitForNew("schedule reloaded", 500);
  ASSERT_TRUE(panel.Running()) << panel.Output().right(4000).toStdString();
  EXPECT_EQ(panel.Output().count("schedule reloaded"), kRefreshes);
  const qsizetype from = panel.Output().size();
  send("DB**", MsgFrame::BuildCallNotice("L", kRoom, "홍길동"));
  EXPECT_TRUE(panel.WaitForAfter("call announced: 홍길동 to R01", from)) << panel.Output().right(3000).toStdString();
  EXPECT_TRUE(MediaShows(Qt::blue)) << panel.Output().right(4000).toStdString();
  EXPECT_TRUE(panel.Terminate());
  EXPECT_EQ(panel.ExitStatus(), QProcess::NormalExit);
  EXPECT_EQ(panel.ExitCode(), 0);
}

TEST_F(MediaFaultTest, TerminationWhileAOneFrameClipStartsAgainAndAgainEndsCleanly) {
  if (!TestMedia::Available()) GTEST_SKIP() << "no ffmpeg (scripts/setup)";
  // A one-item playlist of a one-frame clip: its player starts five times a
  // second or more, so a signal often lands inside a start.
  ASSERT_TRUE(media_.Mp4("one.mp4", "red", 0.04));
  QFile::copy(media_.Path("one.mp4"), share_.filePath("one.mp4"));
  SetPlaylist({share_.filePath("one.mp4")});
  auto server = StartMessageServer();
  QRandomGenerator random(6);
  for (int run = 0; run < 8; ++run) {
    auto panel = StartPanel(*server);
    QThread::msleep(1000 + random.bounded(3000));
    ASSERT_TRUE(panel->Terminate(15000)) << "run " << run;
    EXPECT_EQ(panel->ExitStatus(), QProcess::NormalExit) << "run " << run << panel->Output().right(3000).toStdString();
    EXPECT_EQ(panel->ExitCode(), 0) << "run " << run;
  }
}

TEST_F(MediaFaultTest, TerminationDuringADatabaseOutageStillStoresTheLayoutAndEndsWithZero) {
  // The database stopped, then hung (SIGSTOP): the media state cannot be
  // stored; that is said, znpanel.ini is written, the exit is normal.
  for (const bool hung : {false, true}) {
    SCOPED_TRACE(hung ? "hung database" : "stopped database");
    QFile::remove(folder_.System() + "/znpanel.ini");
    auto server = StartMessageServer();
    auto panel = StartPanel(*server);
    ASSERT_TRUE(hung ? db_->Freeze() : db_->Stop());
    ASSERT_TRUE(panel->Terminate(20000)) << panel->Output().toStdString();
    EXPECT_EQ(panel->ExitStatus(), QProcess::NormalExit) << panel->Output().toStdString();
    EXPECT_EQ(panel->ExitCode(), 0) << panel->Output().toStdString();
    EXPECT_FALSE(panel->Output().contains("terminate called"));
    EXPECT_TRUE(panel->Output().contains("not stored")) << panel->Output().toStdString();
    const TIniFile ini(folder_.System() + "/znpanel.ini");
    EXPECT_EQ(ini.ReadInteger("화면저장", "대기창 크기", -1), 200);
    EXPECT_NE(ini.ReadInteger("마지막상태", "미디어 종류", -1), -1);
    ASSERT_TRUE(hung ? db_->Thaw() : db_->Start());
  }
}

TEST_F(MediaFaultTest, DamagedStoredCountsNeitherHoldTheStartNorTheLists) {
  struct Case {
    const char* name;
    std::function<void()> damage;
  };
  const Case cases[] = {
      {"picture sources in znpanel.ini",
       [this] { TIniFile(folder_.System() + "/znpanel.ini").WriteString("화질설정", "소스개수", "2147483647"); }},
      {"TV channels in WQOPTION", [this] { SetPanelOption("TV Chal CNT", "2000000000"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.damage();
    auto server = StartMessageServer();
    auto panel = StartPanel(*server);
    EXPECT_TRUE(panel->Output().contains("taken as")) << panel->Output().toStdString();
    EXPECT_TRUE(ListsShownAgain(*panel)) << panel->Output().toStdString();
    EXPECT_TRUE(CallIsAnnounced(*panel, "장영실")) << panel->Output().toStdString();
    EXPECT_TRUE(panel->Terminate());
    QFile::remove(folder_.System() + "/znpanel.ini");
    db_->Sql("DELETE FROM WQOPTION WHERE SETUPUSER = 'TVPANEL' AND SETUPSECT = 'TV Chal CNT'");
  }
}

TEST_F(MediaFaultTest, AFlashMovieClaimingHoursEndsAtThePlayTimeLimit) {
  if (!TestMedia::Available()) GTEST_SKIP() << "no ffmpeg (scripts/setup)";
  // 64,800 frames at 12 a second: an hour and a half by its header.
  ASSERT_TRUE(media_.Flash("long.swf", "lime", 5400) && media_.Picture("after.png", "blue"));
  SetPlaylist({media_.Path("long.swf"), media_.Path("after.png")});
  TIniFile(folder_.System() + "/znpanel.ini").WriteString("파일재생", "플래시 최대 재생 시간(초)", "4");
  auto server = StartMessageServer();
  auto panel = StartPanel(*server);
  ASSERT_TRUE(MediaShows(Qt::green, 30000)) << panel->Output().toStdString();
  EXPECT_TRUE(MediaShows(Qt::blue, 15000)) << panel->Output().toStdString();
  EXPECT_TRUE(panel->WaitFor("it plays for 4 s", 5000)) << panel->Output().toStdString();
}

TEST_F(MediaFaultTest, APlaylistWhoseShareWasAwayPlaysAgainWhenItIsBack) {
  if (!TestMedia::Available()) GTEST_SKIP() << "no ffmpeg (scripts/setup)";
  QDir(share_.path()).mkpath("clips");
  ASSERT_TRUE(media_.Picture("red.png", "red"));
  QFile::copy(media_.Path("red.png"), share_.filePath("clips/red.png"));
  SetPlaylist({share_.filePath("clips/red.png")});
  ASSERT_TRUE(QDir(share_.path()).rename("clips", "away"));
  auto server = StartMessageServer();
  auto panel = StartPanel(*server);
  ASSERT_TRUE(panel->WaitFor("재생 목록에 재생할 수 있는 파일이 없습니다.")) << panel->Output().toStdString();
  QThread::sleep(5);
  ASSERT_TRUE(QDir(share_.path()).rename("away", "clips"));
  // Tried again every 30 s.
  EXPECT_TRUE(MediaShows(Qt::red, 45000)) << panel->Output().toStdString();
  // The missing file was logged once, not on every pass.
  panel->WaitForNew("media:", 1000);
  EXPECT_EQ(panel->Output().count("파일이 없습니다: "), 1) << panel->Output().toStdString();
}

TEST_F(MediaFaultTest, AnUnusableRuntimeFolderFallsBackOrIsSaid) {
  // A missing folder or a file as XDG_RUNTIME_DIR: the fallback folder.
  const QString file = folder_.Root() + "/plain-file";
  QFile(file).open(QIODevice::WriteOnly);
  auto server = StartMessageServer();
  for (const QString& given : {folder_.Root() + "/missing", file}) {
    env_.insert("XDG_RUNTIME_DIR", given);
    auto panel = StartPanel(*server);
    EXPECT_TRUE(panel->Running());
    EXPECT_TRUE(panel->Terminate());
  }
  // Nothing usable at all: said, and a non-zero end.
  env_.insert("TMPDIR", file);
  env_.insert("HOME", file);
  Program panel(PanelBinary(), {}, env_);
  ASSERT_TRUE(panel.WaitForEnd(30000)) << panel.Output().toStdString();
  EXPECT_NE(panel.ExitCode(), 0);
  EXPECT_TRUE(panel.Output().contains("no runtime folder can be used")) << panel.Output().toStdString();
}

TEST_F(MediaFaultTest, UnreadableFlashMoviesAreSkippedQuicklyWithoutAnErrorPage) {
  if (!TestMedia::Available()) GTEST_SKIP() << "no ffmpeg (scripts/setup)";
  // Random bytes, an empty file and a header without a body, all named
  // .swf, then a picture. None may show Ruffle's own error page.
  ASSERT_TRUE(media_.Flash("good.swf", "lime", 1) && media_.Picture("after.png", "blue"));
  QByteArray random(4096, 0);
  for (char& c : random) c = char(QRandomGenerator::global()->bounded(256));
  const QByteArray header = [&] {
    QFile good(media_.Path("good.swf"));
    good.open(QIODevice::ReadOnly);
    return good.read(8);
  }();
  const QList<QPair<QString, QByteArray>> bad = {{"random.swf", random}, {"empty.swf", {}}, {"header.swf", header}};
  QStringList playlist;
  for (const auto& [name, bytes] : bad) {
    QFile f(share_.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    playlist << f.fileName();
  }
  SetPlaylist(playlist << media_.Path("after.png"));
  auto server = StartMessageServer();
  auto panel = StartPanel(*server);
  QElapsedTimer t;
  t.start();
  int shots = 0;
  bool blue = false;
  while (!blue && t.elapsed() < 20000) {
    const QImage screen = Screenshot();
    if (screen.isNull()) continue;
    ++shots;
    blue = ColourShare(screen, Qt::blue) > 0.3;
    // Until the picture: nothing but black in the media area.
    if (!blue) EXPECT_GT(ColourShare(screen, Qt::black), 0.9) << "shot " << shots << " after " << t.elapsed() << " ms";
  }
  EXPECT_TRUE(blue) << panel->Output().toStdString();
  // Three movies, about a second each at most, and the start.
  EXPECT_LT(t.elapsed(), 8000) << panel->Output().toStdString();
  panel->WaitForNew("flash:", 500);
  for (const auto& [name, bytes] : bad)
    EXPECT_EQ(panel->Output().count(QRegularExpression("flash: .*" + QRegularExpression::escape(name))), 1)
        << name.toStdString() << "\n" << panel->Output().toStdString();
}

TEST_F(MediaFaultTest, AMissingDecoderIsNamedOncePerFile) {
  if (!TestMedia::Available()) GTEST_SKIP() << "no ffmpeg (scripts/setup)";
  // Without an H.264 decoder (ranked out, as on a PC without the package)
  // a repeated clip is said to lack it once, with the package to install.
  ASSERT_TRUE(media_.Mp4("clip.mp4", "red", 1));
  SetPlaylist({media_.Path("clip.mp4")});
  env_.insert("GST_PLUGIN_FEATURE_RANK", "avdec_h264:NONE,openh264dec:NONE,vah264dec:NONE,v4l2h264dec:NONE");
  auto server = StartMessageServer();
  auto panel = StartPanel(*server);
  ASSERT_TRUE(panel->WaitFor("GStreamer has no ", 15000)) << panel->Output().toStdString();
  QThread::sleep(4);  // several passes of the clip
  panel->WaitForNew("media:", 500);
  const QString out = panel->Output();
  EXPECT_EQ(out.count("GStreamer has no "), 1) << out.toStdString();
  EXPECT_TRUE(out.contains(QRegularExpression("clip.mp4: GStreamer has no H.264.*gstreamer1.0-libav"))) << out.toStdString();
}

TEST_F(MediaFaultTest, AChannelWhoseShareWasAwayPlaysItsPackagesWhenItIsBack) {
  if (!TestMedia::Available()) GTEST_SKIP() << "no ffmpeg (scripts/setup)";
  // One long channel slot of one package with its video; the share's KOVA
  // folder is away when the slot starts: the intro and the closing play,
  // and once the folder is back the package does, within the same slot.
  QDir(share_.path()).mkpath("KOVA/1010010001");
  ASSERT_TRUE(media_.Flash("start.swf", "red", 1) && media_.Mp4("start.avi", "red", 3));
  QFile::copy(media_.Path("start.swf"), share_.filePath("KOVA/1010010001/start.swf"));
  QFile::copy(media_.Path("start.avi"), share_.filePath("KOVA/1010010001/start.avi"));
  db_->Sql(
      "INSERT INTO WQSCHMAIN VALUES ('TVPANEL', 1, '종일', 1);"
      "INSERT INTO WQSCHSUB VALUES ('TVPANEL', 1, 1, '건강채널', '채널', 0, 10, 0);"
      "INSERT INTO WQLIBMAIN VALUES ('TVPANEL', 3, '건강채널');"
      "INSERT INTO WQLIBSUB (PCKEY, WQLMID, WQLSSEQ, WQLSNAME, WQLSPATH) VALUES"
      " ('TVPANEL', 3, 1, '손 씻기', 'KOVA\\1010010001');");
  ASSERT_TRUE(QDir(share_.path()).rename("KOVA", "away"));
  auto server = StartMessageServer();
  auto panel = StartPanel(*server);
  ASSERT_TRUE(panel->WaitFor("left out", 15000)) << panel->Output().toStdString();
  QThread::sleep(4);
  ASSERT_TRUE(QDir(share_.path()).rename("away", "KOVA"));
  // Read again 30 s after the slot began, then its intro, then the package.
  EXPECT_TRUE(MediaShows(Qt::red, 50000)) << panel->Output().toStdString();
  EXPECT_EQ(panel->Output().count("left out"), 1) << panel->Output().toStdString();
}

TEST_F(MediaFaultTest, TheMediaAreaKeepsPlayingAcrossScreenRefreshes) {
  if (!TestMedia::Available()) GTEST_SKIP() << "no ffmpeg (scripts/setup)";
  // A long clip; the tool saves display settings three times meanwhile.
  ASSERT_TRUE(media_.Mp4("long.mp4", "red", 60));
  SetPlaylist({media_.Path("long.mp4")});
  auto server = StartMessageServer();
  auto panel = StartPanel(*server);
  ASSERT_TRUE(MediaShows(Qt::red)) << panel->Output().toStdString();
  for (int i = 0; i < 3; ++i) {
    const qsizetype from = panel->Output().size();
    ASSERT_EQ(Zncall({"notify", "--to", kPanelIp, "SCREEN REFRESH"}), 0);
    ASSERT_TRUE(panel->WaitForAfter("settings applied", from)) << panel->Output().toStdString();
    EXPECT_TRUE(MediaShows(Qt::red, 3000)) << "after refresh " << i << "\n" << panel->Output().toStdString();
  }
}

}  // namespace

// From a picture into a movie and from one movie into the next the media
// area never goes black: what was on screen stays until the movie has drawn
// its first frame over it (the first movie of the run included).
TEST_F(MediaFaultTest, ChangesIntoAndBetweenFlashMoviesShowNoBlack) {
  if (!TestMedia::Available()) GTEST_SKIP() << "no ffmpeg (scripts/setup)";
  ASSERT_TRUE(media_.Picture("blue.png", "blue") && media_.Flash("magenta.swf", "magenta", 2) &&
              media_.Flash("cyan.swf", "cyan", 2) && media_.Picture("lime.png", "lime"));
  SetPlaylist({media_.Path("blue.png"), media_.Path("magenta.swf"), media_.Path("cyan.swf"), media_.Path("lime.png")});
  auto server = StartMessageServer();
  auto panel = StartPanel(*server);
  ASSERT_TRUE(MediaShows(Qt::blue)) << panel->Output().toStdString();
  QElapsedTimer t;
  t.start();
  int shots = 0;
  bool magenta = false, cyan = false;
  QStringList black;
  while (!cyan && t.elapsed() < 30000) {
    const QImage screen = Screenshot();
    if (screen.isNull()) continue;
    ++shots;
    magenta = magenta || ColourShare(screen, Qt::magenta) > 0.3;
    cyan = ColourShare(screen, Qt::cyan) > 0.3;
    if (ColourShare(screen, Qt::black) > 0.3)
      black << QStringLiteral("shot %1 at %2 ms%3").arg(shots).arg(t.elapsed()).arg(magenta ? " (after magenta)" : "");
  }
  EXPECT_TRUE(magenta && cyan) << shots << " shots\n" << panel->Output().toStdString();
  EXPECT_TRUE(black.isEmpty()) << qPrintable(black.join('\n')) << " of " << shots << " shots";
}
