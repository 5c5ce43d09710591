// The DVD player on a DVD folder made at test time (ffmpeg and dvdauthor):
// three chapters of one colour each, two audio streams of different tones.
// Offscreen, the picture is read from the video surface; the sound is read
// at the audio sink (ZN_AUDIO_SINK) by counting zero crossings.
#include <gtest/gtest.h>

#include <gst/gst.h>

#include <QDir>
#include <QLocale>
#include <QWidget>
#include <atomic>

#include "TestMedia.h"
#include "TestWait.h"
#include "media/ZnDVDPlayer.h"
#include "media/ZnVideoOutput.h"
#include "platform/ErrorBox.h"
#include "platform/MessageBox.h"

namespace {

TestMedia* media = nullptr;
bool discMade = false;

const QColor kRed(255, 0, 0), kLime(0, 255, 0), kBlue(0, 0, 255);

// The sound reaches a fakesink named "zntone" as 16-bit mono.
constexpr const char* kToneSink = "audioconvert ! audio/x-raw,format=S16LE,channels=1 ! fakesink name=zntone sync=true";

class TProbeDvd : public TZnDVDPlayer {
 public:
  TZnPipeline& Graph() { return Pipeline; }
};

bool ShowsColour(const TZnVideoOutput* output, QColor expected) {
  if (!output || output->CurrentImage().isNull()) return false;
  const QImage& image = output->CurrentImage();
  const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
  return std::abs(c.red() - expected.red()) < 50 && std::abs(c.green() - expected.green()) < 50 &&
         std::abs(c.blue() - expected.blue()) < 50;
}

// The frequency of the tone that reaches the sink, from its zero crossings.
class TToneMeter {
 public:
  explicit TToneMeter(GstElement* pipeline) {
    GstElement* sink = pipeline ? gst_bin_get_by_name(GST_BIN(pipeline), "zntone") : nullptr;
    if (!sink) return;
    pad_ = gst_element_get_static_pad(sink, "sink");
    gst_object_unref(sink);
    probe_ = gst_pad_add_probe(pad_, GST_PAD_PROBE_TYPE_BUFFER, &TToneMeter::OnBuffer, this, nullptr);
  }
  ~TToneMeter() {
    if (pad_) {
      gst_pad_remove_probe(pad_, probe_);
      gst_object_unref(pad_);
    }
  }
  bool Valid() const { return pad_ != nullptr; }
  // Listens to half a second of sound from now; Hz, 0 when none arrived.
  double Measure() {
    crossings_ = 0;
    samples_ = 0;
    if (!WaitUntil([&] { return samples_ >= 24000; }, 5000)) return 0;
    return crossings_ / 2.0 / (samples_ / 48000.0);
  }

 private:
  static GstPadProbeReturn OnBuffer(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto* self = static_cast<TToneMeter*>(data);
    GstMapInfo map;
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return GST_PAD_PROBE_OK;
    const auto* samples = reinterpret_cast<const qint16*>(map.data);
    const gsize count = map.size / 2;
    int crossings = 0;
    for (gsize i = 0; i < count; ++i) {
      const bool positive = samples[i] >= 0;
      if (positive != self->positive_) ++crossings;
      self->positive_ = positive;
    }
    gst_buffer_unmap(buffer, &map);
    self->crossings_ += crossings;
    self->samples_ += static_cast<long>(count);
    return GST_PAD_PROBE_OK;
  }
  GstPad* pad_ = nullptr;
  gulong probe_ = 0;
  bool positive_ = true;
  std::atomic<long> crossings_{0}, samples_{0};
};

class DVDPlayerTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!TestMedia::DvdToolsAvailable()) return;
    media = new TestMedia;
    discMade = media->DvdFolder("disc");
    ASSERT_TRUE(discMade) << "ffmpeg and dvdauthor could not make the DVD folder";
  }
  static void TearDownTestSuite() {
    delete media;
    media = nullptr;
  }
  void SetUp() override {
    if (!media || !discMade) GTEST_SKIP() << "no ffmpeg or dvdauthor (scripts/setup)";
    qputenv("ZN_AUDIO_SINK", kToneSink);
    ErrorBoxes::CloseAll();
    ClearShownMessages();
    owner_.resize(640, 480);
    owner_.show();
    QObject::connect(&player_, &TZnMediaPlayer::StatusText, [this](const QString& text) { status_ = text; });
    player_.Device = media->Path("disc");
    ASSERT_TRUE(player_.Open(&owner_));
  }
  bool Shows(QColor colour) {
    return WaitUntil([&] { return ShowsColour(player_.Output(), colour); }, 5000);
  }

  QWidget owner_;
  TProbeDvd player_;
  QString status_;
};

}  // namespace

