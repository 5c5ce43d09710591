// The receiver path end to end: the bridge loading the receiver library
// (only from the program's folder), its wrappers with a library or export
// missing, the library's test mode drawing a channel's colour into a real X
// window, name-similarity matching, and the receiver window started from the
// settings as the TV player starts it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <functional>

#include "MediaFrameworkTest.h"
#include "clinicdb/ZnData.h"
#include "devices/ZnConfig.h"
#include "media/ZnHDTVManager.h"
#include "media/ZnMediaFrameWorkMapper.h"
#include "media/frmNewHDTV.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"

namespace {

const QString kMissingText = QStringLiteral("Norvel.Framework.Media.dll이 존재하지 않습니다.");
const QString kDigital = QStringLiteral("Test Digital Receiver");
const QString kCapture = QStringLiteral("Test Video Capture");
const QString kTuner = QStringLiteral("Test Video Capture 튜너");

// The test stations' colours (the library's table) and the test inputs'.
constexpr QRgb kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00, kMagenta = 0xFF00FF,
               kBrown = 0x804000, kGrey = 0x808080, kBlack = 0x000000;

#define REQUIRE_RECEIVER_DISPLAY() \
  if (!ReceiverDisplayAvailable()) GTEST_SKIP() << "no Xvfb: install it (scripts/setup)"

// Processes events until done() holds, for at most 15 s; done()'s answer.
bool WaitFor(const std::function<bool()>& done) {
  // Checks done() before any waiting, so a condition that already holds returns true at once
  // without processing events. The 15 s limit is tested only after a failed check, and each round
  // spends up to 20 ms on events and then sleeps 20 ms, so one round takes about 40 ms plus the
  // cost of done().
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > 15000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(20);
  }
  return true;
}

// Grabs the screen area of the window's native id, not what Qt painted into the widget, so pixels
// that the receiver library drew into the X window are seen too. Calling winId() also gives the
// widget a native window if it has none yet.
QImage Grab(QWidget& window) {
  return QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage();
}

// Each channel must lie strictly within 40 of the expected one. For example (150, 90, 20) counts
// as kBrown (128, 64, 0), with differences of 22, 26 and 20.
bool Near(QColor c, QRgb expected) {
  return std::abs(c.red() - qRed(expected)) < 40 && std::abs(c.green() - qGreen(expected)) < 40 &&
         std::abs(c.blue() - qBlue(expected)) < 40;
}

// The window's pixels near its centre and near each corner are the colour.
bool Shows(QWidget& window, QRgb colour) {
  // A null grab, for example of a window not yet mapped, counts as not showing the colour, so
  // WaitFor keeps polling.
  const QImage image = Grab(window);
  if (image.isNull()) return false;
  const int w = image.width(), h = image.height();
  // The corner points sit 4 px in from each edge: w - 5 is four pixels left of the last column, w
  // - 1. This keeps a thin border or a rounding edge from failing the check.
  for (const QPoint p : {QPoint(w / 2, h / 2), QPoint(4, 4), QPoint(w - 5, 4), QPoint(4, h - 5), QPoint(w - 5, h - 5)})
    if (!Near(image.pixelColor(p), colour)) {
      // Only the first point that misses is saved, and each failing grab overwrites the same file.
      if (qEnvironmentVariableIsSet("ZN_DEBUG_GRAB")) image.save("/tmp/hdtv_grab.png");
      return false;
    }
  return true;
}

// Snow: many different grey values along a line.
bool ShowsSnow(QWidget& window) {
  // A null grab has width 0, so nothing is sampled and the result is false.
  const QImage image = Grab(window);
  QSet<QRgb> seen;
  // Every third pixel of the middle row is sampled: on a 320-px window that is 107 samples. A
  // solid picture gives one value, so more than 10 distinct values can only come from noise.
  for (int x = 0; x < image.width(); x += 3) seen.insert(image.pixel(x, image.height() / 2));
  return seen.size() > 10;
}

