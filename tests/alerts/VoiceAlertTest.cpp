// Voice call: the spoken play list, the volume curve, and the call queue
// playing real WAV files through real GStreamer pipelines into a fake sink
// that keeps the real-time pace.
#include <gtest/gtest.h>

#include <QDataStream>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>
#include <cmath>
#include <memory>
#include <vector>

#include "TestWait.h"
#include "alerts/ShowAlert.h"
#include "alerts/SoundQueue.h"
#include "alerts/VoiceAlert.h"
#include "media/GstSupport.h"
#include "platform/Cp949.h"

// Readable failure messages for file lists.
static void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// A mono 16-bit PCM WAV file with a 440 Hz tone.
void WriteTone(const QString& path, double seconds = 0.2) {
  const int rate = 8000;
  const int samples = static_cast<int>(rate * seconds);
  QByteArray pcm;
  QDataStream pcmOut(&pcm, QIODevice::WriteOnly);
  pcmOut.setByteOrder(QDataStream::LittleEndian);
  for (int i = 0; i < samples; ++i)
    pcmOut << static_cast<qint16>(8000 * std::sin(2 * M_PI * 440 * i / rate));

  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
  QDataStream out(&file);
  out.setByteOrder(QDataStream::LittleEndian);
  out.writeRawData("RIFF", 4);
  out << quint32(36 + pcm.size());
  out.writeRawData("WAVEfmt ", 8);
  out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2)
      << quint16(2) << quint16(16);
  out.writeRawData("data", 4);
  out << quint32(pcm.size());
  out.writeRawData(pcm.constData(), static_cast<int>(pcm.size()));
}

// What a main window hands the voice window: records every volume it is given.
class TFakeMedia : public IMediaVolume {
 public:
  TFakeMedia(bool hasArea, int volume) : hasArea_(hasArea), volume_(volume) {}
  bool HasMediaArea() const override { return hasArea_; }
  int MediaVolume() const override { return volume_; }
  void SetMediaVolume(int volume) override {
    volume_ = volume;
    Given.push_back(volume);
  }
  std::vector<int> Given;

 private:
  bool hasArea_;
  int volume_;
};

const QString kHong = QStringLiteral("홍길동");
const QStringList kHongSyllables = {QStringLiteral("C8A00B.wav"), QStringLiteral("B1E006.wav"),
                                    QStringLiteral("B5B00F.wav")};

}  // namespace

// ---------------------------------------------------------------- play list

struct PlayListCase {
  const char* Label;
  QString Name;
  int PhraseIndex;
  QStringList Expected;  // file names below the wave folder
};

class VoiceAlertPlayList : public testing::TestWithParam<PlayListCase> {};

