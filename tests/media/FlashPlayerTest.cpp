// The Flash player with Ruffle in the view's own process, on movies written
// by the test: what the screen shows, when a movie ends, and that neither a
// bad movie nor a dead process holds up a playlist.
#include <gtest/gtest.h>

#include <signal.h>

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QMouseEvent>
#include <QTcpServer>
#include <QTest>
#include <QTemporaryDir>
#include <QWidget>

#include "TestMedia.h"
#include "TestWait.h"
#include "media/ZnFlashPlayer.h"
#include "media/ZnFlashView.h"
#include "tools/swf/SwfWriter.h"

namespace {

// A host that counts the clicks it gets.
class THost : public QWidget {
 public:
  int Presses = 0;
  int DoubleClicks = 0;

 protected:
  void mousePressEvent(QMouseEvent*) override { ++Presses; }
  void mouseDoubleClickEvent(QMouseEvent*) override { ++DoubleClicks; }
};

bool Near(QColor c, QColor expected) {
  return std::abs(c.red() - expected.red()) < 40 && std::abs(c.green() - expected.green()) < 40 &&
         std::abs(c.blue() - expected.blue()) < 40;
}

class FlashPlayerTest : public testing::Test {
 protected:
  void SetUp() override {
    QString why;
    if (!TZnFlashView::Available(&why)) GTEST_SKIP() << qPrintable(why);
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no Xvfb: install it (scripts/setup)";
    host_.resize(400, 300);
    host_.show();
  }
  QString Movie(const QString& name, QColor colour, int frames, double rate = 12) {
    TSwfMovie movie;
    movie.Background = colour;
    movie.Frames = frames;
    movie.FrameRate = rate;
    const QString path = dir_.filePath(name);
    EXPECT_TRUE(WriteSwf(path, movie));
    return path;
  }
  // What the X server shows at the host's centre, whichever process drew it.
  QColor Centre() {
    const QPoint at = host_.mapToGlobal(host_.rect().center());
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
  }
  // The same at a point given as fractions of the host's width and height.
  QColor SeenAt(double fx, double fy) {
    const QPoint at = host_.mapToGlobal(QPoint(int(host_.width() * fx), int(host_.height() * fy)));
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
  }

  QTemporaryDir dir_;
  THost host_;
  TZnFlashPlayer player_;
};

}  // namespace

TEST_F(FlashPlayerTest, ShowsTheMovieAndEndsAfterItsFrames) {
  // No browser until the first movie is due.
  EXPECT_EQ(player_.View(), nullptr);
  EXPECT_FALSE(player_.Finished());
  const QString red = Movie("red.swf", Qt::red, 24);  // two seconds
  player_.PlayMovie(&host_, red);
  player_.Resume();
  EXPECT_TRUE(player_.Started);
  ASSERT_TRUE(WaitUntil([&] { return Near(Centre(), Qt::red); }, 30000)) << qPrintable(Centre().name());
  EXPECT_TRUE(player_.IsPlaying());
  EXPECT_FALSE(player_.Finished());
  ASSERT_TRUE(WaitUntil([&] { return player_.Finished(); }, 5000));
  player_.StopMovie();
  EXPECT_FALSE(player_.Finished());
}

TEST_F(FlashPlayerTest, AMovieThatCannotPlayEndsAtOnceOrAfterItsLoadTime) {
  QStringList status;
  QObject::connect(&player_, &TZnFlashPlayer::StatusText, [&](const QString& text) { status << text; });
  player_.PlayMovie(&host_, dir_.filePath("gone.swf"));
  EXPECT_TRUE(player_.Finished());
  ASSERT_FALSE(status.isEmpty());
  EXPECT_TRUE(status.last().contains("gone.swf")) << qPrintable(status.last());

  // Not a movie: Ruffle gives up, or the load time runs out; either way it ends.
  QFile garbage(dir_.filePath("broken.swf"));
  ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
  garbage.write(QByteArray(4096, 'z'));
  garbage.close();
  status.clear();
  player_.PlayMovie(&host_, garbage.fileName());
  EXPECT_FALSE(player_.Finished());
  EXPECT_TRUE(WaitUntil([&] { return player_.Finished(); }, 20000));

  // The view is not stuck: the next movie plays.
  player_.StopMovie();
  player_.PlayMovie(&host_, Movie("lime.swf", QColor(0, 255, 0), 120));
  EXPECT_TRUE(WaitUntil([&] { return Near(Centre(), QColor(0, 255, 0)); }, 30000)) << qPrintable(Centre().name());
}

TEST_F(FlashPlayerTest, MoviesKeepPlayingAcrossFreshPages) {
  // The page is loaded anew every 50 movies; each movie still starts, and
  // the last one shows.
  const QString red = Movie("red.swf", Qt::red, 600), blue = Movie("blue.swf", Qt::blue, 600);
  for (int i = 1; i <= 55; ++i) {
    player_.PlayMovie(&host_, i % 2 ? red : blue);
    bool started = false;
    const auto connection = QObject::connect(player_.View(), &TZnFlashView::Started, [&] { started = true; });
    ASSERT_TRUE(WaitUntil([&] { return started; }, 30000)) << "movie " << i;
    QObject::disconnect(connection);
  }
  EXPECT_TRUE(WaitUntil([&] { return Near(Centre(), Qt::red); }, 10000)) << qPrintable(Centre().name());
}

