// The floating controller of the media area (offscreen, a clinic of its own).
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QKeyEvent>
#include <QWindow>

#include "TestClinic.h"
#include "TestMedia.h"
#include "TestWait.h"
#include "clinicdb/ZnData.h"
#include "devices/ZnConfig.h"
#include "media/ZnFilePlayer.h"
#include "media/ZnVideoOutput.h"
#include "mediacontrol/ZnConfigPopup.h"
#include "media/ZnTVPlayer.h"
#include "mediacontrol/ZnFileControl.h"
#include "mediacontrol/ZnTVControl.h"
#include "devicesetup/SetDevice.h"
#include "platform/TVDevice.h"
#include "mediacontrol/ZnMultiControler.h"
#include "mediacontrol/ZnVideoWindow.h"
#include "platform/ErrorBox.h"
#include "platform/MessageBox.h"

namespace {

class MultiControlerTest : public testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    qputenv("ZN_AUDIO_SINK", "fakesink sync=true");
    clinic_ = std::make_unique<TestClinicSchema>();
    folder_.UseClinic(*clinic_);
    data_ = std::make_unique<TDmZnData>();
    data_->SetPanelKey("P1");
    window_.resize(1000, 700);
    video_ = new TZnVideoWindow(&window_);
    video_->setGeometry(0, 0, 800, 600);
    controler_ = new TZnMultiControler(*data_, &window_);
    controler_->SetVideoWindow(video_);
    controler_->LoadSettings("znpanel.ini");
    window_.show();
    QApplication::setActiveWindow(&window_);
    ClearShownMessages();
  }
  void TearDown() override { ErrorBoxes::CloseAll(); }
  // A key as the keyboard delivers it: to the window that has the focus.
  void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(window_.windowHandle(), &event);
  }

  std::unique_ptr<TestClinicSchema> clinic_;
  TestProductFolder folder_;
  std::unique_ptr<TDmZnData> data_;
  QWidget window_;
  TZnVideoWindow* video_ = nullptr;
  TZnMultiControler* controler_ = nullptr;
};

}  // namespace

TEST_F(MultiControlerTest, ModesFromTheLastStateAndByTab) {
  // The last mode was the scheduled content (4): the panel starts in TV mode.
  controler_->Config().LastMedia = 4;
  controler_->StartWithLastMedia();
  EXPECT_EQ(controler_->MediaMode(), ummTVMode);
  const int expected[] = {ummDVDMode, ummFileMode, ummTVMode, ummDVDMode};
  for (int mode : expected) {
    Press(Qt::Key_Tab);
    EXPECT_EQ(controler_->MediaMode(), mode);
  }
  Press(Qt::Key_Tab, Qt::ShiftModifier);  // with a modifier: nothing
  EXPECT_EQ(controler_->MediaMode(), ummDVDMode);
  controler_->SwitchMode(ummKOVAMode);
  controler_->NextMode();  // content mode goes to TV
  EXPECT_EQ(controler_->MediaMode(), ummTVMode);
  // Exactly one bar is active: only the file bar has players in file mode.
  controler_->SwitchMode(ummNone);
  EXPECT_EQ(controler_->MediaMode(), ummFileMode);
  EXPECT_NE(controler_->FileBar()->FilePlayer, nullptr);
  controler_->SwitchMode(ummTVMode);
  EXPECT_EQ(controler_->FileBar()->FilePlayer, nullptr);
}

