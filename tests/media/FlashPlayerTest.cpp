// The Flash player with Ruffle in the web view, on movies written by the
// test: what it shows, when it ends, and that it never holds up a playlist.
#include <gtest/gtest.h>

#include <signal.h>

#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>

#include "TestWait.h"
#include "media/FlashSite.h"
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
  QColor Centre() {
    const QImage image = host_.grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
  }

  QTemporaryDir dir_;
  THost host_;
  TZnFlashPlayer player_;
};

}  // namespace

TEST_F(FlashPlayerTest, ShowsTheMovieAndEndsAfterItsFrames) {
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