TEST_F(DVDPlayerTest, PlaysAndSkipsChaptersShowingEachOnesPicture) {
  EXPECT_EQ(player_.State, 2);
  EXPECT_EQ(player_.ChapterCount(), 3);
  // The picture's size: 720 x 480 pixels of 8:9, a 4:3 picture.
  EXPECT_EQ(QSize(player_.VideoWidth, player_.VideoHeight), QSize(640, 480));
  const struct {
    int kind, arg;
    QColor colour;
    int chapter;
  } steps[] = {
      {dcPlay, -1, kRed, 1},  {dcNextChapter, 0, kLime, 2}, {dcPrevChapter, 0, kRed, 1},
      {dcPlay, 3, kBlue, 3},  {dcPrevChapter, 0, kLime, 2}, {dcPlay, 1, kRed, 1},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << "command " << s.kind << " " << s.arg);
    player_.Command(s.kind, s.arg);
    EXPECT_EQ(player_.State, 1);
    EXPECT_TRUE(Shows(s.colour));
    EXPECT_EQ(player_.Chapter(), s.chapter);
  }
  // Past the last chapter there is nothing to skip to.
  player_.Command(dcPlay, 3);
  ASSERT_TRUE(Shows(kBlue));
  player_.Command(dcNextChapter);
  EXPECT_EQ(player_.Chapter(), 3);
}

TEST_F(DVDPlayerTest, StopPauseAndResume) {
  player_.Command(dcPauseResume);  // opened, not playing: nothing to pause
  EXPECT_EQ(player_.State, 2);
  player_.Command(dcPlay, 2);
  ASSERT_TRUE(Shows(kLime));
  player_.Command(dcPauseResume);
  EXPECT_EQ(player_.State, 3);
  ASSERT_TRUE(player_.Graph().WaitForState(3000));
  const double paused = player_.Graph().Position();
  WaitUntil([] { return false; }, 300);
  EXPECT_NEAR(player_.Graph().Position(), paused, 0.05);
  player_.Command(dcPauseResume);
  EXPECT_EQ(player_.State, 1);
  EXPECT_TRUE(WaitUntil([&] { return player_.Graph().Position() > paused + 0.2; }, 3000));
  // Stop goes back to the start of the title, still open.
  player_.Command(dcStop);
  EXPECT_EQ(player_.State, 2);
  EXPECT_TRUE(Shows(kRed));
  EXPECT_EQ(player_.Chapter(), 1);
  player_.Command(dcPlay);
  EXPECT_EQ(player_.State, 1);
  EXPECT_TRUE(Shows(kRed));
  player_.Close();
  EXPECT_EQ(player_.State, 0);
  EXPECT_TRUE(status_.isEmpty());
  // Closed: nothing but play does anything; play opens again.
  player_.Command(dcNextChapter);
  EXPECT_EQ(player_.State, 0);
  player_.Command(dcPlay, 3);
  EXPECT_EQ(player_.State, 1);
  EXPECT_TRUE(Shows(kBlue));
}

