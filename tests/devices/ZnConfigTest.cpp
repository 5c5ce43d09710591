// The media area's settings on a clinic of its own: the INI file in the
// test's system folder, the options of one panel key.
#include <gtest/gtest.h>

#include <QFile>

#include "TestClinic.h"
#include "clinicdb/ZnData.h"
#include "devices/ZnConfig.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"

namespace {

// The SQL in Option and StoredOption spells this key as 'P''1', the quote doubled for a SQL
// literal, so changing kPanel means changing those literals too.
const QString kPanel = "P'1";  // a key holding a quote

// Each test builds its own clinic schema, points the product folder at it and opens a data module
// for kPanel, so options and the INI file come only from what the test itself writes.
class ZnConfigTest : public testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    clinic_ = std::make_unique<TestClinicSchema>();
    folder_.UseClinic(*clinic_);
    // The data module connects to the clinic the folder names.
    data_ = std::make_unique<TDmZnData>();
    data_->SetPanelKey(kPanel);
    // Tests count shown messages exactly (three in the missing-file test), so the count must start
    // from zero here.
    ClearShownMessages();
  }
  // A config of this panel on "znpanel.ini".
  std::unique_ptr<TZnConfig> Config() {
    // The config reads its options through data_, so it must not outlive the fixture.
    auto config = std::make_unique<TZnConfig>(*data_);
    // A bare file name: the tests find the written file under the folder's System directory (see
    // Ini()).
    config->SetIniFileName("znpanel.ini");
    return config;
  }
  // Only the value has its quotes doubled, so a key must not hold a quote; for example, the value
  // "it's" is written as 'it''s'.
  void Option(const QString& key, const QString& value) {
    clinic_->Sql(QStringLiteral("INSERT INTO WQOPTION VALUES ('ZADUZU', 'P''1', '%1', '%2')")
                     .arg(key, QString(value).replace("'", "''")));
  }
  // All rows of the panel under that key are joined with '|', so a duplicate row would show up as
  // "a|b" rather than hiding.
  QString StoredOption(const QString& key) {
    return clinic_->Sql(QStringLiteral("SELECT string_agg(SETUPVALUE, '|') FROM WQOPTION WHERE SETUPUSER = 'P''1' "
                                       "AND SETUPSECT = '%1'")
                            .arg(key));
  }
  QString Ini() const { return folder_.System() + "/znpanel.ini"; }

  // Members are destroyed in reverse order, so the data module goes first, then the folder, and
  // the schema last.
  std::unique_ptr<TestClinicSchema> clinic_;
  TestProductFolder folder_;
  std::unique_ptr<TDmZnData> data_;
};

}  // namespace

// Neither options nor an INI file exist yet, so every field below shows its built-in default.
TEST_F(ZnConfigTest, NewPanelPcGetsTheDefaults) {
  auto config = Config();
  config->LoadDevices();
  config->LoadState();
  EXPECT_TRUE(config->VideoDevice.isEmpty());
  EXPECT_TRUE(config->AudioDevice.isEmpty());
  EXPECT_FALSE(config->UseHDTV);
  EXPECT_TRUE(config->UseResolution);
  EXPECT_EQ(config->SubType, "YUY2");
  EXPECT_EQ(config->InputWidth, 640);
  EXPECT_EQ(config->InputHeight, 480);
  EXPECT_EQ(config->PictureSeconds, 3);
  EXPECT_EQ(config->CaptureWidth, 320);
  EXPECT_EQ(config->CaptureHeight, 240);
  EXPECT_EQ(config->MaxCaptureMinutes, 30);
  EXPECT_EQ(config->MaxCaptureSeconds, 0);
  EXPECT_EQ(config->StillFormat, 1);
  EXPECT_EQ(config->StillCompression, 8);
  EXPECT_EQ(config->Channels.Count(), 0);
  EXPECT_EQ(config->Schedules.Count(), 0);
  EXPECT_TRUE(config->PlayFiles.isEmpty());
  EXPECT_EQ(config->LastMedia, 0);
  EXPECT_EQ(config->ScreenRatio, 1);
  EXPECT_EQ(config->LastVideoSource, "TV");
  EXPECT_EQ(config->LastAnalogSource, 1);
  EXPECT_TRUE(config->AntennaInput);
  EXPECT_EQ(config->LastChannel, 11);
  EXPECT_FALSE(config->RepeatFiles);
  // A file name is set, so loading with no file and no options shows no message.
  EXPECT_TRUE(ShownMessages().isEmpty());
}

