// The file player on generated media (ffmpeg at test time), offscreen: the
// frames come through the app sink and are read from the video surface.
#include <gtest/gtest.h>

#include <gst/gst.h>

#include <QThread>
#include <QWidget>

#include "TestMedia.h"
#include "TestWait.h"
#include "media/ZnFilePlayer.h"
#include "media/ZnUtil.h"
#include "media/ZnVideoOutput.h"
#include "platform/MessageBox.h"

namespace {

TestMedia* media = nullptr;

QString Media(const QString& name) { return media->Path(name); }

// Reads what the player sets on its pipeline.
class TProbePlayer : public TZnFilePlayer {
 public:
  double Gain() const { return Pipeline.Volume(); }
  const TZnPipeline& Graph() const { return Pipeline; }
};

// The colour in the middle of the video surface is near the expected one.
bool ShowsColour(const TZnVideoOutput* output, QColor expected) {
  if (!output || output->CurrentImage().isNull()) return false;
  const QImage& image = output->CurrentImage();
  const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
  return std::abs(c.red() - expected.red()) < 40 && std::abs(c.green() - expected.green()) < 40 &&
         std::abs(c.blue() - expected.blue()) < 40;
}

class FilePlayerTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!TestMedia::Available()) return;
    media = new TestMedia;
    const bool made =
        media->Mp4("red.mp4", "red", 1) && media->Clip("green.mpg", "lime", 1, {"-c:v", "mpeg2video", "-c:a", "mp2"}) &&
        media->Clip("blue.wmv", "blue", 1, {"-c:v", "wmv2", "-c:a", "wmav2"}) &&
        media->Clip("yellow.avi", "yellow", 1, {"-c:v", "mpeg4", "-c:a", "mp3"}) &&
        media->Mp4("long.mp4", "white", 4) && media->Mp4("short.mp4", "black", 0.3) && media->Tone("tone.wav", 0.5) &&
        media->Picture("red.jpg", "red") && media->Picture("lime.bmp", "lime") && media->Picture("blue.gif", "blue") &&
        media->AnimatedGif("moving.gif", {"red", "blue"}, 0.3) &&
        media->Garbage("broken.mp4") && media->Garbage("broken.jpg");
    ASSERT_TRUE(made) << "ffmpeg could not make the test media";
  }
  static void TearDownTestSuite() {
    delete media;
    media = nullptr;
  }
  void SetUp() override {
    if (!media) GTEST_SKIP() << "no ffmpeg (scripts/setup)";
    qputenv("ZN_AUDIO_SINK", "fakesink sync=true");
    owner_.resize(640, 480);
    owner_.show();
    // The bar gives the player its window once; commands use it.
    player_.Open(&owner_);
    connect();
    ClearShownMessages();
  }
  void connect() {
    QObject::connect(&player_, &TZnMediaPlayer::GraphEvent, [this](int code) { events_.append(code); });
    QObject::connect(&player_, &TZnMediaPlayer::StatusText, [this](const QString& text) { status_ = text; });
    QObject::connect(&player_, &TZnFilePlayer::FileOpened,
                     [this](const QString& name, double duration) { opened_.append({name, duration}); });
  }
  void Play(const QString& name) {
    player_.SetFileName(Media(name));
    player_.Command(fcPlay);
  }

  QWidget owner_;
  TProbePlayer player_;
  QList<int> events_;
  QString status_;
  QList<QPair<QString, double>> opened_;
};

}  // namespace

TEST_F(FilePlayerTest, ABusyScreenSkipsFramesInsteadOfQueueingThem) {
  Play("long.mp4");  // 4 s at 25 frames a second
  ASSERT_TRUE(WaitUntil([&] { return ShowsColour(player_.Output(), Qt::white); }, 5000));
  int shown = 0;
  QObject::connect(&player_.Graph(), &TZnPipeline::FrameReady, [&] { ++shown; });
  // The GUI thread is held for a second while about 25 frames arrive.
  QThread::msleep(1000);
  WaitUntil([] { return false; }, 30);
  // Only the newest one is drawn; the others are counted as skipped.
  EXPECT_LE(shown, 3);
  EXPECT_GE(player_.Graph().FramesSkipped(), 15u);
  EXPECT_GE(player_.Graph().FramesDelivered(), 25u);
}