// Every wrapper once, with what it returned.
std::vector<std::pair<const char*, int>> CallEveryWrapper(TZnMediaFrameWorkMapper& mapper) {
  // The braced list is evaluated left to right, so the wrappers run in exactly this order. info
  // and name are only scratch outputs for DeviceInfo.
  QString info, name;
  return {{"Initialize", mapper.Initialize(1)},
          {"Uninitialize", mapper.Uninitialize()},
          {"DeviceCount", mapper.DeviceCount(0)},
          {"DeviceInfo", mapper.DeviceInfo(0, 0, info, name)},
          {"SetSource", mapper.SetSource(0, kDigital)},
          {"Start", mapper.Start()},
          {"Stop", mapper.Stop()},
          {"GetVolume", mapper.GetVolume()},
          {"SetVolume", mapper.SetVolume(10)},
          {"ChangeChannel", mapper.ChangeChannel(5)},
          {"CurrentChannel", mapper.CurrentChannel()},
          {"ScanChannels", mapper.ScanChannels(0)},
          {"ChannelCount", mapper.ChannelCount()},
          {"ChannelInfo", mapper.ChannelInfo(0)},
          {"ResizeToWindow", mapper.ResizeToWindow(1)}};
}

class MediaFrameworkTest : public testing::Test {
 protected:
  void SetUp() override {
    // Test mode is switched on again before every test, because some tests unset it partway
    // through and the next test must not inherit that.
    qputenv("ZN_RECEIVER_TEST", "1");
    // Each test then sees only the message boxes it caused itself.
    ClearShownMessages();
  }
};

TEST_F(MediaFrameworkTest, NameSimilarityIsRatcliffObershelp) {
  // The expected percent is 2 × matched characters × 100 / (length A + length B), with matches
  // found as the longest common block and then recursively on each side of it. "AB" against "BA"
  // matches one character and nothing on either side, so the result is 2 × 1 × 100 / 4 = 50.
  struct Case {
    const char* A;
    const char* B;
    bool CaseSensitive;
    double Percent;
  } cases[] = {
      {"ABC", "abc", false, 100},
      {"ABC", "abc", true, 0},
      {"ABCD", "ABXD", false, 75},            // 2 * 3 * 100 / 8
      {"WIKIMEDIA", "WIKIMANIA", false, 1400.0 / 18},  // WIKIM + IA
      {"", "", false, 100},
      {"ABC", "", false, 0},
      {"AB", "BA", false, 50},
      {"Test Video Capture", "test video capture", false, 100},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(TZnMediaFrameWorkMapper::NameSimilarity(QString::fromUtf8(c.A), QString::fromUtf8(c.B), c.CaseSensitive),
                c.Percent, 1e-9)
        << c.A << " / " << c.B;
  }
}

TEST_F(MediaFrameworkTest, BestDeviceMatchAmongAnalogCableDevices) {
  TZnMediaFrameWorkMapper mapper;
  ASSERT_TRUE(mapper.Loaded());
  // In test mode the analog-cable kind, 6, lists exactly two devices, the FM radio first and the
  // tuner second.
  ASSERT_EQ(mapper.DeviceCount(6), 2);
  struct Case {
    QString Name;
    QString Expected;
  } cases[] = {
      {kCapture, kTuner},  // the Korean name crosses the library in CP949
      {QStringLiteral("fm radio card"), QStringLiteral("Test FM Radio")},
      {QStringLiteral("zzz"), QStringLiteral("Test FM Radio")},  // nothing in common: index 0
  };
  // "zzz" scores 0 against both devices, so no device beats the first and the answer is the device
  // at index 0.
  for (const Case& c : cases) EXPECT_EQ(mapper.FindBestDeviceMatch(c.Name), c.Expected) << c.Name.toStdString();

  // Without analog-cable devices the answer is index 0's name: empty.
  qunsetenv("ZN_RECEIVER_TEST");
  // With test mode off the count reflects the real machine, so the rest is only meaningful where
  // no analog tuner exists.
  if (mapper.DeviceCount(6) != 0) GTEST_SKIP() << "this machine has an analog TV tuner";
  EXPECT_EQ(mapper.FindBestDeviceMatch(kCapture), QString());
}