TEST_F(MultiControlerTest, KeysOnlyWhileTheVideoWindowIsActive) {
  controler_->SwitchMode(ummTVMode);
  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  QKeyEvent event(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  QCoreApplication::sendEvent(other.windowHandle(), &event);
  EXPECT_EQ(controler_->MediaMode(), ummTVMode);
  QApplication::setActiveWindow(&window_);
  Press(Qt::Key_Tab);
  EXPECT_EQ(controler_->MediaMode(), ummDVDMode);
  EXPECT_TRUE(controler_->isVisible());  // a key shows the controller
}

TEST_F(MultiControlerTest, VolumeIsClampedAndShown) {
  controler_->SetVolume(25);  // no mode yet: the label holds it
  EXPECT_EQ(controler_->GetVolumeLevel(), 25);
  controler_->SwitchMode(ummFileMode);
  controler_->SetVolume(31);
  EXPECT_EQ(controler_->GetVolumeLevel(), 30);
  EXPECT_EQ(controler_->VolumeLabel().text(), "30");
  EXPECT_EQ(controler_->FileBar()->VolumeLevel, 30);
  controler_->SetVolume(-1);
  EXPECT_EQ(controler_->GetVolumeLevel(), 0);
}

TEST_F(MultiControlerTest, KeepsItsSizeAndFloatsAtTheBottomOfTheVideo) {
  controler_->SwitchMode(ummFileMode);
  controler_->show();
  if (!qEnvironmentVariableIsEmpty("ZN_SAVE_SHOTS"))
    controler_->grab().save(qEnvironmentVariable("ZN_SAVE_SHOTS") + "/controler.png");
  controler_->resize(300, 100);
  EXPECT_EQ(controler_->size(), QSize(524, 224));
  video_->setGeometry(0, 0, 1000, 500);
  EXPECT_EQ(controler_->geometry().topLeft(), QPoint((1000 - 524) / 2, 500 - 224));
}

TEST_F(MultiControlerTest, ConfigurationToolStartsWithThePanelKeyOrIsReportedMissing) {
  controler_->SwitchMode(ummFileMode);
  // A stand-in tool that writes down its arguments.
  QTemporaryDir dir;
  const QString tool = dir.filePath("KOVAConfig");
  {
    QFile script(tool);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s|' \"$@\" > '%1'\n").arg(dir.filePath("args")).toUtf8());
  }
  QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  controler_->ConfigTool = tool;
  Press(Qt::Key_Y, Qt::ControlModifier);
  ASSERT_TRUE(WaitUntil([&] { return QFile::exists(dir.filePath("args")); }, 5000));
  EXPECT_EQ(ReadText(dir.filePath("args")), "P1|");
  EXPECT_TRUE(ShownMessages().isEmpty()) << ShownMessages().join('|').toStdString();

  controler_->ConfigTool = dir.filePath("missing/KOVAConfig");
  Press(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_TRUE(ShownMessages().contains("KOVA 환경설정이 올바르지 않습니다.")) << ShownMessages().join('|').toStdString();
  Press(Qt::Key_Y);  // without Ctrl: nothing, and Y never reaches the bar
  EXPECT_EQ(ShownMessages().count("KOVA 환경설정이 올바르지 않습니다."), 1);
}

TEST_F(MultiControlerTest, PopupSetsTheScreenSizeAndRatio) {
  if (!TestMedia::Available()) GTEST_SKIP() << "no ffmpeg (scripts/setup)";
  TestMedia media;
  ASSERT_TRUE(media.Mp4("red.mp4", "red", 5));  // 320 x 240
  controler_->SwitchMode(ummFileMode);
  controler_->Config().PlayFiles = {media.Path("red.mp4")};
  controler_->FileBar()->PlayFromStart();
  TZnFilePlayer* player = controler_->FileBar()->FilePlayer;
  ASSERT_TRUE(WaitUntil([&] { return player->State == 1 && player->Output(); }, 5000));
  TZnConfigPopup& popup = controler_->ConfigPopup();
  const auto item = [](QMenu* menu, const QString& caption) -> QAction* {
    for (QAction* a : menu->actions())
      if (a->text() == caption) return a;
    return nullptr;
  };

  // The video window (800 x 600) opens the popup; in file mode the TV items
  // are off.
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), video_->mapToGlobal(QPoint(10, 10)));
  QCoreApplication::sendEvent(video_, &event);
  EXPECT_TRUE(popup.isVisible());
  popup.hide();
  EXPECT_FALSE(popup.InputMenu->isEnabled());
  EXPECT_FALSE(popup.SignalMenu->isEnabled());
  EXPECT_FALSE(popup.ReceptionMenu->isEnabled());

  // Wide: 800 x 450 in the middle.
  item(popup.RatioMenu, "와이드 비율(16:9)로 고정")->trigger();
  EXPECT_EQ(controler_->Config().ScreenRatio, 3);
  EXPECT_EQ(player->Output()->geometry(), QRect(0, 75, 800, 450));
  popup.UpdateChecks();
  EXPECT_TRUE(item(popup.RatioMenu, "와이드 비율(16:9)로 고정")->isChecked());
  EXPECT_TRUE(popup.RatioMenu->isEnabled());

  // The input's resolution: the video at its own size in the middle, and
  // the ratios do not apply.
  item(popup.SizeMenu, "입력된 해상도로 보기")->trigger();
  EXPECT_TRUE(controler_->Config().FixScreenSize);
  EXPECT_EQ(player->Output()->geometry(), QRect(240, 180, 320, 240));
  popup.UpdateChecks();
  EXPECT_TRUE(item(popup.SizeMenu, "입력된 해상도로 보기")->isChecked());
  EXPECT_FALSE(popup.RatioMenu->isEnabled());
  item(popup.SizeMenu, "창 크기에 맞춰 확대")->trigger();
  EXPECT_EQ(player->Output()->geometry(), QRect(0, 75, 800, 450));
}

