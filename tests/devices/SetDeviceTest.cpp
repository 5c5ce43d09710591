// The device setup dialog on a clinic of its own, offscreen, with the TV
// player capturing from the test card: what 확인 saves, what 취소 puts
// back, the sliders on the card's picture values and the automatic search.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>

#include "TestClinic.h"
#include "TestWait.h"
#include "clinicdb/ZnData.h"
#include "devicesetup/SetDevice.h"
#include "devices/ZnConfig.h"
#include "media/ZnTVPlayer.h"
#include "platform/MessageBox.h"

namespace {

const QString kCard = QStringLiteral("test:TV card");

// The channel numbers of a list, in order.
QList<int> Numbers(const TZnChannelList& channels) {
  QList<int> numbers;
  for (const TZnChannel& channel : channels) numbers.append(channel.Number);
  return numbers;
}

QList<int> Listed(const QListWidget* list) {
  QList<int> numbers;
  for (int row = 0; row < list->count(); ++row) numbers.append(list->item(row)->text().toInt());
  return numbers;
}

// Turns of the event loop in which a pending step of the search would run.
void SpinEventLoop() {
  for (int turn = 0; turn < 20; ++turn) QCoreApplication::processEvents();
}

void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

void ClickItem(QListWidget* list, const QString& text) {
  const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
  ASSERT_FALSE(found.isEmpty()) << text.toStdString();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
}

// Replaces an edit's text as a user does: select all, type.
void Type(QLineEdit* edit, const QString& text) {
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

class SetDeviceTest : public testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    qputenv("ZN_AUDIO_SINK", "fakesink sync=true");
    clinic_ = std::make_unique<TestClinicSchema>();
    folder_.UseClinic(*clinic_);
    data_ = std::make_unique<TDmZnData>();
    data_->SetPanelKey(QStringLiteral("P1"));
    // Stored: the test card, channels 6 and 9, brightness 20 above the
    // card's default on the tuner input.
    config_ = NewConfig();
    config_->VideoDevice = kCard;
    config_->Channels.AddNumber(6);
    config_->Channels.AddNumber(9);
    config_->PictureSettings = {{QStringLiteral("TV"), {20, 0, 0, 0, 0, 0, 0, 0, 0, 0}}};
    config_->SaveDevices();
    config_->LoadDevices();
    ClearShownMessages();

    owner_.resize(320, 240);
    owner_.show();
    player_ = std::make_unique<TZnTVPlayer>();
    player_->SetConfig(config_.get());
    ASSERT_TRUE(player_->Open(&owner_)) << ShownMessages().join('\n').toStdString();
    host_.Player = [this] { return player_.get(); };
    dialog_ = std::make_unique<TFrmSetDevice>();
  }
  void TearDown() override {
    dialog_.reset();
    if (player_) player_->Close();
  }

  std::unique_ptr<TZnConfig> NewConfig() {
    auto config = std::make_unique<TZnConfig>(*data_);
    config->SetIniFileName(QStringLiteral("znpanel.ini"));
    return config;
  }
  // The settings as stored: a fresh object loaded from the file and options.
  std::unique_ptr<TZnConfig> Stored() {
    auto config = NewConfig();
    config->LoadDevices();
    return config;
  }
  // Fills and shows the dialog without its modal loop.
  void Open() {
    dialog_->Prepare(*config_, host_);
    dialog_->show();
  }
  int CardValue(int property) const {
    int value = 0;
    EXPECT_TRUE(player_->Device()->Get(property, value)) << property;
    return value;
  }
  int CardDefault(int property) const {
    TZnPictureRange range;
    EXPECT_TRUE(player_->Device()->GetRange(property, range)) << property;
    return range.Default;
  }
  std::array<int, 10> StoredValues(const TZnConfig& config, const QString& source) {
    const TZnProcValue* entry = config.FindPictureSetting(source);
    return entry ? entry->Values : std::array<int, 10>{};
  }

  std::unique_ptr<TestClinicSchema> clinic_;
  TestProductFolder folder_;
  std::unique_ptr<TDmZnData> data_;
  std::unique_ptr<TZnConfig> config_;
  QWidget owner_;
  std::unique_ptr<TZnTVPlayer> player_;
  TZnSetDeviceHost host_;
  std::unique_ptr<TFrmSetDevice> dialog_;
};

}  // namespace