TEST_F(MediaFrameworkTest, LoadsOnlyByAbsolutePathFromTheProgramFolder) {
  // A working library planted in the current directory.
  QTemporaryDir planted, empty;
  // A working copy of the library is placed in a temporary folder, and that folder becomes the
  // current directory. Any lookup relative to the current directory would then find it.
  ASSERT_TRUE(QFile::copy(Folders::Executable() + "/" + TZnMediaFrameWorkMapper::LibraryFileName(),
                          planted.filePath(TZnMediaFrameWorkMapper::LibraryFileName())));
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(planted.path()));

  // The empty folder, ".", and an empty string: the last two would resolve to the planted copy if
  // the mapper accepted relative or default paths.
  for (const QString& folder : {empty.path(), QStringLiteral("."), QString()}) {
    ClearShownMessages();
    TZnMediaFrameWorkMapper mapper(folder);
    EXPECT_FALSE(mapper.Loaded()) << folder.toStdString();
    // Exactly one message per failed load, and no other box.
    EXPECT_EQ(ShownMessages(), QStringList{kMissingText}) << folder.toStdString();
    // With no library every wrapper must answer -1 rather than crash.
    for (const auto& [wrapper, result] : CallEveryWrapper(mapper)) EXPECT_EQ(result, -1) << wrapper;
    EXPECT_EQ(mapper.FindBestDeviceMatch(kCapture), QString());
  }
  // The planted file itself is a loadable library: only where it was looked
  // for kept it out.
  TZnMediaFrameWorkMapper absolute(planted.path());
  EXPECT_TRUE(absolute.Loaded());
  EXPECT_GE(absolute.DeviceCount(0), 1);
  QDir::setCurrent(before);
}

TEST_F(MediaFrameworkTest, MissingExportAnswersMinusOneAndTheOthersStillWork) {
  QTemporaryDir folder;
  // ZN_PARTIAL_RECEIVER is a path fixed at build time. The library copied from it is given the
  // normal library file name so that the mapper takes it up.
  ASSERT_TRUE(QFile::copy(QStringLiteral(ZN_PARTIAL_RECEIVER), folder.filePath(TZnMediaFrameWorkMapper::LibraryFileName())));
  TZnMediaFrameWorkMapper mapper(folder.path());
  ASSERT_TRUE(mapper.Loaded());
  // A missing export shows no message; only a missing library does.
  EXPECT_TRUE(ShownMessages().isEmpty());
  // GetVolume answers -1 here while SetVolume, ChangeChannel and CurrentChannel work, so each
  // wrapper is resolved and checked on its own.
  EXPECT_EQ(mapper.GetVolume(), -1);
  EXPECT_EQ(mapper.SetVolume(40), 0);
  EXPECT_EQ(mapper.ChangeChannel(12), 0);
  EXPECT_EQ(mapper.CurrentChannel(), 12);
  // After unloading every wrapper answers -1.
  mapper.Unload();
  for (const auto& [wrapper, result] : CallEveryWrapper(mapper)) EXPECT_EQ(result, -1) << wrapper;
}