TEST_F(MultiControlerTest, TvModeWithACaptureCard) {
  controler_->Config().VideoDevice = "test:TV card";
  controler_->SwitchMode(ummTVMode);
  TZnTVControl& bar = *controler_->TVBar();
  ASSERT_NE(bar.TVPlayer, nullptr);
  ASSERT_EQ(bar.TVPlayer->State, 1);
  TZnTVDevice* card = bar.TVPlayer->Device();
  ASSERT_NE(card, nullptr);
  const int channel = bar.TVPlayer->GetChannel();

  // The popup lists the card's inputs with the one in use checked; choosing
  // another switches the card to it.
  TZnConfigPopup& popup = controler_->ConfigPopup();
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), video_->mapToGlobal(QPoint(10, 10)));
  QCoreApplication::sendEvent(video_, &event);
  popup.hide();
  ASSERT_TRUE(popup.InputMenu->isEnabled());
  QStringList inputs, checked;
  for (QAction* a : popup.InputMenu->actions()) {
    inputs << a->text();
    if (a->isChecked()) checked << a->text();
  }
  ASSERT_GE(inputs.size(), 2);
  EXPECT_EQ(checked, QStringList({bar.TVPlayer->SelectedSourceName()}));
  EXPECT_FALSE(popup.ReceptionMenu->isEnabled());  // no receiver
  EXPECT_FALSE(popup.AntennaItem->isEnabled());    // analog tuner: cable or nothing
  const QString other = inputs.last() == checked.value(0) ? inputs.first() : inputs.last();
  for (QAction* a : popup.InputMenu->actions())
    if (a->text() == other) a->trigger();
  EXPECT_EQ(bar.TVPlayer->SelectedSourceName(), other);
  // Cable: the tuner's input type follows.
  popup.CableItem->trigger();
  EXPECT_FALSE(controler_->Config().AntennaInput);
  EXPECT_EQ(bar.TVPlayer->GetInputType(), 0);

  // Keypad digits show while typed and are committed; a capture card keeps
  // its channel (only the receiver changes channels), and so do the keys.
  bar.KeyPressed(Qt::Key_1, Qt::KeypadModifier);
  bar.KeyPressed(Qt::Key_2, Qt::KeypadModifier);
  EXPECT_EQ(bar.ChannelLabel->text(), "12");
  EXPECT_TRUE(bar.EntryTimer.isActive());
  bar.KeyPressed(Qt::Key_3, Qt::NoModifier);  // not the keypad: ignored
  EXPECT_EQ(bar.TypedDigits, "12");
  bar.CommitEntry();
  EXPECT_TRUE(bar.TypedDigits.isEmpty());
  bar.KeyPressed(Qt::Key_Up, Qt::NoModifier);
  EXPECT_EQ(bar.TVPlayer->GetChannel(), channel);

  // The bar's volume is kept in its option.
  controler_->SetVolume(12);
  controler_->SwitchMode(ummFileMode);
  EXPECT_EQ(controler_->Config().Data().GetPanelOptionNumberOr("TVVOLUME", 0), 12);
}

TEST_F(MultiControlerTest, DeviceSetupOpensFromThePopupAndRestartsTheMedia) {
  controler_->Config().VideoDevice = "test:TV card";
  controler_->SwitchMode(ummTVMode);
  ASSERT_EQ(controler_->TVBar()->TVPlayer->State, 1);
  QString title;
  const auto answer = [&](bool accept) {
    QTimer::singleShot(0, [&, accept] {
      QWidget* modal = QApplication::activeModalWidget();
      auto* dialog = qobject_cast<QDialog*>(modal);
      if (!dialog) return;
      title = dialog->windowTitle();
      accept ? dialog->accept() : dialog->reject();
    });
  };
  answer(false);
  controler_->ConfigPopup().SetupItem->trigger();
  EXPECT_EQ(title, "장치 설정");
  EXPECT_EQ(controler_->MediaMode(), ummTVMode);
  EXPECT_EQ(controler_->TVBar()->TVPlayer->State, 1);

  // 적용 saves and rebuilds the media: the TV bar's player is made anew.
  bool destroyed = false;
  QObject::connect(controler_->TVBar()->TVPlayer, &QObject::destroyed, [&] { destroyed = true; });
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
      if (button->text().startsWith("적용")) button->click();
    dialog->reject();
  });
  controler_->ShowDeviceSetup();
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(controler_->MediaMode(), ummTVMode);
  ASSERT_NE(controler_->TVBar()->TVPlayer, nullptr);
  EXPECT_EQ(controler_->TVBar()->TVPlayer->State, 1);
}