TEST_F(ZnConfigTest, WithoutAFileNameItSaysSoAndLoadsTheRest) {
  Option("LASTCHANNEL", "42");
  // No SetIniFileName here, unlike Config().
  TZnConfig config(*data_);
  config.LoadDevices();
  config.LoadState();
  config.SaveState();
  // Each of the three calls reports the missing name once, so the count is 3.
  EXPECT_EQ(ShownMessages().count("환경설정 파일(INI)이 지정되지 않았습니다"), 3);
  // The database options are still read without a file.
  EXPECT_EQ(config.LastChannel, 42);
  EXPECT_EQ(config.SubType, "YUY2");
  // Saving without a name must not create the file.
  EXPECT_FALSE(QFile::exists(Ini()));
}

TEST_F(ZnConfigTest, DevicesRoundTripThroughTheFileAndTheOptions) {
  auto saved = Config();
  saved->VideoDevice = "USB 캡처 장치";
  saved->UseHDTV = true;
  saved->HDTVDevice = "HDTV 수신기";
  saved->AnalogTVDevice = "아날로그 튜너";
  saved->AudioDevice = "HDMI 오디오";
  saved->UseResolution = false;
  saved->SubType = "UYVY";
  saved->InputWidth = 1280;
  saved->InputHeight = 720;
  saved->PictureSeconds = 7;
  saved->CaptureWidth = 640;
  saved->CaptureHeight = 360;
  saved->MaxCaptureMinutes = 5;
  saved->MaxCaptureSeconds = 30;
  saved->VideoCompressor = "x264enc";
  saved->AudioCompressor = "lamemp3enc";
  saved->StillFormat = 0;
  saved->StillCompression = 3;
  // The braces fill Number, AudioInput and VideoInput, as the checks below show: channel 9 gets
  // audio 1 and video 2.
  saved->Channels.AddNumber(9) = {9, 1, 2};
  saved->Channels.AddNumber(5) = {5, -1, 0};
  // S-Video has an empty brace list, so all ten of its values are zero.
  saved->PictureSettings = {{"Composite", {1, -2, 3, 0, 0, 0, 0, 0, 0, 9}}, {"S-Video", {}}};
  saved->SaveDevices();

  const QString text = ReadText(Ini());
  EXPECT_TRUE(text.contains("디비코 장치=0")) << text.toStdString();
  EXPECT_EQ(StoredOption("TV Chal CNT"), "2");
  // Channels are added as 9, then 5; saved by number, index 0 is 5 and index 1 is 9, whose audio
  // input 1 appears as "TV Audio1".
  EXPECT_EQ(StoredOption("TV Chal0"), "5");  // in list order, sorted by number
  EXPECT_EQ(StoredOption("TV Audio1"), "1");

  auto loaded = Config();
  loaded->LoadDevices();
  EXPECT_EQ(loaded->VideoDevice, saved->VideoDevice);
  EXPECT_TRUE(loaded->UseHDTV);
  EXPECT_EQ(loaded->HDTVDevice, saved->HDTVDevice);
  EXPECT_EQ(loaded->AnalogTVDevice, saved->AnalogTVDevice);
  EXPECT_EQ(loaded->AudioDevice, saved->AudioDevice);
  EXPECT_FALSE(loaded->UseResolution);
  EXPECT_EQ(loaded->SubType, "UYVY");
  EXPECT_EQ(loaded->InputWidth, 1280);
  EXPECT_EQ(loaded->InputHeight, 720);
  EXPECT_EQ(loaded->PictureSeconds, 7);
  EXPECT_EQ(loaded->CaptureWidth, 640);
  EXPECT_EQ(loaded->CaptureHeight, 360);
  EXPECT_EQ(loaded->MaxCaptureMinutes, 5);
  EXPECT_EQ(loaded->MaxCaptureSeconds, 30);
  EXPECT_EQ(loaded->VideoCompressor, "x264enc");
  EXPECT_EQ(loaded->AudioCompressor, "lamemp3enc");
  EXPECT_EQ(loaded->StillFormat, 0);
  EXPECT_EQ(loaded->StillCompression, 3);
  ASSERT_EQ(loaded->Channels.Count(), 2);
  EXPECT_EQ(loaded->Channels.ChannelAt(0).Number, 5);
  EXPECT_EQ(loaded->Channels.ChannelAt(0).VideoInput, 0);
  EXPECT_EQ(loaded->Channels.ChannelAt(1).AudioInput, 1);
  EXPECT_EQ(loaded->Channels.ChannelAt(1).VideoInput, 2);
  ASSERT_EQ(loaded->PictureSettings.size(), 2);
  ASSERT_NE(loaded->FindPictureSetting("Composite"), nullptr);
  EXPECT_EQ(loaded->FindPictureSetting("Composite")->Values, saved->PictureSettings[0].Values);
  // The lookup compares names case-sensitively.
  EXPECT_EQ(loaded->FindPictureSetting("composite"), nullptr);  // exact names only

  // The HDTV names are written only while HDTV is used.
  QFile::remove(Ini());
  saved->UseHDTV = false;
  saved->SaveDevices();
  EXPECT_FALSE(ReadText(Ini()).contains("HDTV 장치명"));
}