TEST_F(MediaFrameworkTest, VolumeDevicesAndChannelListRoundTrip) {
  TZnMediaFrameWorkMapper mapper;
  ASSERT_TRUE(mapper.Loaded());
  struct Case {
    int Set, Read;
  } volumes[] = {{0, 0}, {33, 33}, {92, 92}, {99, 99}, {100, 100}, {150, 100}, {-5, 0}};
  for (const Case& c : volumes) {
    EXPECT_EQ(mapper.SetVolume(c.Set), 0);
    EXPECT_EQ(mapper.GetVolume(), c.Read) << c.Set;
  }

  QString info, name;
  EXPECT_EQ(mapper.DeviceCount(0), 1);
  EXPECT_EQ(mapper.DeviceInfo(6, 1, info, name), 0);
  EXPECT_EQ(name, kTuner);
  EXPECT_EQ(info, QStringLiteral("test:tuner"));
  // Device index 7 is past the two analog-cable devices, yet the call answers 0 and clears the
  // name.
  EXPECT_EQ(mapper.DeviceInfo(6, 7, info, name), 0);
  EXPECT_EQ(name, QString());
  EXPECT_EQ(mapper.SetSource(0, QStringLiteral("no such receiver")), 0);  // test mode takes any name
  qunsetenv("ZN_RECEIVER_TEST");
  // The same unknown name is refused with -2 once test mode is off.
  EXPECT_EQ(mapper.SetSource(0, QStringLiteral("no such receiver")), -2);
  EXPECT_EQ(mapper.SetSource(6, kTuner), 0);  // a "Test..." name plays test pictures anyway

  // The test stations with a signal, each with its Korean name.
  EXPECT_EQ(mapper.ScanChannels(6), 10);
  ASSERT_EQ(mapper.ChannelCount(), 10);
  QString station;
  EXPECT_EQ(mapper.ChannelInfo(0, &station), 5);
  EXPECT_EQ(station, QStringLiteral("시험방송 5 (91%)"));
  EXPECT_EQ(mapper.ChannelInfo(4, &station), 11);
  EXPECT_EQ(station, QStringLiteral("시험방송 11 (93%)"));
  // Index 10 is one past the last of the ten stations.
  EXPECT_EQ(mapper.ChannelInfo(10), -1);
  // Channels outside the plan are refused and the channel stays.
  EXPECT_EQ(mapper.ChangeChannel(9), 0);
  // The -2 refusal leaves channel 9, set just before, as the current channel.
  EXPECT_EQ(mapper.ChangeChannel(200), -2);
  EXPECT_EQ(mapper.CurrentChannel(), 9);
}

TEST_F(MediaFrameworkTest, ChannelChangeShowsTheChannelsPicture) {
  REQUIRE_RECEIVER_DISPLAY();
  QWidget window;
  // A native window gives the widget its own X window id, which the library is handed to draw
  // into.
  window.setAttribute(Qt::WA_NativeWindow);
  window.resize(320, 180);
  window.show();
  ASSERT_TRUE(WaitFor([&] { return window.isVisible(); }));
  TZnMediaFrameWorkMapper mapper;
  ASSERT_TRUE(mapper.Loaded());
  // Initialize records the window it was handed in LastWindow.
  ASSERT_EQ(mapper.Initialize(window.winId()), 0);
  EXPECT_EQ(mapper.LastWindow, window.winId());
  // The order is source, channel, start; the first picture is channel 5 in red.
  ASSERT_EQ(mapper.SetSource(0, kDigital), 0);
  ASSERT_EQ(mapper.ChangeChannel(5), 0);
  ASSERT_EQ(mapper.Start(), 0);
  EXPECT_TRUE(WaitFor([&] { return Shows(window, kRed); })) << "channel 5";

  struct Case {
    int Channel;
    QRgb Colour;
  } cases[] = {{6, kGreen}, {11, kMagenta}, {7, kBlue}};
  for (const Case& c : cases) {
    ASSERT_EQ(mapper.ChangeChannel(c.Channel), 0);
    EXPECT_EQ(mapper.CurrentChannel(), c.Channel);
    EXPECT_TRUE(WaitFor([&] { return Shows(window, c.Colour); })) << "channel " << c.Channel;
  }
  // A channel without a station is snow.
  ASSERT_EQ(mapper.ChangeChannel(8), 0);
  // Channel 8 has no station in the table, so only noise is drawn.
  EXPECT_TRUE(WaitFor([&] { return ShowsSnow(window); }));

  // The picture follows the window's size, keeping its 16:9 shape: a
  // taller window gets black bands above and below.
  ASSERT_EQ(mapper.ChangeChannel(9), 0);
  window.resize(640, 360);
  // The test waits until the X server has applied the new size before asking the library to
  // resize, otherwise the library could measure the old window.
  ASSERT_TRUE(WaitFor([&] { return Grab(window).width() == 640; }));
  EXPECT_EQ(mapper.ResizeToWindow(window.winId()), 0);
  EXPECT_TRUE(WaitFor([&] { return Shows(window, kYellow); })) << "resized";
  window.resize(560, 400);
  ASSERT_TRUE(WaitFor([&] { return Grab(window).width() == 560; }));
  EXPECT_EQ(mapper.ResizeToWindow(window.winId()), 0);
  // At width 560 a 16:9 picture is 315 px high, leaving (400 − 315) / 2 = 42.5 px bands. So y = 10
  // and y = 390 fall in black, and y = 200 falls in the picture across its full width.
  EXPECT_TRUE(WaitFor([&] {
    const QImage image = Grab(window);
    return Near(image.pixelColor(280, 200), kYellow) && Near(image.pixelColor(4, 200), kYellow) &&
           Near(image.pixelColor(555, 200), kYellow) && Near(image.pixelColor(280, 10), kBlack) &&
           Near(image.pixelColor(280, 390), kBlack);
  })) << "letterboxed";

  // An input of the capture side: its own colour, restarted on the new source.
  window.resize(320, 180);
  ASSERT_TRUE(WaitFor([&] { return Grab(window).width() == 320; }));
  // The source is changed between Stop and Start, so the capture input is opened afresh.
  ASSERT_EQ(mapper.Stop(), 0);
  ASSERT_EQ(mapper.SetSource(2, kCapture), 0);
  ASSERT_EQ(mapper.Start(), 0);
  EXPECT_TRUE(WaitFor([&] { return Shows(window, kBrown); })) << "S-video";
  EXPECT_EQ(mapper.Uninitialize(), 0);
}