TEST_F(SetDeviceTest, ShowsTheSettingsAndThePlayersCard) {
  Open();
  TFrmSetDevice& d = *dialog_;
  EXPECT_EQ(d.windowTitle(), "장치 설정");
  EXPECT_EQ(d.size(), QSize(512, 366));
  EXPECT_EQ(d.CBoxVideoDevice->currentText(), kCard);
  EXPECT_EQ(d.CBoxSubTypes->currentText(), "YUY2");
  EXPECT_EQ(d.CBoxResolutions->currentText(), "640x480");
  EXPECT_TRUE(d.ChkHighResolution->isChecked());
  EXPECT_EQ(Listed(d.LBoxChannel), (QList<int>{6, 9}));
  EXPECT_EQ(d.EditChannel->text(), QString::number(player_->GetChannel()));
  EXPECT_EQ(d.CBoxCaptureRes->currentText(), "320x240");
  EXPECT_EQ(d.CBoxImgFormat->currentText(), "JPG");
  EXPECT_EQ(d.CBoxJpegCompress->currentText(), "9:1");
  EXPECT_EQ(d.LBoxSource->currentItem()->text(), "TV");
  // With a player: capture options instead of the picture time.
  EXPECT_TRUE(d.PageMain->isTabVisible(d.PageMain->indexOf(d.ShtCapture)));
  EXPECT_FALSE(d.PageMain->isTabVisible(d.PageMain->indexOf(d.ShtETC)));
  EXPECT_EQ(d.PageMain->currentWidget(), d.ShtDevice);
  // Brightness shows the card's value: its default plus the stored 20.
  EXPECT_EQ(d.TrackProc[0]->value(), CardDefault(ppBrightness) + 20);
  EXPECT_EQ(d.EditProc[0]->text(), QString::number(CardDefault(ppBrightness) + 20));
}

TEST_F(SetDeviceTest, OkAppliesAndSaves) {
  QTimer::singleShot(0, dialog_.get(), [this] {
    TFrmSetDevice& d = *dialog_;
    d.PageMain->setCurrentWidget(d.ShtCapture);
    d.CBoxCaptureRes->setCurrentIndex(d.CBoxCaptureRes->findText("640x480"));
    Type(d.EditMaxCaptureMinute, "5");
    d.CBoxImgFormat->setCurrentIndex(0);
    d.PageMain->setCurrentWidget(d.ShtDevice);
    Type(d.EditChannel, "12");
    Click(d.BtnAdd);
    d.PageMain->setCurrentWidget(d.ShtProcAmp);
    QTest::keyClick(d.TrackProc[0], Qt::Key_End);
    Click(d.BtnOK);
  });
  EXPECT_TRUE(dialog_->Execute(*config_, host_));
  EXPECT_FALSE(dialog_->DeviceChanged);
  const auto check = [this](const TZnConfig& config) {
    EXPECT_EQ(config.CaptureWidth, 640);
    EXPECT_EQ(config.CaptureHeight, 480);
    EXPECT_EQ(config.MaxCaptureMinutes, 5);
    EXPECT_EQ(config.StillFormat, 0);
    EXPECT_EQ(Numbers(config.Channels), (QList<int>{6, 9, 12}));
    EXPECT_EQ(StoredValues(config, "TV")[ppBrightness], 255 - CardDefault(ppBrightness));
    EXPECT_EQ(config.VideoDevice, kCard);
  };
  {
    SCOPED_TRACE("in memory");
    check(*config_);
  }
  {
    SCOPED_TRACE("stored");
    check(*Stored());
  }
}

// 적용 saves and restarts the media through OnApply; a later 취소 goes back
// to what was applied, not further.
TEST_F(SetDeviceTest, ApplySavesAndCancelKeepsWhatWasApplied) {
  QList<bool> restarts;  // DeviceChanged at each call
  dialog_->OnApply = [&](TFrmSetDevice* sender) { restarts.append(sender->DeviceChanged); };
  Open();
  TFrmSetDevice& d = *dialog_;
  Type(d.EditChannel, "12");
  Click(d.BtnAdd);
  d.CBoxResolutions->setCurrentIndex(d.CBoxResolutions->findText("320x240"));
  Click(d.BtnApply);
  EXPECT_EQ(restarts, QList<bool>{true});
  EXPECT_EQ(Numbers(Stored()->Channels), (QList<int>{6, 9, 12}));
  EXPECT_EQ(Stored()->InputWidth, 320);
  EXPECT_EQ(d.CBoxSubTypes->currentText(), "YUY2");

  Type(d.EditChannel, "20");
  Click(d.BtnAdd);
  Click(d.BtnCancel);
  EXPECT_EQ(Numbers(config_->Channels), (QList<int>{6, 9, 12}));
  EXPECT_EQ(config_->InputWidth, 320);
  EXPECT_EQ(Numbers(Stored()->Channels), (QList<int>{6, 9, 12}));
}