TEST_F(DVDPlayerTest, SpeedLadderStepsAndTexts) {
  player_.Command(dcPlay);
  const struct {
    int kind;
    const char* texts[6];
    double rates[6];
  } ladders[] = {
      {dcFaster, {"2배속", "4배속", "8배속", "16배속", "16배속", "1배속"}, {2, 4, 8, 16, 16, 1}},
      // Backwards only the ladder and its texts: the picture moves forwards.
      {dcFasterBackward, {"1배뒤로", "2배뒤로", "4배뒤로", "8배뒤로", "16배뒤로", "1배뒤로"}, {1, 1, 1, 1, 1, 1}},
  };
  for (const auto& ladder : ladders) {
    // Play returns to normal speed.
    player_.Command(dcPlay);
    EXPECT_EQ(player_.SpeedIndex, 5);
    EXPECT_EQ(player_.PlayRate(), 1);
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(ladder.texts[i]);
      player_.Command(ladder.kind);
      EXPECT_EQ(status_, QString::fromUtf8(ladder.texts[i]));
      EXPECT_EQ(player_.PlayRate(), ladder.rates[i]);
    }
    EXPECT_EQ(player_.State, 1);
  }
  // After the backward ladder's end the next step starts it again.
  player_.Command(dcFasterBackward);
  EXPECT_EQ(status_, QString::fromUtf8("1배뒤로"));
  EXPECT_EQ(player_.SpeedIndex, 4);
  // Any other command clears the speed text.
  player_.Command(dcMenuLeft);
  EXPECT_TRUE(status_.isEmpty());
}

TEST_F(DVDPlayerTest, AudioStreamsCycleAndAreHeard) {
  TToneMeter meter(player_.Graph().Element());
  ASSERT_TRUE(meter.Valid());
  player_.Command(dcPlay, 1);
  ASSERT_TRUE(Shows(kRed));
  EXPECT_EQ(player_.AudioCount(), 2);
  EXPECT_NEAR(meter.Measure(), 440, 40);
  const QString korean = QLocale(QStringLiteral("ko")).nativeLanguageName();
  const QString english = QLocale(QStringLiteral("en")).nativeLanguageName();
  const struct {
    QString text;
    double hz;
  } cycle[] = {{english + "(2/2)", 1000}, {korean + "(1/2)", 440}, {english + "(2/2)", 1000}};
  for (const auto& c : cycle) {
    SCOPED_TRACE(c.text.toStdString());
    player_.Command(dcAudio);
    EXPECT_EQ(status_, c.text);
    // The switch reaches the sink with the next block read from the disc.
    EXPECT_TRUE(WaitUntil([&] { return std::abs(meter.Measure() - c.hz) < 60; }, 3000));
  }
  // Chapter changes keep the chosen stream (the disc announces its own again).
  player_.Command(dcPlay, 1);
  ASSERT_TRUE(Shows(kRed));
  player_.Command(dcNextChapter);
  ASSERT_TRUE(Shows(kLime));
  EXPECT_NEAR(meter.Measure(), 1000, 60);
  EXPECT_EQ(player_.AudioStream(), 1);
  // The disc has no subtitles: the cycle stays off.
  player_.Command(dcSubtitle);
  EXPECT_EQ(status_, QString::fromUtf8("없음"));
  EXPECT_EQ(player_.SubtitleStream(), -1);
}

TEST_F(DVDPlayerTest, MenuButtonsAndMouseOnADiscWithoutMenusAreHarmless) {
  player_.Command(dcPlay, 1);
  ASSERT_TRUE(Shows(kRed));
  for (int kind : {dcMenuLeft, dcMenuRight, dcMenuUp, dcMenuDown, dcMenuActivate, dcRootMenu, dcTitleMenu}) {
    SCOPED_TRACE(kind);
    player_.Command(kind);
    EXPECT_EQ(player_.State, 1);
  }
  const QRect video = player_.GetVideoPosition();
  player_.MouseMove(video.center());
  player_.MouseClick(video.center());
  // Still playing the title: the picture goes on to the next chapter.
  EXPECT_TRUE(Shows(kLime));
  EXPECT_EQ(player_.State, 1);
}