// Settings for a receiver start; the real bridge (test devices) matches names.
struct TConfigFixture {
  // Data is declared before Config because Config is built from a reference to it. Swapping the
  // two would hand Config an object not yet constructed.
  TDmZnData Data;
  TZnConfig Config{Data};
};

TEST_F(MediaFrameworkTest, SourceChoiceFollowsTheSettings) {
  TZnMediaFrameWorkMapper mapper;
  ASSERT_TRUE(mapper.Loaded());
  // The real mapper's matching is passed in, so the analog cases pick from the two test devices.
  const auto best = [&](const QString& name) { return mapper.FindBestDeviceMatch(name); };
  struct Case {
    const char* What;
    bool Digital, Antenna;
    int LastAnalog;
    QString AnalogDevice;
    int Code;
    QString Device;
    bool AntennaAfter;
    QString AnalogDeviceAfter;
  } cases[] = {
      {"digital antenna", true, true, 6, {}, 0, kDigital, true, {}},
      {"digital cable", true, false, 6, {}, 5, kDigital, false, {}},
      {"analog, antenna: cable and the best match", false, true, 6, {}, 6, kTuner, false, kTuner},
      {"analog, device kept", false, false, 6, QStringLiteral("Test FM Radio"), 6, QStringLiteral("Test FM Radio"), false,
       QStringLiteral("Test FM Radio")},
      {"S-video input", false, true, 2, {}, 2, kCapture, true, {}},
      {"composite input", false, false, 1, {}, 1, kCapture, false, {}},
  };
  for (const Case& c : cases) {
    // A fresh fixture per case, because the choosers write back into the settings and one case's
    // changes must not reach the next.
    TConfigFixture f;
    f.Config.TunerDigitalMode = c.Digital;
    f.Config.AntennaInput = c.Antenna;
    f.Config.LastAnalogSource = c.LastAnalog;
    f.Config.HDTVDevice = kDigital;
    f.Config.VideoDevice = kCapture;
    f.Config.AnalogTVDevice = c.AnalogDevice;
    // Analog with the antenna chosen becomes code 6 with AntennaInput cleared and the best match
    // stored as AnalogTVDevice. The digital cable case gives code 5 and leaves the antenna flag
    // false.
    const TZnReceiverSource source = TNewHDTVForm::ChooseStartSource(f.Config, best);
    EXPECT_EQ(source.Code, c.Code) << c.What;
    EXPECT_EQ(source.Device, c.Device) << c.What;
    EXPECT_EQ(f.Config.AntennaInput, c.AntennaAfter) << c.What;
    EXPECT_EQ(f.Config.AnalogTVDevice, c.AnalogDeviceAfter) << c.What;
  }

  // Input changes: an input item, the analog tuner asked for the antenna,
  // the digital tuner by cable.
  struct InputCase {
    const char* What;
    bool Digital, Antenna;
    QString Input;
    int AntennaArgument;
    int Code;
    QString Device;
    int LastAnalogAfter;
  } inputs[] = {
      {"S-Video item", false, true, QStringLiteral("2"), 0, 2, kCapture, 2},
      {"analog antenna -> cable", false, true, {}, 1, 6, kTuner, 6},
      {"digital cable", true, false, {}, 0, 5, kDigital, 1},
  };
  for (const InputCase& c : inputs) {
    TConfigFixture f;
    f.Config.TunerDigitalMode = c.Digital;
    f.Config.AntennaInput = c.Antenna;
    // Every input case starts from LastAnalogSource 1. The S-video item and the analog tuner
    // overwrite it with 2 and 6, while the digital case leaves it at 1.
    f.Config.LastAnalogSource = 1;
    f.Config.HDTVDevice = kDigital;
    f.Config.VideoDevice = kCapture;
    const TZnReceiverSource source = TNewHDTVForm::ChooseInputSource(f.Config, c.Input, c.AntennaArgument, best);
    EXPECT_EQ(source.Code, c.Code) << c.What;
    EXPECT_EQ(source.Device, c.Device) << c.What;
    EXPECT_EQ(f.Config.LastAnalogSource, c.LastAnalogAfter) << c.What;
  }
}