TEST_F(ZnConfigTest, StoredChannelsAndPictureSettingsAsTheyAreFound) {
  // Channel 7 under both keys is one channel: the second read updates it.
  Option("TV Chal CNT", "2");
  Option("TV Chal0", "7");
  Option("TV Audio0", "1");
  Option("TV Chal1", "7");
  Option("TV Audio1", "3");
  // Entry 1 is read as audio 3 and video -1; its audio 3 replaces entry 0's audio 1.
  Option("TV Video1", "x");  // not a number: the default
  TIniFile ini(Ini());
  // One source is named, but no values are written for it, so they load as zeros.
  ini.WriteInteger("화질설정", "소스개수", 1);
  ini.WriteString("화질설정", "소스0", "Composite");

  auto config = Config();
  // Channel 2 was added before loading, so the list ends as 2 then 7, which is why there are two
  // channels and 7 sits at index 1.
  config->Channels.AddNumber(2);  // a channel already in the list stays
  config->LoadDevices();
  ASSERT_EQ(config->Channels.Count(), 2);
  EXPECT_EQ(config->Channels.ChannelAt(1).Number, 7);
  EXPECT_EQ(config->Channels.ChannelAt(1).AudioInput, 3);
  EXPECT_EQ(config->Channels.ChannelAt(1).VideoInput, -1);
  ASSERT_EQ(config->PictureSettings.size(), 1);
  EXPECT_EQ(config->PictureSettings[0].SourceName, "Composite");
  EXPECT_EQ(config->PictureSettings[0].Values, (std::array<int, 10>{}));
}

TEST_F(ZnConfigTest, LastStateOptionsWinOverTheFileCopies) {
  auto saved = Config();
  saved->LastMedia = 3;
  saved->ScreenRatio = 2;
  saved->FixScreenSize = true;
  saved->LastVideoSource = "Composite";
  saved->LastAnalogSource = 4;
  saved->LastFrameworkSource = 2;
  saved->AntennaInput = false;
  saved->TunerDigitalMode = true;
  saved->LastChannel = 23;
  saved->RepeatFiles = true;
  saved->PlayFileDir = "/srv/kova/clips";
  saved->SaveState();
  // AntennaInput false is stored as "0".
  EXPECT_EQ(StoredOption("TUNERINPUTTYPE"), "0");
  // LastChannel is also copied into the INI file; the deletion below shows that the option, not
  // this copy, is read.
  EXPECT_TRUE(ReadText(Ini()).contains("TV채널=23"));

  auto loaded = Config();
  loaded->LoadState();
  EXPECT_EQ(loaded->LastMedia, 3);
  EXPECT_EQ(loaded->ScreenRatio, 2);
  EXPECT_TRUE(loaded->FixScreenSize);
  EXPECT_EQ(loaded->LastVideoSource, "Composite");
  EXPECT_EQ(loaded->LastAnalogSource, 4);
  EXPECT_EQ(loaded->LastFrameworkSource, 2);
  EXPECT_FALSE(loaded->AntennaInput);
  EXPECT_TRUE(loaded->TunerDigitalMode);
  EXPECT_EQ(loaded->LastChannel, 23);
  EXPECT_TRUE(loaded->RepeatFiles);
  EXPECT_EQ(loaded->PlayFileDir, "/srv/kova/clips");

  // A missing option gives its default, whatever the file's copy says.
  clinic_->Sql("DELETE FROM WQOPTION WHERE SETUPSECT IN ('LASTCHANNEL', 'REPEATFILE')");
  loaded->LoadState();
  // 11 and false are the defaults from NewPanelPcGetsTheDefaults.
  EXPECT_EQ(loaded->LastChannel, 11);
  EXPECT_FALSE(loaded->RepeatFiles);
}