TEST_F(DVDPlayerTest, MousePointsMapOntoThePicturesPixels) {
  player_.Command(dcPlay, 1);
  ASSERT_TRUE(Shows(kRed));
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    owner_.resize(800, 480);  // wider than the 4:3 picture
    player_.SetAspectMode(mode);
    const QRect video = player_.GetVideoPosition();
    ASSERT_FALSE(video.isEmpty());
    // Where the picture lies in the surface: the whole of it, or letter boxed.
    QRect picture = video;
    if (mode == 1) {
      const QSize fitted = QSize(640, 480).scaled(video.size(), Qt::KeepAspectRatio);
      picture = QRect(video.x() + (video.width() - fitted.width()) / 2,
                      video.y() + (video.height() - fitted.height()) / 2, fitted.width(), fitted.height());
    }
    const QPointF centre = player_.StreamPoint(picture.center());
    EXPECT_NEAR(centre.x(), 360, 3);
    EXPECT_NEAR(centre.y(), 240, 3);
    EXPECT_EQ(player_.StreamPoint(picture.topLeft()), QPointF(0, 0));
    EXPECT_EQ(player_.StreamPoint(picture.topLeft() - QPoint(1, 1)), QPointF(-1, -1));
  }
}

TEST_F(DVDPlayerTest, UnreadableDiscsShowTheErrorOnceAndStayClosed) {
  player_.Close();
  QDir(media->Path("")).mkpath("empty");
  const QString expected = TZnDVDPlayer::DvdErrorText(kDvdRenderFail);
  for (const QString& device : {media->Path("empty"), media->Path("missing"), QStringLiteral("/dev/null")}) {
    SCOPED_TRACE(device.toStdString());
    ErrorBoxes::CloseAll();
    ClearShownMessages();
    TZnDVDPlayer player;
    player.Device = device;
    EXPECT_FALSE(player.Open(&owner_));
    EXPECT_EQ(player.State, 0);
    EXPECT_EQ(ShownMessages().count(expected), 1);
    EXPECT_EQ(ErrorBoxes::Open(), QStringList{TZnDVDPlayer::DvdErrorCaption()});
    // Commands find nothing to work on.
    player.Command(dcNextChapter);
    player.Command(dcAudio);
    EXPECT_EQ(player.State, 0);
  }
  // A readable disc afterwards opens and its success closes the box.
  EXPECT_TRUE(player_.Open(&owner_));
  EXPECT_TRUE(ErrorBoxes::Open().isEmpty());
}

TEST(DvdErrorText, HeadRuleAndDetailOfEachCode) {
  const QString head = QString::fromUtf8(
                           "DVD장치의 설정이 올바르지 않습니다.\r\n또는 DVD와 함께 배포되는 플레이어 프로그램이 "
                           "설치되어 있지 않습니다\r\n자세한 에러코드는 다음과 같습니다\r\n") +
                       QString(67, '-') + "\r\n";
  const struct {
    std::uint32_t code;
    const char* detail;
  } rows[] = {
      {0x8004027A,
       "VFW_E_DVD_RENDERFAIL\r\nSome basic error occurred in building the graph.\r\rPossibilities include the DVD "
       "Navigator filter or the video\r\nor audio renderer not instantiating, a trivial connection or\r\npin "
       "enumeration failing, or none of the streams rendering."},
      {0x8004027B,
       "VFW_E_DVD_DECNOTENOUGH\r\nAM_DVD_HWDEC_ONLYor AM_DVD_SWDEC_ONLY was specified\r\nand there weren't enough "
       "hardware or software decoders\r\nto decode all streams."},
      {0x80070057, "E_INVALIDARG\r\nThe dwFlags parameter specifies \r\nconflicting options, or pStatus is a bad pointer."},
      {1, "S_FALSE\r\nGraph has been built, but not perfectly.\r\nThe pStatus parameter provides details of the problems."},
      {0, "UNKNOWN Error"},
      {0x80004005, "UNKNOWN Error"},
  };
  for (const auto& r : rows) EXPECT_EQ(TZnDVDPlayer::DvdErrorText(r.code), head + r.detail) << std::hex << r.code;
  EXPECT_EQ(TZnDVDPlayer::DvdErrorCaption(), QString::fromUtf8("DVD 읽기 오류"));
}