TEST_F(MediaFrameworkTest, ReceiverWindowShowsTheChannelInTheVideoWindow) {
  REQUIRE_RECEIVER_DISPLAY();
  QWidget mainForm;
  mainForm.resize(700, 500);
  auto* videoWindow = new QWidget(&mainForm);
  videoWindow->setGeometry(20, 20, 480, 270);
  mainForm.show();
  ASSERT_TRUE(WaitFor([&] { return mainForm.isVisible(); }));

  TConfigFixture f;
  f.Config.UseHDTV = true;
  f.Config.TunerDigitalMode = true;
  f.Config.AntennaInput = true;
  f.Config.HDTVDevice = kDigital;
  f.Config.VideoDevice = kCapture;
  f.Config.LastChannel = 9;

  TZnHDTVManager manager;
  // The manager registers itself as the one that ZnHDTVManager() returns, for as long as it lives.
  EXPECT_EQ(ZnHDTVManager(), &manager);
  manager.Attach(&mainForm, nullptr, videoWindow);
  // Preparing creates the form hidden, with its panel already parented to the video window but not
  // shown until Start.
  manager.PrepareReceiver(f.Config, nullptr);
  TNewHDTVForm* form = NewHDTVForm();
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->Config, &f.Config);
  EXPECT_EQ(form->LiveVideoPanel->parentWidget(), videoWindow);
  EXPECT_TRUE(form->LiveVideoPanel->isHidden());
  // A second activation keeps the same window.
  manager.PrepareReceiver(f.Config, nullptr);
  EXPECT_EQ(NewHDTVForm(), form);

  ASSERT_TRUE(form->Start(videoWindow));
  TZnLiveVideoPanel& panel = *form->LiveVideoPanel;
  // Start fills the video window from its top-left corner, opens the digital antenna source (0),
  // and resumes LastChannel 9, which shows yellow.
  EXPECT_EQ(panel.geometry(), QRect(0, 0, 480, 270));
  EXPECT_EQ(f.Config.LastFrameworkSource, 0);
  EXPECT_EQ(form->CurrentChannel(), 9);
  EXPECT_TRUE(WaitFor([&] { return Shows(panel, kYellow); })) << "last channel 9";

  form->ChangeChannel(7);
  EXPECT_TRUE(WaitFor([&] { return Shows(panel, kBlue); })) << "channel 7";
  form->ChangeVolume(92);
  EXPECT_EQ(MediaFrameWorkMapper()->GetVolume(), 92);

  // The video window grows: the panel and the picture follow.
  videoWindow->resize(640, 360);
  // The panel geometry is checked at once after the resize, with no wait, so the panel must follow
  // the video window's size synchronously.
  EXPECT_EQ(panel.geometry(), QRect(0, 0, 640, 360));
  EXPECT_TRUE(WaitFor([&] { return Shows(panel, kBlue); })) << "grown";

  // The popup chooses S-video, then an input without a device name.
  ASSERT_TRUE(form->ChangeInput(QStringLiteral("2"), 0, 7, nullptr));
  EXPECT_EQ(f.Config.LastFrameworkSource, 2);
  EXPECT_EQ(f.Config.LastAnalogSource, 2);
  EXPECT_TRUE(WaitFor([&] { return Shows(panel, kBrown); })) << "S-video";
  f.Config.VideoDevice.clear();
  ClearShownMessages();
  // Input 1 needs the capture device name, so with VideoDevice empty the change fails and shows
  // one message.
  EXPECT_FALSE(form->ChangeInput(QStringLiteral("1"), 0, 7, nullptr));
  EXPECT_EQ(ShownMessages(), QStringList{QStringLiteral("Device 설정이 올바르지 않습니다.")});

  // Composite through a start, as the TV player restarts the receiver.
  f.Config.VideoDevice = kCapture;
  f.Config.TunerDigitalMode = false;
  // With digital mode off and LastAnalogSource 1, the restart picks the composite input, shown in
  // grey.
  f.Config.LastAnalogSource = 1;
  form->Stop();
  EXPECT_TRUE(panel.isHidden());
  ASSERT_TRUE(form->Start(videoWindow));
  EXPECT_TRUE(WaitFor([&] { return Shows(panel, kGrey); })) << "composite";

  // The video window goes first, taking the panel while the receiver draws:
  // the window forgets its panel and its calls stay harmless.
  delete videoWindow;
  EXPECT_TRUE(form->LiveVideoPanel.isNull());
  form->SetPanelSize();
  form->Stop();
  // Without a window to draw into, Start refuses.
  EXPECT_FALSE(form->Start(nullptr));

  // The window goes with the main window and unloads the library.
  delete form;
  EXPECT_EQ(NewHDTVForm(), nullptr);
  // After the form is deleted the shared mapper is unloaded, so CurrentChannel falls back to the
  // -1 every wrapper answers without a library.
  EXPECT_FALSE(MediaFrameWorkMapper()->Loaded());
  EXPECT_EQ(MediaFrameWorkMapper()->CurrentChannel(), -1);
}