TEST_P(VoiceAlertPlayList, SpeaksTheNameThenThePhrase) {
  const PlayListCase& c = GetParam();
  const QString folder = QStringLiteral("/w/Wave/");
  QStringList expected;
  for (const QString& name : c.Expected) expected << folder + name;
  EXPECT_EQ(TfrmVoiceAlert::BuildPlayList(c.Name, c.PhraseIndex, folder), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, VoiceAlertPlayList,
    testing::Values(
        PlayListCase{"Hong_Room0", kHong, 0,
                     QStringList{"start.wav"} + kHongSyllables + QStringList{"004.WAV"}},
        // From phrase 16 on "님" (B4D004.wav) is said before the phrase.
        PlayListCase{"Hong_Room18", kHong, 18,
                     QStringList{"start.wav"} + kHongSyllables + QStringList{"B4D004.wav", "023.WAV"}},
        PlayListCase{"Hong_Room15", kHong, 15,
                     QStringList{"start.wav"} + kHongSyllables + QStringList{"019.WAV"}},
        PlayListCase{"Hong_Room16", kHong, 16,
                     QStringList{"start.wav"} + kHongSyllables + QStringList{"B4D004.wav", "020.WAV"}},
        PlayListCase{"Hong_Room30", kHong, 30,
                     QStringList{"start.wav"} + kHongSyllables + QStringList{"B4D004.wav", "035.WAV"}},
        PlayListCase{"BlankBetweenSyllables", QStringLiteral("홍 길동"), 0,
                     QStringList{"start.wav"} + kHongSyllables + QStringList{"004.WAV"}},
        PlayListCase{"BlanksAround", QStringLiteral(" 홍길 동 "), 0,
                     QStringList{"start.wav"} + kHongSyllables + QStringList{"004.WAV"}},
        // Each single byte is a blank; the last byte is only ever a second byte.
        PlayListCase{"Latin", QStringLiteral("Kim"), 0, {"start.wav", "Blank.wav", "Blank.wav", "004.WAV"}},
        PlayListCase{"SyllableThenLatin", QStringLiteral("김A"), 0, {"start.wav", "B1E008.wav", "004.WAV"}},
        PlayListCase{"LatinThenSyllable", QStringLiteral("A김"), 0, {"start.wav", "Blank.wav", "B1E008.wav", "004.WAV"}},
        PlayListCase{"Empty", QString(), 0, {}},
        PlayListCase{"OnlyBlanks", QStringLiteral("   "), 18, {}},
        PlayListCase{"SingleLetter", QStringLiteral("K"), 0, {}},
        PlayListCase{"PhraseOutOfRange", kHong, 31,
                     QStringList{"start.wav"} + kHongSyllables + QStringList{"B4D004.wav"}},
        PlayListCase{"NegativePhrase", kHong, -1, QStringList{"start.wav"} + kHongSyllables}),
    [](const testing::TestParamInfo<PlayListCase>& info) { return std::string(info.param.Label); });

// Cases written as code page bytes, for the pair rule's edges.
struct ByteCase {
  const char* Label;
  QByteArray Bytes;
  QStringList Expected;
};

class VoiceAlertPlayListBytes : public testing::TestWithParam<ByteCase> {};

TEST_P(VoiceAlertPlayListBytes, PairsFollowTheCodePageBytes) {
  const ByteCase& c = GetParam();
  const QString name = Cp949::Decode(c.Bytes);
  ASSERT_EQ(Cp949::Encode(name), c.Bytes);
  EXPECT_EQ(TfrmVoiceAlert::BuildPlayList(name, 0, QString()), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, VoiceAlertPlayListBytes,
    testing::Values(
        // 81 C1 then '0': 0x81 is no lead byte above A0 (a blank), then C1 with
        // 0x30 after it counts as a pair.
        ByteCase{"TrailByteThenZero", QByteArray("\x81\xC1" "0"),
                 {"start.wav", "Blank.wav", "C13000.wav", "004.WAV"}},
        // C6 41: a byte above A0 followed by 0x41 is no pair; 0x41 is a blank too.
        ByteCase{"LowTrailByte", QByteArray("\xC6\x41\xB1\xE8"),
                 {"start.wav", "Blank.wav", "Blank.wav", "B1E008.wav", "004.WAV"}},
        // "김1": the pair, then '1' is the last byte and is not spoken.
        ByteCase{"DigitLast", QByteArray("\xB1\xE8" "1"), {"start.wav", "B1E008.wav", "004.WAV"}},
        ByteCase{"DigitFirst", QByteArray("1\xB1\xE8"),
                 {"start.wav", "Blank.wav", "B1E008.wav", "004.WAV"}},
        // Any double-byte character with a lead byte above A0 makes a file name,
        // a hanja ("家", CA A1) too.
        ByteCase{"Hanja", QByteArray("\xCA\xA1"), {"start.wav", "CAA001.wav", "004.WAV"}}),
    [](const testing::TestParamInfo<ByteCase>& info) { return std::string(info.param.Label); });

// ---------------------------------------------------------------- volume

struct VolumeCase {
  int Percent;
  int HundredthsOfDb;
};

class VoiceAlertVolume : public testing::TestWithParam<VolumeCase> {};

TEST_P(VoiceAlertVolume, FollowsTheLogarithmicCurve) {
  const VolumeCase& c = GetParam();
  EXPECT_EQ(TfrmVoiceAlert::VolumeToAttenuation(c.Percent), c.HundredthsOfDb);
  EXPECT_NEAR(TfrmVoiceAlert::AttenuationToFactor(c.HundredthsOfDb),
              std::pow(10.0, c.HundredthsOfDb / 100.0 / 20.0), 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Curve, VoiceAlertVolume,
                         testing::Values(VolumeCase{100, 0}, VolumeCase{10, -1000},
                                         VolumeCase{0, -10000}, VolumeCase{1, -2000},
                                         VolumeCase{50, -302}, VolumeCase{99, -5},
                                         VolumeCase{101, 0}, VolumeCase{-5, -10000}));

TEST(VoiceAlertVolumeFactor, DecibelsToAmplitude) {
  EXPECT_DOUBLE_EQ(TfrmVoiceAlert::AttenuationToFactor(0), 1.0);
  EXPECT_NEAR(TfrmVoiceAlert::AttenuationToFactor(-2000), 0.1, 1e-12);  // -20 dB
  EXPECT_NEAR(TfrmVoiceAlert::AttenuationToFactor(-10000), 1e-5, 1e-17);
}

// ---------------------------------------------------------------- playback

namespace {

// One observed step of the voice window, in order.
struct TStep {
  QString What;  // "start", "play", "end"
  QString Text;  // patient name, or the file name played
  bool operator==(const TStep&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TStep& step) {
  return os << step.What.toStdString() << ":" << step.Text.toStdString();
}

// What a call popup looked like when its call started.
struct TPopupSeen {
  QString Patient;
  QString Room;
  bool Visible;
  QRect Geometry;
  int OpenCount;
};

}  // namespace

class VoiceAlertPlayback : public testing::Test {
 protected:
  // "CALL PATIENT VOLUME" 10 %: -1000 hundredths of a dB, an amplitude of 10^-0.5.
  static constexpr int kCallVolume = 10;
  const double kCallFactor = std::pow(10.0, -0.5);

  void SetUp() override {
    qputenv("ZN_AUDIO_SINK", "fakesink sync=true");
    ASSERT_TRUE(dir_.isValid());
    wave_ = dir_.path() + QStringLiteral("/Wave/");
    ASSERT_TRUE(QDir().mkpath(wave_));
    ASSERT_TRUE(QDir().mkpath(dir_.path() + QStringLiteral("/skin")));
    // "004.WAV" is looked up case-insensitively: the file on disk is lower case.
    for (const QString& name : kHongSyllables + QStringList{"start.wav", "Blank.wav", "B4D004.wav",
                                                            "004.wav", "023.WAV"})
      WriteTone(wave_ + name);
    callSound_ = dir_.path() + QStringLiteral("/skin/call.wav");
    WriteTone(callSound_);
    TfrmVoiceAlert::SetWaveFolder(wave_);

    owner_ = std::make_unique<QWidget>();
    ASSERT_EQ(TfrmVoiceAlert::Instance(), nullptr) << "left over from an earlier test";
    voice_ = &TfrmVoiceAlert::VoiceAlert(owner_.get(), kCallVolume);
    popupsBefore_ = static_cast<int>(TFrmShowAlert::OpenPopups().size());

    voice_->OnCallStarted = [this](const TAlertInfo& call) {
      steps_.push_back({QStringLiteral("start"), call.PatientName});
      const int open = static_cast<int>(TFrmShowAlert::OpenPopups().size()) - popupsBefore_;
      if (open <= 0) return;  // no popup for this call
      TFrmShowAlert* popup = TFrmShowAlert::OpenPopups().last();
      popups_.push_back({popup->PatientName(), popup->RoomName(), popup->isVisible(), popup->geometry(), open});
    };
    voice_->OnFilePlaying = [this](const QString& file) {
      steps_.push_back({QStringLiteral("play"), file.mid(file.lastIndexOf('/') + 1)});
      volumes_.push_back(voice_->GraphVolume());
      if (media_) mediaDuringFiles_.push_back(media_->MediaVolume());
    };
    voice_->OnCallEnded = [this](const TAlertInfo& call) {
      steps_.push_back({QStringLiteral("end"), call.PatientName});
    };
  }

  void TearDown() override {
    // The voice window and the popups belong to the owner.
    owner_.reset();
    EXPECT_EQ(TfrmVoiceAlert::Instance(), nullptr);
    TfrmVoiceAlert::SetWaveFolder(QString());
  }

  void Announce(const QString& name, bool speak = true, int seconds = 30, int phrase = 0,
                const QString& sound = QString(), IMediaVolume* media = nullptr, int bk = 100) {
    TfrmVoiceAlert::AnnounceCall(name, QStringLiteral("진료실"), sound.isEmpty() ? callSound_ : sound,
                                 speak, seconds, 546, 114, phrase, owner_.get(), media, 77, bk);
  }

  bool WaitIdle() {
    return WaitUntil([this] { return voice_->QueueCount() == 0 && !voice_->Busy(); }, 30000);
  }

  int Plays() const {
    return static_cast<int>(std::count_if(steps_.begin(), steps_.end(),
                                          [](const TStep& s) { return s.What == "play"; }));
  }

  static std::vector<TStep> HongCall(const QString& patient, const QStringList& files) {
    std::vector<TStep> steps{{"start", patient}};
    for (const QString& f : files) steps.push_back({"play", f});
    steps.push_back({"end", patient});
    return steps;
  }

  QTemporaryDir dir_;
  QString wave_, callSound_;
  std::unique_ptr<QWidget> owner_;
  TfrmVoiceAlert* voice_ = nullptr;
  int popupsBefore_ = 0;
  TFakeMedia* media_ = nullptr;
  std::vector<TStep> steps_;
  std::vector<TPopupSeen> popups_;
  std::vector<double> volumes_;
  std::vector<int> mediaDuringFiles_;
};

const QStringList kHongRoom0 = QStringList{"start.wav"} + kHongSyllables + QStringList{"004.WAV"};

TEST_F(VoiceAlertPlayback, CallsArePlayedOneAfterTheOther) {
  Announce(kHong);
  // The first call starts at once, with its popup.
  ASSERT_EQ(steps_.size(), 2u);
  EXPECT_EQ(steps_[1], (TStep{"play", "start.wav"}));
  EXPECT_TRUE(voice_->Busy());
  EXPECT_TRUE(voice_->TimerEnabled());

  // About half a second in (the third of five 0.2 s files) a second call
  // arrives: it waits for the first.
  ASSERT_TRUE(WaitUntil([this] { return Plays() >= 3; }));
  Announce(QStringLiteral("동길홍"), true, 30, 18);
  EXPECT_EQ(voice_->QueueCount(), 2);
  EXPECT_EQ(popups_.size(), 1u);

  ASSERT_TRUE(WaitIdle());
  std::vector<TStep> expected = HongCall(kHong, kHongRoom0);
  const std::vector<TStep> second =
      HongCall(QStringLiteral("동길홍"),
               {"start.wav", "B5B00F.wav", "B1E006.wav", "C8A00B.wav", "B4D004.wav", "023.WAV"});
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(steps_, expected);

  // The second popup opened when its turn came, beside the first one that is
  // still open.
  ASSERT_EQ(popups_.size(), 2u);
  EXPECT_EQ(popups_[0].Patient, kHong);
  EXPECT_EQ(popups_[0].Room, QStringLiteral("진료실"));
  EXPECT_TRUE(popups_[0].Visible);
  EXPECT_EQ(popups_[0].Geometry.size(), QSize(546, 114));
  EXPECT_EQ(popups_[0].OpenCount, 1);
  EXPECT_EQ(popups_[1].Patient, QStringLiteral("동길홍"));
  EXPECT_TRUE(popups_[1].Visible);
  EXPECT_EQ(popups_[1].OpenCount, 2);
  EXPECT_EQ(popups_[1].Geometry.left(), popups_[0].Geometry.left());
  EXPECT_NE(popups_[1].Geometry.top(), popups_[0].Geometry.top());

  // Every file was played at "CALL PATIENT VOLUME" (read when the window was
  // created; later callers' values do not change it).
  EXPECT_EQ(voice_->CallVolume(), kCallVolume);
  for (double v : volumes_) EXPECT_NEAR(v, kCallFactor, 1e-6);  // the volume element keeps single precision

  // With the queue empty the timer stops.
  EXPECT_TRUE(WaitUntil([this] { return !voice_->TimerEnabled(); }));
}

TEST_F(VoiceAlertPlayback, TellTimeZeroOrNegativeIsHeardWithoutPopup) {
  // No popup is made (none left behind per call), and a negative time from
  // the database is no popup that stays for ever.
  for (int seconds : {0, -5}) {
    SCOPED_TRACE(seconds);
    steps_.clear();
    Announce(kHong, true, seconds);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(steps_, HongCall(kHong, kHongRoom0));
    EXPECT_TRUE(popups_.empty());
    EXPECT_EQ(TFrmShowAlert::OpenPopups().size(), popupsBefore_);
  }
}

TEST_F(VoiceAlertPlayback, TellSoundOffPlaysTheCallSoundOnly) {
  Announce(kHong, false, 30, 18);
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(steps_, HongCall(kHong, {"call.wav"}));
  ASSERT_EQ(volumes_.size(), 1u);
  EXPECT_NEAR(volumes_[0], kCallFactor, 1e-6);
  ASSERT_EQ(popups_.size(), 1u);
  EXPECT_TRUE(popups_[0].Visible);
}

struct MediaCase {
  const char* Label;
  bool HasArea;
  int Volume;
  int BkPercent;
  int During;
  std::vector<int> Given;
};

class VoiceAlertMedia : public VoiceAlertPlayback, public testing::WithParamInterface<MediaCase> {};

TEST_P(VoiceAlertMedia, LowersTheMediaDuringTheCall) {
  const MediaCase& c = GetParam();
  TFakeMedia media(c.HasArea, c.Volume);
  media_ = &media;
  Announce(kHong, false, 30, 0, QString(), &media, c.BkPercent);
  ASSERT_TRUE(WaitIdle());
  media_ = nullptr;
  EXPECT_EQ(steps_, HongCall(kHong, {"call.wav"}));
  EXPECT_EQ(mediaDuringFiles_, std::vector<int>{c.During});
  EXPECT_EQ(media.MediaVolume(), c.Volume);
  EXPECT_EQ(media.Given, c.Given);
}

INSTANTIATE_TEST_SUITE_P(
    Volumes, VoiceAlertMedia,
    testing::Values(MediaCase{"Half", true, 20, 50, 10, {10, 20}},
                    // Halves go to the even neighbour.
                    MediaCase{"HalfDown", true, 25, 50, 12, {12, 25}},
                    MediaCase{"HalfUp", true, 15, 50, 8, {8, 15}},
                    MediaCase{"Tenth", true, 30, 10, 3, {3, 30}},
                    MediaCase{"Full", true, 30, 100, 30, {30, 30}},
                    MediaCase{"Silent", true, 30, 0, 0, {0, 30}},
                    // Without a media area nothing is lowered or restored.
                    MediaCase{"NoMediaArea", false, 20, 50, 20, {}}),
    [](const testing::TestParamInfo<MediaCase>& info) { return std::string(info.param.Label); });

// A file that is missing or cannot be played ends at once: the call goes on
// with its next file and the queue with its next call.
struct BrokenFileCase {
  const char* Label;
  bool Corrupt;  // false: the file is missing
};

class VoiceAlertBrokenFile : public VoiceAlertPlayback,
                             public testing::WithParamInterface<BrokenFileCase> {};

TEST_P(VoiceAlertBrokenFile, DoesNotStallTheQueue) {
  const BrokenFileCase& c = GetParam();
  ASSERT_TRUE(QFile::remove(wave_ + "B1E006.wav"));
  if (c.Corrupt) {
    QFile bad(wave_ + "B1E006.wav");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(4000, '\x5a'));
  }
  Announce(kHong);
  Announce(QStringLiteral("동"), false);
  ASSERT_TRUE(WaitIdle());

  QStringList first = kHongRoom0;
  // A corrupt file starts and then reports its error; a missing one never starts.
  if (!c.Corrupt) first.removeAll("B1E006.wav");
  std::vector<TStep> expected = HongCall(kHong, first);
  const std::vector<TStep> second = HongCall(QStringLiteral("동"), {"call.wav"});
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(steps_, expected);
}

INSTANTIATE_TEST_SUITE_P(Files, VoiceAlertBrokenFile,
                         testing::Values(BrokenFileCase{"Missing", false}, BrokenFileCase{"Corrupt", true}),
                         [](const testing::TestParamInfo<BrokenFileCase>& info) {
                           return std::string(info.param.Label);
                         });

// A call that has nothing to play still shows its popup, ends at once and
// lets the next call start.
struct SilentCallCase {
  const char* Label;
  QString Name;
  bool Speak;
  QString SoundFile;  // relative to the test folder; empty: the call sound
  bool EmptyWaveFolder;
};

class VoiceAlertSilentCall : public VoiceAlertPlayback,
                             public testing::WithParamInterface<SilentCallCase> {};

TEST_P(VoiceAlertSilentCall, ShowsItsPopupAndLetsTheQueueGoOn) {
  const SilentCallCase& c = GetParam();
  Announce(kHong);
  // Queued behind the playing call.
  const QString sound = c.SoundFile.isEmpty() ? QString() : dir_.path() + "/" + c.SoundFile;
  if (c.EmptyWaveFolder) {
    // Read when the call starts: switch once the first call has ended.
    voice_->OnCallEnded = [this](const TAlertInfo& call) {
      steps_.push_back({QStringLiteral("end"), call.PatientName});
      TfrmVoiceAlert::SetWaveFolder(dir_.path() + "/empty/");
    };
  }
  Announce(c.Name, c.Speak, 30, 0, sound);
  Announce(QStringLiteral("이순신"), false);
  ASSERT_TRUE(WaitIdle());

  std::vector<TStep> expected = HongCall(kHong, kHongRoom0);
  expected.push_back({"start", c.Name});
  expected.push_back({"end", c.Name});
  const std::vector<TStep> third = HongCall(QStringLiteral("이순신"), {"call.wav"});
  expected.insert(expected.end(), third.begin(), third.end());
  EXPECT_EQ(steps_, expected);

  ASSERT_EQ(popups_.size(), 3u);
  EXPECT_EQ(popups_[1].Patient, c.Name);
  EXPECT_TRUE(popups_[1].Visible);
  EXPECT_TRUE(popups_[2].Visible);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, VoiceAlertSilentCall,
    testing::Values(SilentCallCase{"MissingCallSound", QStringLiteral("동"), false, "skin/none.wav", false},
                    SilentCallCase{"AllVoiceFilesMissing", kHong, true, QString(), true},
                    SilentCallCase{"EmptyName", QString(), true, QString(), false},
                    SilentCallCase{"SingleLetter", QStringLiteral("K"), true, QString(), false}),
    [](const testing::TestParamInfo<SilentCallCase>& info) { return std::string(info.param.Label); });

TEST_F(VoiceAlertPlayback, OneVoiceWindowPerOwner) {
  EXPECT_EQ(&TfrmVoiceAlert::VoiceAlert(owner_.get(), 99), voice_);
  EXPECT_EQ(voice_->parent(), owner_.get());
  Announce(QStringLiteral("K"));  // nothing to speak: ends at once
  EXPECT_EQ(TfrmVoiceAlert::Instance(), voice_);
  EXPECT_EQ(voice_->CallVolume(), kCallVolume);
  EXPECT_EQ(voice_->QueueCount(), 0);
  EXPECT_FALSE(voice_->Busy());
}

namespace {

// The warnings written while one test runs.
QStringList& KeptWarnings() {
  static QStringList warnings;
  return warnings;
}

void KeepWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
  // The offscreen platform's notes on what it cannot do are not the program's.
  if (message.startsWith(QLatin1String("This plugin does not support"))) return;
  if (type == QtWarningMsg || type == QtCriticalMsg) KeptWarnings().append(message);
}

}  // namespace

// A PC without a sound card, a sound server not up yet, a wrong sink: the
// calls play in full on a null sink that keeps time, the missing output is
// written once (not once per call or file), and the real sink is tried again
// after the retry interval.
TEST_F(VoiceAlertPlayback, WithoutAnAudioOutputCallsPlaySilentlyAndItIsSaidOnce) {
  const QString missingFolder = dir_.path() + QStringLiteral("/not-yet");
  const QString soundFile = missingFolder + QStringLiteral("/sound.raw");
  struct Case {
    const char* Name;
    QString Sink;
  } cases[] = {
      {"alsa device that is not there", QStringLiteral("alsasink device=hw:97")},
      {"element that does not exist", QStringLiteral("nosuchaudiosink")},
      // Opens once its folder exists: stands for a USB speaker plugged in later.
      {"sink that opens later", QStringLiteral("filesink sync=true location=") + soundFile},
  };
  KeptWarnings().clear();
  struct Restore {
    QtMessageHandler Previous = qInstallMessageHandler(KeepWarning);
    ~Restore() {
      qInstallMessageHandler(Previous);
      GstSupport::SetAudioRetryInterval(-1);
    }
  } restore;
  const auto announceThree = [this] {
    for (int i = 0; i < 3; ++i) Announce(kHong);
    return WaitIdle();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    KeptWarnings().clear();
    steps_.clear();
    qputenv("ZN_AUDIO_SINK", c.Sink.toUtf8());
    ASSERT_TRUE(announceThree());
    // Every file of every call was played (none skipped as unplayable).
    std::vector<TStep> expected;
    for (int i = 0; i < 3; ++i) {
      const std::vector<TStep> call = HongCall(kHong, kHongRoom0);
      expected.insert(expected.end(), call.begin(), call.end());
    }
    EXPECT_EQ(steps_, expected);
    EXPECT_TRUE(GstSupport::AudioSinkMissing());
    ASSERT_EQ(KeptWarnings().size(), 1) << KeptWarnings().join('\n').toStdString();
    EXPECT_TRUE(KeptWarnings().first().startsWith("audio: no audio output")) << KeptWarnings().first().toStdString();
    EXPECT_TRUE(KeptWarnings().first().contains(c.Sink.section(' ', 0, 0))) << KeptWarnings().first().toStdString();
  }

  // The output appears; within the retry interval the null sink still stands in.
  ASSERT_TRUE(QDir().mkpath(missingFolder));
  KeptWarnings().clear();
  Announce(kHong);
  ASSERT_TRUE(WaitIdle());
  EXPECT_FALSE(QFile::exists(soundFile));
  EXPECT_TRUE(KeptWarnings().isEmpty()) << KeptWarnings().join('\n').toStdString();

  // At the next try the real sink opens again, which is said once.
  GstSupport::SetAudioRetryInterval(0);
  Announce(kHong);
  ASSERT_TRUE(WaitIdle());
  EXPECT_FALSE(GstSupport::AudioSinkMissing());
  EXPECT_GT(QFileInfo(soundFile).size(), 0);
  ASSERT_EQ(KeptWarnings().size(), 1) << KeptWarnings().join('\n').toStdString();
  EXPECT_TRUE(KeptWarnings().first().contains("works again")) << KeptWarnings().first().toStdString();
}

// The in-turn player shared by the voice call and the configuration tool's
// sound tests: files in order, names resolved case-insensitively, missing
// ones skipped, the end told once; a new round drops the old one silently.
TEST(SoundQueue, PlaysFilesInTurnAndTellsTheEndOnce) {
  qputenv("ZN_AUDIO_SINK", "fakesink sync=true");
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString folder = dir.path() + QStringLiteral("/");
  for (const char* name : {"a.wav", "b.wav", "c.wav"}) WriteTone(folder + QLatin1String(name));
  WriteTone(folder + QStringLiteral("long.wav"), 5);

  TSoundQueue queue("SoundQueueTest");
  QStringList played;
  std::vector<double> volumes;
  int finished = 0;
  queue.OnFilePlaying = [&](const QString& file) {
    played << file.mid(folder.size());
    volumes.push_back(queue.Volume());
  };
  queue.OnFinished = [&] { ++finished; };

  struct TCase {
    QStringList Files;
    QStringList Played;
  };
  const std::vector<TCase> cases = {
      {{"a.wav", "missing.wav", "B.WAV", "c.wav"}, {"a.wav", "B.WAV", "c.wav"}},
      {{"c.wav", "a.wav"}, {"c.wav", "a.wav"}},
  };
  for (const TCase& c : cases) {
    played.clear();
    volumes.clear();
    finished = 0;
    QStringList files;
    for (const QString& f : c.Files) files << folder + f;
    queue.Play(files, 0.25);
    ASSERT_TRUE(WaitUntil([&] { return finished > 0; }, 30000));
    EXPECT_EQ(played, c.Played);
    EXPECT_EQ(volumes, std::vector<double>(c.Played.size(), 0.25));
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(queue.Pending().isEmpty());
    EXPECT_EQ(queue.Volume(), -1);
  }

  // Nothing playable: the end is told before Play returns.
  finished = 0;
  queue.Play({folder + QStringLiteral("missing.wav"), QString()}, 1.0);
  EXPECT_EQ(finished, 1);

  // A round dropped while it plays tells no end, and its pipeline's notices
  // do not move the next round on.
  finished = 0;
  played.clear();
  queue.Play({folder + QStringLiteral("long.wav"), folder + QStringLiteral("b.wav")}, 1.0);
  ASSERT_EQ(played, QStringList{"long.wav"});
  EXPECT_EQ(queue.Pending(), QStringList{folder + QStringLiteral("b.wav")});
  queue.Stop();
  EXPECT_TRUE(queue.Pending().isEmpty());
  EXPECT_EQ(queue.Volume(), -1);
  queue.Play({folder + QStringLiteral("a.wav"), folder + QStringLiteral("c.wav")}, 1.0);
  ASSERT_TRUE(WaitUntil([&] { return finished > 0; }, 30000));
  EXPECT_EQ(played, (QStringList{"long.wav", "a.wav", "c.wav"}));
  EXPECT_EQ(finished, 1);
}
