// TV mode of the media area with the HDTV receiver: the receiver library in
// its test mode (channels are solid colours) drawing into the video window
// of a controller on an X server of its own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QThread>

#include "MediaFrameworkTest.h"
#include "TestClinic.h"
#include "TestWait.h"
#include "clinicdb/ZnData.h"
#include "devices/ZnConfig.h"
#include "media/ZnHDTVManager.h"
#include "media/ZnTVPlayer.h"
#include "media/frmNewHDTV.h"
#include "mediacontrol/ZnConfigPopup.h"
#include "mediacontrol/ZnMultiControler.h"
#include "mediacontrol/ZnScheduleRunner.h"
#include "mediacontrol/ZnTVControl.h"
#include "mediacontrol/ZnVideoWindow.h"
#include "platform/ErrorBox.h"

namespace {

// The library's test stations and inputs.
constexpr QRgb kYellow = 0xFFFF00, kBlue = 0x0000FF, kMagenta = 0xFF00FF, kBrown = 0x804000;

bool WaitFor(const std::function<bool()>& done) { return WaitUntil(done, 15000); }

// The colour in the middle of the window as the screen shows it.
bool Shows(QWidget& window, QRgb colour) {
  const QImage image = QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage();
  if (image.isNull()) return false;
  const QColor c = image.pixelColor(image.width() / 2, image.height() / 3);
  return std::abs(c.red() - qRed(colour)) < 40 && std::abs(c.green() - qGreen(colour)) < 40 &&
         std::abs(c.blue() - qBlue(colour)) < 40;
}

class TVModeTest : public testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    if (!ReceiverDisplayAvailable()) GTEST_SKIP() << "no Xvfb: install it (scripts/setup)";
    qputenv("ZN_RECEIVER_TEST", "1");
    clinic_ = std::make_unique<TestClinicSchema>();
    folder_.UseClinic(*clinic_);
    data_ = std::make_unique<TDmZnData>();
    data_->SetPanelKey("P1");
    window_.resize(800, 560);
    video_ = new TZnVideoWindow(&window_);
    video_->setGeometry(0, 0, 640, 360);
    controler_ = new TZnMultiControler(*data_, &window_);
    controler_->SetVideoWindow(video_);
    controler_->LoadSettings("znpanel.ini");
    manager_.Attach(&window_, controler_, video_);
    window_.show();
    ASSERT_TRUE(WaitFor([&] { return window_.isVisible(); }));
    UseReceiver();
  }
  // Digital reception through the test receiver, last on channel 9.
  void UseReceiver() {
    TZnConfig& config = controler_->Config();
    config.UseHDTV = true;
    config.TunerDigitalMode = true;
    config.AntennaInput = true;
    config.HDTVDevice = "Test Digital Receiver";
    config.VideoDevice = "Test Video Capture";
    config.LastChannel = 9;
  }
  void TearDown() override {
    if (controler_) controler_->DeactivateAll();
    ErrorBoxes::CloseAll();
  }

  std::unique_ptr<TestClinicSchema> clinic_;
  TestProductFolder folder_;
  std::unique_ptr<TDmZnData> data_;
  TZnHDTVManager manager_;
  QWidget window_;
  TZnVideoWindow* video_ = nullptr;
  TZnMultiControler* controler_ = nullptr;
};

}  // namespace

TEST_F(TVModeTest, ChannelKeysDigitsAndInputsReachTheReceiver) {
  controler_->SwitchMode(ummTVMode);
  TZnTVControl& bar = *controler_->TVBar();
  ASSERT_NE(bar.TVPlayer, nullptr);
  ASSERT_TRUE(bar.TVPlayer->UsesReceiver());
  ASSERT_NE(NewHDTVForm(), nullptr);
  QWidget& picture = *NewHDTVForm()->LiveVideoPanel;
  EXPECT_TRUE(WaitFor([&] { return Shows(picture, kYellow); })) << "the last channel, 9";

  // A channel number typed on the keypad.
  bar.KeyPressed(Qt::Key_1, Qt::KeypadModifier);
  EXPECT_EQ(bar.ChannelLabel->text(), "1");
  bar.KeyPressed(Qt::Key_1, Qt::KeypadModifier);
  if (!bar.TypedDigits.isEmpty()) bar.CommitEntry();  // as the entry timer does
  EXPECT_EQ(bar.CurrentChannel(), 11);
  EXPECT_EQ(bar.ChannelLabel->text(), "11");
  EXPECT_TRUE(WaitFor([&] { return Shows(picture, kMagenta); })) << "channel 11";

  // Channel keys walk the stored channels.
  controler_->Config().Channels.AddNumber(7);
  controler_->Config().Channels.AddNumber(11);
  bar.ChannelDown();
  EXPECT_EQ(bar.CurrentChannel(), 7);
  EXPECT_TRUE(WaitFor([&] { return Shows(picture, kBlue); })) << "channel 7";

  // The popup offers the receiver's inputs; S-video starts it on that input.
  TZnConfigPopup& popup = controler_->ConfigPopup();
  popup.FillTVItems(bar.TVPlayer);
  EXPECT_TRUE(popup.ReceptionMenu->isEnabled());
  QStringList inputs;
  for (QAction* a : popup.InputMenu->actions()) inputs << a->text();
  EXPECT_EQ(inputs, QStringList({"Video(Composite)", "S-Video", "Component"}));
  popup.InputMenu->actions()[1]->trigger();
  EXPECT_EQ(controler_->Config().LastAnalogSource, 2);
  EXPECT_TRUE(WaitFor([&] { return Shows(picture, kBrown); })) << "S-video";
}

TEST_F(TVModeTest, ScheduleSlotTunesTheReceiver) {
  clinic_->Sql(
      "INSERT INTO WQSCHMAIN VALUES ('P1', 1, '종일', 1);"
      "INSERT INTO WQSCHSUB VALUES ('P1', 1, 1, '', 'TV', 7, 0, 30);");
  controler_->Config().LoadDevices();  // the schedule
  UseReceiver();
  controler_->StartScheduleIfAny();
  controler_->Runner().Tick();
  ASSERT_EQ(controler_->MediaMode(), ummTVMode);
  ASSERT_NE(NewHDTVForm(), nullptr);
  EXPECT_EQ(controler_->TVBar()->CurrentChannel(), 7);
  EXPECT_TRUE(WaitFor([&] { return Shows(*NewHDTVForm()->LiveVideoPanel, kBlue); })) << "channel 7";
}