// Nothing is drawn here, only events are dispatched to the panel, so no display check is needed.
TEST_F(MediaFrameworkTest, LivePanelMouseReachesTheMainWindowAndTheController) {
  QWidget mainForm;
  mainForm.resize(800, 600);
  auto* controller = new QWidget(&mainForm);
  controller->setGeometry(100, 50, 200, 40);
  auto* videoWindow = new QWidget(&mainForm);
  videoWindow->setGeometry(0, 0, 800, 600);
  // The controller is raised above the video window, which covers the whole main form.
  controller->raise();
  TConfigFixture f;
  f.Config.UseHDTV = true;
  TZnHDTVManager manager;
  manager.Attach(&mainForm, controller, videoWindow);
  QStringList calls;
  manager.OnFrameDblClick = [&](QMouseEvent*) { calls << "dblclick"; };
  manager.OnFrameMouseDown = [&](QMouseEvent*) { calls << "down"; };
  manager.OnFrameDrag = [&](QMouseEvent*) { calls << "drag"; };
  // Each callback records its name, so a case passes only when exactly one of them runs.
  manager.OnShowControler = [&](bool restart) { calls << (restart ? "show restart" : "show"); };
  manager.OnTryHide = [&] { calls << "hide"; };
  manager.PrepareReceiver(f.Config, nullptr);
  ASSERT_NE(NewHDTVForm(), nullptr);
  TZnLiveVideoPanel& panel = *NewHDTVForm()->LiveVideoPanel;
  panel.show();
  NewHDTVForm()->SetPanelSize();
  ASSERT_EQ(panel.geometry(), QRect(0, 0, 800, 600));

  const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    // The button that changed is Left only when Left is among the held buttons. A move with no
    // button held therefore carries NoButton as well.
    QMouseEvent event(type, at, panel.mapToGlobal(at), buttons & Qt::LeftButton ? Qt::LeftButton : Qt::NoButton, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&panel, &event);
  };
  // The controller shows while the pointer is strictly inside its width and
  // above the middle of its height.
  struct Case {
    QPoint At;
    Qt::MouseButtons Buttons;
    const char* Call;
  } cases[] = {
      {{150, 60}, Qt::NoButton, "show"},  {{150, 69}, Qt::NoButton, "show"}, {{150, 70}, Qt::NoButton, "hide"},
      {{150, 5}, Qt::NoButton, "show"},   {{100, 60}, Qt::NoButton, "hide"}, {{101, 60}, Qt::NoButton, "show"},
      {{299, 60}, Qt::NoButton, "show"},  {{300, 60}, Qt::NoButton, "hide"}, {{400, 300}, Qt::NoButton, "hide"},
      {{150, 60}, Qt::LeftButton, "drag"}, {{400, 300}, Qt::LeftButton, "drag"},
  };
  for (const Case& c : cases) {
    calls.clear();
    send(QEvent::MouseMove, c.At, c.Buttons);
    EXPECT_EQ(calls, QStringList{c.Call}) << c.At.x() << "," << c.At.y();
  }
  calls.clear();
  send(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
  send(QEvent::MouseButtonDblClick, {10, 10}, Qt::LeftButton);
  // The press and the double click each reach their own callback once, in the order sent.
  EXPECT_EQ(calls, (QStringList{"down", "dblclick"}));
}