// Which edits make the media be rebuilt.
TEST_F(SetDeviceTest, DeviceChangedByDeviceFormatAndResolution) {
  struct Case {
    const char* name;
    std::function<void(TFrmSetDevice&)> edit;
    bool changed;
  };
  const Case cases[] = {
      {"nothing", [](TFrmSetDevice&) {}, false},
      {"still format only", [](TFrmSetDevice& d) { d.CBoxImgFormat->setCurrentIndex(0); }, false},
      {"resolution", [](TFrmSetDevice& d) { d.CBoxResolutions->setCurrentIndex(0); }, true},
      {"colour format", [](TFrmSetDevice& d) { d.CBoxSubTypes->setCurrentIndex(d.CBoxSubTypes->findText("UYVY")); }, true},
      {"resolution setting off", [](TFrmSetDevice& d) { Click(d.ChkHighResolution); }, true},
      {"no video device", [](TFrmSetDevice& d) { d.CBoxVideoDevice->setCurrentIndex(0); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialog_ = std::make_unique<TFrmSetDevice>();
    Open();
    c.edit(*dialog_);
    Click(dialog_->BtnOK);
    EXPECT_EQ(dialog_->result(), QDialog::Accepted);
    EXPECT_EQ(dialog_->DeviceChanged, c.changed);
    // What was saved is the stored state the next case starts from.
    config_->VideoDevice = kCard;
    config_->UseResolution = true;
    config_->SubType = "YUY2";
    config_->InputWidth = 640;
    config_->InputHeight = 480;
    config_->SaveDevices();
  }
}

TEST_F(SetDeviceTest, CancelPutsBackChannelsPictureAndInput) {
  const int brightness = CardValue(ppBrightness);
  const auto storedBefore = Stored();
  Open();
  TFrmSetDevice& d = *dialog_;
  // Channels added and deleted, the tuner input's brightness and colour
  // changed, then the composite input chosen and changed too.
  Type(d.EditChannel, "12");
  Click(d.BtnAdd);
  d.LBoxChannel->item(0)->setSelected(true);
  Click(d.BtnDelete);
  ASSERT_EQ(Numbers(config_->Channels), (QList<int>{9, 12}));
  Click(d.chbUseHDTV);
  ASSERT_TRUE(config_->UseHDTV);
  d.PageMain->setCurrentWidget(d.ShtProcAmp);
  QTest::keyClick(d.TrackProc[0], Qt::Key_End);
  Click(d.ChkProcColor);
  ClickItem(d.LBoxSource, "VIDEO");
  ASSERT_EQ(player_->SelectedSourceName(), "VIDEO");
  QTest::keyClick(d.TrackProc[1], Qt::Key_Home);
  ASSERT_EQ(CardValue(ppContrast), 0);

  Click(d.BtnCancel);

  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_EQ(Numbers(config_->Channels), (QList<int>{6, 9}));
  EXPECT_FALSE(config_->UseHDTV);
  ASSERT_EQ(config_->PictureSettings.size(), 1);
  EXPECT_EQ(config_->PictureSettings[0].SourceName, "TV");
  EXPECT_EQ(config_->PictureSettings[0].Values, storedBefore->PictureSettings[0].Values);
  // The input of the opening, with its stored values on the card.
  EXPECT_EQ(player_->SelectedSourceName(), "TV");
  EXPECT_EQ(CardValue(ppBrightness), brightness);
  EXPECT_EQ(CardValue(ppColorEnable), CardDefault(ppColorEnable));
  EXPECT_EQ(CardValue(ppContrast), CardDefault(ppContrast));
  // Nothing was saved.
  const auto stored = Stored();
  EXPECT_EQ(Numbers(stored->Channels), (QList<int>{6, 9}));
  EXPECT_FALSE(stored->UseHDTV);
  EXPECT_EQ(StoredValues(*stored, "TV"), StoredValues(*storedBefore, "TV"));
}

// Each slider sets its value on the card and stores the difference from the
// card's default for the chosen input.
TEST_F(SetDeviceTest, SlidersReachTheCard) {
  struct Case {
    int slot;
    int property;
    Qt::Key key;
    int expected;  // the card's value afterwards
  };
  const Case cases[] = {
      {0, ppBrightness, Qt::Key_End, 255},
      {1, ppContrast, Qt::Key_Home, 0},
      {2, ppHue, Qt::Key_PageUp, 10},
      {3, ppSaturation, Qt::Key_Left, 63},
      {4, ppSharpness, Qt::Key_Right, 9},
      {6, ppWhiteBalance, Qt::Key_PageDown, 4500},
      {7, ppBacklightCompensation, Qt::Key_Home, 0},
  };
  Open();
  TFrmSetDevice& d = *dialog_;
  d.PageMain->setCurrentWidget(d.ShtProcAmp);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    QSlider* track = d.TrackProc[static_cast<size_t>(c.slot)];
    EXPECT_TRUE(track->isEnabled());
    QTest::keyClick(track, c.key);
    EXPECT_EQ(track->value(), c.expected);
    EXPECT_EQ(d.EditProc[static_cast<size_t>(c.slot)]->text(), QString::number(c.expected));
    EXPECT_EQ(CardValue(c.property), c.expected);
    EXPECT_EQ(StoredValues(*config_, "TV")[static_cast<size_t>(c.property)], c.expected - CardDefault(c.property));
  }
  // Colour off on a card whose default is on stores -1.
  ASSERT_EQ(CardDefault(ppColorEnable), 1);
  ASSERT_TRUE(d.ChkProcColor->isChecked());
  Click(d.ChkProcColor);
  EXPECT_EQ(CardValue(ppColorEnable), 0);
  EXPECT_EQ(StoredValues(*config_, "TV")[ppColorEnable], -1);

  // The card has no gamma: its slider, edit and label are off.
  EXPECT_FALSE(d.TrackProc[5]->isEnabled());
  EXPECT_FALSE(d.EditProc[5]->isEnabled());
  EXPECT_FALSE(d.LabProc[5]->isEnabled());

  // 기본값 puts every value back to the card's default and stores zeros.
  Click(d.BtnDefaultProc);
  for (int property : {ppBrightness, ppContrast, ppHue, ppSaturation, ppSharpness, ppColorEnable, ppWhiteBalance,
                       ppBacklightCompensation})
    EXPECT_EQ(CardValue(property), CardDefault(property)) << property;
  EXPECT_EQ(StoredValues(*config_, "TV"), (std::array<int, 10>{}));
  EXPECT_TRUE(d.ChkProcColor->isChecked());
}

TEST_F(SetDeviceTest, ChannelsAddInOrderDeleteAndStep) {
  config_->Channels.Clear();
  Open();
  TFrmSetDevice& d = *dialog_;
  for (const char* typed : {"7", "3", " 12 ", "7", "x"}) {
    Type(d.EditChannel, typed);
    Click(d.BtnAdd);
  }
  EXPECT_EQ(Listed(d.LBoxChannel), (QList<int>{3, 7, 12}));
  EXPECT_EQ(Numbers(config_->Channels), (QList<int>{3, 7, 12}));

  d.LBoxChannel->item(0)->setSelected(true);
  d.LBoxChannel->item(2)->setSelected(true);
  Click(d.BtnDelete);
  EXPECT_EQ(Listed(d.LBoxChannel), (QList<int>{7}));
  EXPECT_EQ(Numbers(config_->Channels), (QList<int>{7}));

  // ▲ and ▼ tune the player; a text that is no number counts as 4.
  Type(d.EditChannel, "11");
  Click(d.BtnChannelUP);
  EXPECT_EQ(player_->GetChannel(), 12);
  EXPECT_EQ(d.EditChannel->text(), "12");
  Type(d.EditChannel, "ab");
  Click(d.BtnChannelDown);
  EXPECT_EQ(player_->GetChannel(), 3);
  EXPECT_EQ(d.EditChannel->text(), "3");
  // Clicking a stored channel tunes to it.
  ClickItem(d.LBoxChannel, "7");
  EXPECT_EQ(player_->GetChannel(), 7);
  EXPECT_EQ(d.EditChannel->text(), "7");
}

TEST_F(SetDeviceTest, PictureTimeTakesOnlyDigits) {
  config_->PictureSeconds = 3;
  host_.Player = nullptr;  // the picture time page shows without a player
  Open();
  TFrmSetDevice& d = *dialog_;
  d.PageMain->setCurrentWidget(d.ShtETC);
  Type(d.EditPictureDisplayTime, "1a5");
  QTest::keyClick(d.EditPictureDisplayTime, Qt::Key_Backspace);
  EXPECT_EQ(d.EditPictureDisplayTime->text(), "15");
  Click(d.BtnOK);
  EXPECT_EQ(Stored()->PictureSeconds, 15);
}

TEST_F(SetDeviceTest, WithoutAPlayerOnlyTheNumberChanges) {
  host_.Player = nullptr;
  Open();
  TFrmSetDevice& d = *dialog_;
  EXPECT_FALSE(d.GrpProc->isEnabled());
  EXPECT_FALSE(d.PageMain->isTabVisible(d.PageMain->indexOf(d.ShtCapture)));
  EXPECT_TRUE(d.PageMain->isTabVisible(d.PageMain->indexOf(d.ShtETC)));
  const int tuned = player_->GetChannel();
  Type(d.EditChannel, "20");
  Click(d.BtnChannelUP);
  EXPECT_EQ(d.EditChannel->text(), "21");
  Click(d.BtnAutoTune);
  EXPECT_FALSE(d.AutoTuneRunning());
  EXPECT_EQ(Listed(d.LBoxChannel), (QList<int>{6, 9}));
  EXPECT_EQ(player_->GetChannel(), tuned);
}

TEST_F(SetDeviceTest, AutoTuneFindsTheCardsChannelsWithoutBlocking) {
  Open();
  TFrmSetDevice& d = *dialog_;
  Type(d.EditChannel, "11");
  Click(d.BtnChannelUP);  // tuned to 12
  Click(d.BtnAutoTune);
  // The click returned with the search still running: it steps in the
  // event loop.
  EXPECT_TRUE(d.AutoTuneRunning());
  EXPECT_TRUE(d.LBoxChannel->count() == 0);
  ASSERT_TRUE(WaitUntil([&] { return !d.AutoTuneRunning(); }));
  // The antenna channels with a signal; the tuner back where it was.
  EXPECT_EQ(Listed(d.LBoxChannel), (QList<int>{6, 9, 11}));
  EXPECT_EQ(Numbers(config_->Channels), (QList<int>{6, 9, 11}));
  EXPECT_EQ(player_->GetChannel(), 12);
  EXPECT_EQ(d.EditChannel->text(), "12");
}

TEST_F(SetDeviceTest, AChannelKeyEndsTheSearch) {
  Open();
  TFrmSetDevice& d = *dialog_;
  Click(d.BtnAutoTune);
  ASSERT_TRUE(WaitUntil([&] { return d.LBoxChannel->count() >= 1; }));
  ASSERT_TRUE(d.AutoTuneRunning());
  const int scanned = d.EditChannel->text().toInt();
  Click(d.BtnChannelUP);
  EXPECT_FALSE(d.AutoTuneRunning());
  EXPECT_EQ(player_->GetChannel(), scanned + 1);
  const QList<int> found = Listed(d.LBoxChannel);
  // No step follows: the list and the tuner stay as they are.
  SpinEventLoop();
  EXPECT_EQ(Listed(d.LBoxChannel), found);
  EXPECT_EQ(player_->GetChannel(), scanned + 1);
}

TEST_F(SetDeviceTest, ClosingDuringTheSearchStopsIt) {
  // Closed with 취소 while the search runs, from inside the modal loop.
  QTimer::singleShot(0, dialog_.get(), [this] {
    TFrmSetDevice& d = *dialog_;
    Type(d.EditChannel, QString::number(player_->GetChannel()));
    Click(d.BtnAutoTune);
    EXPECT_TRUE(WaitUntil([&] { return d.LBoxChannel->count() >= 1; }));
    EXPECT_TRUE(d.AutoTuneRunning());
    Click(d.BtnCancel);
  });
  const int tuned = player_->GetChannel();
  EXPECT_FALSE(dialog_->Execute(*config_, host_));
  EXPECT_FALSE(dialog_->AutoTuneRunning());
  EXPECT_EQ(player_->GetChannel(), tuned);
  EXPECT_EQ(Numbers(config_->Channels), (QList<int>{6, 9}));

  // Freed while a search runs: no step reaches the freed dialog or the tuner.
  dialog_ = std::make_unique<TFrmSetDevice>();
  Open();
  Click(dialog_->BtnAutoTune);
  ASSERT_TRUE(WaitUntil([&] { return dialog_->LBoxChannel->count() >= 1; }));
  dialog_.reset();
  const int left = player_->GetChannel();
  SpinEventLoop();
  EXPECT_EQ(player_->GetChannel(), left);
}