TEST_F(ZnConfigTest, FlagsAndTunerInputAsStored) {
  const struct {
    const char* stored;  // nullptr: no option
    bool antenna, flag;
  } cases[] = {
      {nullptr, true, false}, {"", true, false},  {"1", true, true},
      {"0", false, false},    {"yes", false, false}, {" 1", false, false},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty table, so no row from an earlier case is read.
    clinic_->Sql("DELETE FROM WQOPTION");
    if (c.stored) {
      Option("TUNERINPUTTYPE", c.stored);
      Option("REPEATFILE", c.stored);
    }
    auto config = Config();
    config->LoadState();
    EXPECT_EQ(config->AntennaInput, c.antenna) << (c.stored ? c.stored : "(none)");
    EXPECT_EQ(config->RepeatFiles, c.flag) << (c.stored ? c.stored : "(none)");
  }
}

TEST_F(ZnConfigTest, OneBadNumberCostsOnlyItsOwnKey) {
  Option("LASTMEDIA", "tv");
  // The key is spelled as the config stores it.
  Option("SCREENRATION", "2");
  Option("LASTCHANNEL", "42");
  auto config = Config();
  config->LoadState();
  // "tv" is not a number, so LastMedia falls back to 0 while the other two keys still load.
  EXPECT_EQ(config->LastMedia, 0);
  EXPECT_EQ(config->ScreenRatio, 2);
  EXPECT_EQ(config->LastChannel, 42);
}

TEST_F(ZnConfigTest, PlaylistKeepsUnreachableFilesAndRenumbersOnSave) {
  // Five paths that do not exist, under keys FILE0 to FILE4.
  for (int i = 0; i < 5; ++i) Option(QStringLiteral("FILELIST FILE%1").arg(i), QStringLiteral("/share/gone/%1.mp4").arg(i));
  auto config = Config();
  config->LoadState();
  // The share is offline: the entries stay, so that saving does not lose them.
  ASSERT_EQ(config->PlayFiles.size(), 5);
  EXPECT_EQ(config->PlayFiles[4], "/share/gone/4.mp4");

  // A quote in a path checks the escaping; three entries replace five, so FILE3 and FILE4 must be
  // deleted on save.
  config->PlayFiles = {"/media/a.mp4", "/media/it's.jpg", "/media/c.swf"};
  config->SaveState();
  // Text order of the keys matches list order only while indexes stay below 10.
  EXPECT_EQ(clinic_->Sql("SELECT string_agg(SETUPSECT || '=' || SETUPVALUE, ',' ORDER BY SETUPSECT) FROM WQOPTION "
                         "WHERE SETUPSECT LIKE 'FILELIST FILE%'"),
            "FILELIST FILE0=/media/a.mp4,FILELIST FILE1=/media/it's.jpg,FILELIST FILE2=/media/c.swf");
  config->LoadState();
  EXPECT_EQ(config->PlayFiles, QStringList({"/media/a.mp4", "/media/it's.jpg", "/media/c.swf"}));
}

TEST_F(ZnConfigTest, ActiveScheduleWithContentChannelTimes) {
  // The first sub row is a TV item, whose time stays 0; the second is a content channel row with
  // 30 seconds.
  clinic_->Sql("INSERT INTO WQSCHMAIN VALUES ('P''1',2,'오후',1);"
               "INSERT INTO WQSCHSUB VALUES ('P''1',2,1,'','TV',7,1,0),('P''1',2,2,'건강채널','채널',3,0,30)");
  auto config = Config();
  config->LoadActive();
  ASSERT_EQ(config->Schedules.Count(), 2);
  EXPECT_EQ(config->Schedules.Items(0).Seconds, 0);
  // The defaults add 9 seconds of intro and closing to the row's 30.
  EXPECT_EQ(config->Schedules.Items(1).Seconds, 30 + 6 + 3);  // intro and closing by default

  Option("INTRO ADD TIME", "10");
  Option("OUTTO ADD TIME", "0");
  config->LoadDevices();  // reloads the schedule too
  // With intro 10 and closing 0: 30 + 10 + 0 = 40.
  EXPECT_EQ(config->Schedules.Items(1).Seconds, 40);

  // With the schedule marked unused, LoadActive finds none and clears the two items loaded before.
  clinic_->Sql("UPDATE WQSCHMAIN SET WQSMUSE = 0");
  config->LoadActive();
  EXPECT_EQ(config->Schedules.Count(), 0);
}