TEST_F(MediaFrameworkTest, RealDevicesWhereTheMachineHasThem) {
  // Test mode is off, so only real hardware answers here.
  qunsetenv("ZN_RECEIVER_TEST");
  const bool dvb = QFileInfo::exists(QStringLiteral("/dev/dvb"));
  const bool v4l2 = !QDir(QStringLiteral("/dev")).entryList({QStringLiteral("video*")}, QDir::System).isEmpty();
  if (!dvb && !v4l2) GTEST_SKIP() << "no /dev/dvb and no /dev/video*: no receiver hardware on this machine";
  TZnMediaFrameWorkMapper mapper;
  ASSERT_TRUE(mapper.Loaded());
  QString info, name;
  if (dvb) {
    ASSERT_GE(mapper.DeviceCount(0), 1);
    mapper.DeviceInfo(0, 0, info, name);
    // Device kind 0 lists the machine's digital adapters, and its info is the device path.
    EXPECT_TRUE(info.startsWith(QStringLiteral("/dev/dvb/adapter")));
    EXPECT_EQ(mapper.SetSource(0, name), 0);
  }
  // A video node does not guarantee a capture device of kind 1, so the count is checked first.
  if (v4l2 && mapper.DeviceCount(1) > 0) {
    mapper.DeviceInfo(1, 0, info, name);
    EXPECT_TRUE(info.startsWith(QStringLiteral("/dev/video")));
    EXPECT_EQ(mapper.SetSource(1, name), 0);
  }
}

}  // namespace