TEST_F(FilePlayerTest, PlaysEachKindOfFileAndShowsIt) {
  const struct {
    const char* file;
    QColor colour;
    bool video;
  } cases[] = {
      {"red.mp4", Qt::red, true},    {"green.mpg", QColor(0, 255, 0), true}, {"blue.wmv", Qt::blue, true},
      {"yellow.avi", Qt::yellow, true}, {"red.jpg", Qt::red, false},          {"lime.bmp", QColor(0, 255, 0), false},
      {"blue.gif", Qt::blue, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    events_.clear();
    opened_.clear();
    Play(c.file);
    ASSERT_EQ(player_.State, 1);
    ASSERT_FALSE(opened_.isEmpty());
    EXPECT_EQ(opened_.last().first, Media(c.file));
    EXPECT_TRUE(WaitUntil([&] { return ShowsColour(player_.Output(), c.colour); }, 5000));
    if (c.video) {
      EXPECT_NEAR(opened_.last().second, 100, 15);  // hundredths of a second
      // The size comes from the stream itself.
      EXPECT_EQ(QSize(player_.VideoWidth, player_.VideoHeight), QSize(320, 240));
      // The end: stopped, the last frame still shown, the bars told.
      ASSERT_TRUE(WaitUntil([&] { return events_.contains(geComplete); }, 5000));
      EXPECT_EQ(player_.State, 2);
      EXPECT_TRUE(ShowsColour(player_.Output(), c.colour));
    } else {
      EXPECT_EQ(opened_.last().second, 0);
      EXPECT_EQ(QSize(player_.VideoWidth, player_.VideoHeight), QSize(160, 120));
      // A picture never ends by itself: the bar ends it after its time.
      QThread::msleep(300);
      WaitUntil([] { return false; }, 200);
      EXPECT_TRUE(events_.isEmpty());
    }
  }
  // Sound alone plays and ends too.
  events_.clear();
  Play("tone.wav");
  EXPECT_EQ(player_.State, 1);
  EXPECT_TRUE(WaitUntil([&] { return events_.contains(geComplete); }, 5000));
}

TEST_F(FilePlayerTest, AnAnimatedGifMovesAndHoldsWhenPaused) {
  Play("moving.gif");
  ASSERT_EQ(player_.State, 1);
  EXPECT_TRUE(WaitUntil([&] { return ShowsColour(player_.Output(), Qt::red); }, 3000));
  EXPECT_TRUE(WaitUntil([&] { return ShowsColour(player_.Output(), Qt::blue); }, 3000));
  EXPECT_TRUE(WaitUntil([&] { return ShowsColour(player_.Output(), Qt::red); }, 3000));
  // Paused, it stays on its frame.
  player_.Command(fcPauseResume);
  const bool red = ShowsColour(player_.Output(), Qt::red);
  WaitUntil([] { return false; }, 800);
  EXPECT_EQ(ShowsColour(player_.Output(), Qt::red), red);
  player_.Command(fcStop);
  EXPECT_EQ(player_.State, 0);
}

TEST_F(FilePlayerTest, MissingAndBrokenFilesLeaveThePlayerClosed) {
  Play("gone.mp4");
  EXPECT_EQ(player_.State, 0);
  EXPECT_TRUE(status_.isEmpty());  // a missing file is silent
  for (const QPair<QString, double>& o : opened_) EXPECT_TRUE(o.first.isEmpty());

  for (const char* file : {"broken.mp4", "broken.jpg"}) {
    SCOPED_TRACE(file);
    status_.clear();
    Play(file);
    EXPECT_EQ(player_.State, 0);
    EXPECT_TRUE(status_.startsWith("파일을 플레이 하는데 실패하였습니다")) << status_.toStdString();
    EXPECT_TRUE(status_.endsWith(Media(file)));
  }
  // Nothing waits for a click.
  EXPECT_TRUE(ShownMessages().isEmpty());
  // The player still plays afterwards.
  Play("red.jpg");
  EXPECT_EQ(player_.State, 1);
}

TEST_F(FilePlayerTest, PauseResumeAndStop) {
  player_.Command(fcPauseResume);  // nothing open: nothing happens
  EXPECT_EQ(player_.State, 0);
  Play("long.mp4");
  ASSERT_EQ(player_.State, 1);
  player_.Command(fcPauseResume);
  EXPECT_EQ(player_.State, 3);
  WaitUntil([] { return false; }, 300);
  const double paused = player_.Position();
  WaitUntil([] { return false; }, 300);
  EXPECT_NEAR(player_.Position(), paused, 1);
  player_.Command(fcPauseResume);
  EXPECT_EQ(player_.State, 1);
  EXPECT_TRUE(WaitUntil([&] { return player_.Position() > paused + 10; }, 3000));
  opened_.clear();
  player_.Command(fcStop);
  EXPECT_EQ(player_.State, 0);
  ASSERT_EQ(opened_.size(), 1);
  EXPECT_TRUE(opened_[0].first.isEmpty());
  EXPECT_TRUE(player_.FileName.isEmpty());
}

TEST_F(FilePlayerTest, VolumeHoldsAcrossItems) {
  // A call lowers the media volume while one item plays; the next item
  // starts at the lowered volume, not at full.
  player_.SetVolumeLevel(30);
  Play("long.mp4");
  EXPECT_DOUBLE_EQ(player_.Gain(), 1.0);
  player_.SetVolumeLevel(15);
  EXPECT_NEAR(player_.Gain(), AttenuationToGain(-302), 1e-6);
  Play("red.mp4");
  EXPECT_NEAR(player_.Gain(), AttenuationToGain(-302), 1e-6);
  player_.SetVolume(-10000);
  Play("long.mp4");
  EXPECT_EQ(player_.Gain(), 0.0);
}

TEST_F(FilePlayerTest, TheEndOfTheLastItemNeverEndsTheNext) {
  Play("short.mp4");
  ASSERT_EQ(player_.State, 1);
  // The short clip ends while the GUI thread is busy elsewhere: its end is
  // waiting in the queue when the next item starts.
  QThread::msleep(1500);
  Play("long.mp4");
  ASSERT_EQ(player_.State, 1);
  events_.clear();
  WaitUntil([] { return false; }, 1000);
  EXPECT_TRUE(events_.isEmpty());
  EXPECT_EQ(player_.State, 1);
}

TEST_F(FilePlayerTest, VideoIsPlacedPerAspectModeAndFollowsTheOwner) {
  owner_.resize(1000, 600);
  Play("long.mp4");
  player_.SetAspectMode(am4x3);
  EXPECT_EQ(player_.GetVideoPosition(), QRect(100, 0, 800, 600));
  owner_.resize(800, 900);
  EXPECT_EQ(player_.GetVideoPosition(), QRect(0, 150, 800, 600));
  // Crop uses the video's own size (320 x 240), measured from the stream.
  owner_.resize(800, 400);
  player_.SetAspectMode(amCrop);
  EXPECT_EQ(player_.GetVideoPosition(), QRect(0, -100, 800, 600));
}

// A letter-boxed video's bars are black, also for a full-range source
// (MJPEG, as cameras and old clinic clips are): not the studio-range black
// (16, 16, 16) of the source's own format.
TEST_F(FilePlayerTest, LetterBoxBarsAreBlackWhateverTheSourcesRange) {
  ASSERT_TRUE(media->Clip("red-mjpeg.avi", "red", 2, {"-c:v", "mjpeg", "-pix_fmt", "yuvj420p", "-c:a", "pcm_s16le"}));
  for (const char* name : {"red-mjpeg.avi", "red.mp4"}) {
    SCOPED_TRACE(name);
    owner_.resize(1000, 480);
    player_.SetAspectMode(amLetterBox);
    Play(name);
    const TZnVideoOutput* output = player_.Output();
    ASSERT_TRUE(WaitUntil([&] { return ShowsColour(output, Qt::red); }, 10000));
    const QImage& image = output->CurrentImage();
    ASSERT_GT(image.width(), 400);
    for (const QPoint at : {QPoint(3, image.height() / 2), QPoint(image.width() - 4, image.height() / 2)}) {
      const QColor c = image.pixelColor(at);
      EXPECT_LE(std::max({c.red(), c.green(), c.blue()}), 4) << c.name().toStdString() << " at " << at.x();
    }
    player_.Command(fcStop);
  }
}