TEST_F(FlashPlayerTest, ClicksOnTheMovieReachTheHost) {
  player_.PlayMovie(&host_, Movie("blue.swf", Qt::blue, 600));
  ASSERT_TRUE(WaitUntil([&] { return Near(Centre(), Qt::blue); }, 30000));
  // Through the window, as the windowing system delivers them.
  QWindow* window = host_.windowHandle();
  const QPoint centre(host_.width() / 2, host_.height() / 2);
  QTest::mouseClick(window, Qt::RightButton, {}, centre);
  QTest::mouseClick(window, Qt::LeftButton, {}, centre);
  QTest::mouseDClick(window, Qt::LeftButton, {}, centre);
  EXPECT_GE(host_.Presses, 2);
  EXPECT_EQ(host_.DoubleClicks, 1);
  EXPECT_TRUE(player_.IsPlaying());
}

// The page's render process or the view's whole process killed: the movie
// ends with a status, the panel goes on, and the next movie plays in a new
// process.
TEST_F(FlashPlayerTest, ADeadViewProcessEndsTheMovieAndTheNextOnePlays) {
  for (const bool wholeProcess : {false, true}) {
    SCOPED_TRACE(wholeProcess ? "view process" : "render process");
    player_.PlayMovie(&host_, Movie("red.swf", Qt::red, 600));
    ASSERT_TRUE(WaitUntil([&] { return Near(Centre(), Qt::red) && player_.View()->RenderProcessId() > 0; }, 30000))
        << qPrintable(Centre().name());
    QString status;
    const auto connection = QObject::connect(&player_, &TZnFlashPlayer::StatusText, [&](const QString& text) { status = text; });
    const qint64 victim = wholeProcess ? player_.View()->HostProcessId() : player_.View()->RenderProcessId();
    ASSERT_EQ(::kill(pid_t(victim), SIGKILL), 0);
    ASSERT_TRUE(WaitUntil([&] { return player_.Finished(); }, 10000));
    QObject::disconnect(connection);
    EXPECT_FALSE(status.isEmpty());

    player_.StopMovie();
    player_.PlayMovie(&host_, Movie("blue.swf", Qt::blue, 600));
    EXPECT_TRUE(WaitUntil([&] { return Near(Centre(), Qt::blue); }, 30000)) << qPrintable(Centre().name());
    EXPECT_FALSE(player_.Finished());
    EXPECT_NE(player_.View()->HostProcessId(), victim);
    player_.StopMovie();
  }
}

TEST_F(FlashPlayerTest, ThePageReachesNoNetwork) {
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
  int connections = 0;
  QObject::connect(&server, &QTcpServer::newConnection, [&] {
    ++connections;
    delete server.nextPendingConnection();
  });
  player_.PlayMovie(&host_, Movie("red.swf", Qt::red, 600));
  ASSERT_TRUE(WaitUntil([&] { return Near(Centre(), Qt::red); }, 30000));
  const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
  player_.View()->RunScript(
      QStringLiteral("fetch('%1a').catch(() => {}); new Image().src = '%1b'; "
                     "const x = new XMLHttpRequest(); x.open('GET', '%1c'); x.send();")
          .arg(url));
  WaitUntil([&] { return connections > 0; }, 2000);
  EXPECT_EQ(connections, 0);
  EXPECT_TRUE(player_.IsPlaying());
}

TEST_F(FlashPlayerTest, ShapesOfAMovieMoveAndChangeColourOnTheScreen) {
  // A blue stage with an ellipse half its width that travels from the left
  // half to the right half over ten seconds, turning from red to yellow, and
  // a see-through white square in the top left corner, which the ellipse
  // never reaches. The host has the stage's proportions, so fractions of the
  // host are fractions of the stage.
  TSwfMovie movie;
  movie.Width = 320;
  movie.Height = 240;
  movie.Background = Qt::blue;
  movie.Frames = 120;
  TSwfShape ball;
  ball.Kind = TSwfShape::Ellipse;
  ball.Colour = Qt::red;
  ball.EndColour = Qt::yellow;
  ball.Start = QRectF(0, 0, 160, 240);
  ball.End = QRectF(160, 0, 160, 240);
  TSwfShape corner;
  corner.Colour = QColor(255, 255, 255, 128);
  corner.Start = QRectF(0, 0, 24, 24);
  movie.Shapes = {ball, corner};
  const QString path = dir_.filePath("moving.swf");
  ASSERT_TRUE(WriteSwf(path, movie));
  player_.PlayMovie(&host_, path);
  player_.Resume();

  auto ballAt = [](const QColor& c, bool yellow) {
    return c.red() > 200 && c.blue() < 80 && (yellow ? c.green() > 160 : c.green() < 110);
  };
  auto stage = [](const QColor& c) { return Near(c, Qt::blue); };
  auto seen = [&] {
    return std::string(qPrintable(QStringLiteral("left %1, right %2, corner %3, left edge %4")
                                      .arg(SeenAt(0.25, 0.5).name(), SeenAt(0.75, 0.5).name(),
                                           SeenAt(0.04, 0.04).name(), SeenAt(0.03, 0.2).name())));
  };
  // First the red ball on the left, the right half the stage; the square
  // lets the stage through; the stage shows beside the ball's curve.
  ASSERT_TRUE(WaitUntil([&] { return ballAt(SeenAt(0.25, 0.5), false) && stage(SeenAt(0.75, 0.5)); }, 30000)) << seen();
  EXPECT_TRUE(Near(SeenAt(0.04, 0.04), QColor(128, 128, 255))) << seen();
  EXPECT_TRUE(stage(SeenAt(0.03, 0.2))) << seen();
  // Then the yellow ball on the right, the left half the stage again.
  EXPECT_TRUE(WaitUntil([&] { return ballAt(SeenAt(0.75, 0.5), true) && stage(SeenAt(0.25, 0.5)); }, 15000)) << seen();
  EXPECT_TRUE(Near(SeenAt(0.04, 0.04), QColor(128, 128, 255))) << seen();
}
