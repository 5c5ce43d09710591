/*
 * Checks how TWQConfig::Load turns a panel key's WQOPTION rows, read through a TDmZnData, into
 * display settings. It covers defaults for missing keys, the accepted forms of flags, numbers,
 * colours and quoted text, and the shared folder and file names built from the registry's ShareDir
 * value. Each fixture test writes rows under a panel key of its own with Set, which replaces a
 * single key, and TearDown removes them all. Load reads keys in a fixed order and throws
 * EConvertError at a bad number, so fields after that key keep their earlier values. Outside the
 * fixture, one test reads treatment rooms from a clinic of its own and one checks the call phrase
 * table by index.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "TestClinic.h"
#include "clinicdb/ZnData.h"
#include "platform/Cp949.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "waitdisplay/WQConfig.h"

namespace {

// SetShareDir writes the ShareDir value under this key, and Load reads it back for the shared
// folder.
const QString kKovaKey = QStringLiteral("SOFTWARE\\Norvel\\KOVA");

// Doubles single quotes so a value can sit inside an SQL string literal; for example, it's becomes
// it''s.
QString Sql(const QString& text) { return QString(text).replace(QLatin1Char('\''), QStringLiteral("''")); }

// Options of a panel key of its own in the shared clinic; the registry is the
// test's own system folder, with no shared folder registered.
class WQConfigTest : public testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    folder_.PointAtTestServer();
    folder_.Use();
    // A unique key per test keeps its rows apart from other panels' rows in the shared clinic.
    key_ = UniqueName(QStringLiteral("WQ"));
    // The data module connects with the settings Use() has just read.
    data_ = std::make_unique<TDmZnData>();
    data_->SetPanelKey(key_);
  }
  // If SetUp stopped before naming the key, there are no rows to delete.
  void TearDown() override {
    if (!key_.isEmpty()) Clear();
  }
  // Delete then insert leaves exactly one row for the key, so a case loop can rewrite it. sect and
  // value are quoted with Sql, while key_ is used as generated.
  void Set(const QString& sect, const QString& value) {
    Psql(QStringLiteral("DELETE FROM WQOPTION WHERE SETUPUSER = '%1' AND SETUPSECT = '%2';"
                        "INSERT INTO WQOPTION VALUES ('ZADUZU', '%1', '%2', '%3')")
             .arg(key_, Sql(sect), Sql(value)));
  }
  // Removes every key of this panel, including rows left by an earlier case.
  void Clear() { Psql(QStringLiteral("DELETE FROM WQOPTION WHERE SETUPUSER = '%1'").arg(key_)); }
  // ASSERT_TRUE in a void helper only returns from the helper; the calling test goes on.
  static void SetShareDir(const QString& folder) {
    ASSERT_TRUE(Registry::WriteString(kKovaKey, QStringLiteral("ShareDir"), folder));
  }

  TestProductFolder folder_;
  QString key_;
  std::unique_ptr<TDmZnData> data_;
};

}  // namespace

TEST_F(WQConfigTest, EmptyStoreGivesTheDefaults) {
  TWQConfig cfg;
  // Values from an earlier load must all be replaced.
  cfg.HeaderVisible = cfg.FooterVisible = cfg.DisplayOrder = cfg.DisplayType = false;
  cfg.DisplayPatient = cfg.DisplayFullName = cfg.ScrollPatient = cfg.ShowHeld = cfg.TellSound = false;
  cfg.DisplayTime = cfg.Header2Visible = cfg.Toggled = cfg.LeftList = true;
  cfg.ScrollPatientSpeed = cfg.ColCount = cfg.RowCount = cfg.ToggleTime = cfg.AdvScrollSpeed = 7;
  cfg.TellTime = cfg.TellSize = cfg.TellWidth = cfg.TellHeight = 7;
  cfg.FlashVolume = cfg.BkContentsVolume = cfg.CallPatientVolume = cfg.JinSoundCurJin = cfg.SubTextCurJin = 7;
  cfg.WaitRooms = {QStringLiteral("old")};
  cfg.AdvText = QStringLiteral("old");
  // A new TWQConfig has a bold header font, so the later check that bold is off proves the missing
  // style keys turned it off.
  ASSERT_TRUE(cfg.HeaderFont.Bold);

  cfg.Load(*data_);

  EXPECT_TRUE(cfg.WaitRooms.isEmpty());
  EXPECT_EQ(cfg.ColCount, 1);
  EXPECT_EQ(cfg.RowCount, 1);
  EXPECT_TRUE(cfg.HeaderVisible);
  EXPECT_TRUE(cfg.FooterVisible);
  EXPECT_TRUE(cfg.DisplayOrder);
  EXPECT_TRUE(cfg.DisplayType);
  EXPECT_TRUE(cfg.DisplayPatient);
  EXPECT_TRUE(cfg.DisplayFullName);
  EXPECT_FALSE(cfg.DisplayTime);
  EXPECT_FALSE(cfg.Header2Visible);
  EXPECT_TRUE(cfg.ScrollPatient);
  EXPECT_EQ(cfg.ScrollPatientSpeed, 3);
  EXPECT_FALSE(cfg.Toggled);
  EXPECT_EQ(cfg.ToggleTime, 5);
  EXPECT_TRUE(cfg.ShowHeld);
  EXPECT_FALSE(cfg.LeftList);
  EXPECT_EQ(cfg.AdvScrollSpeed, 1);
  EXPECT_EQ(cfg.TellTime, 5);
  EXPECT_EQ(cfg.TellSize, 1);
  EXPECT_EQ(cfg.TellWidth, 546);
  EXPECT_EQ(cfg.TellHeight, 114);
  EXPECT_TRUE(cfg.TellSound);
  EXPECT_EQ(cfg.FlashVolume, 10);
  EXPECT_EQ(cfg.BkContentsVolume, 50);
  EXPECT_EQ(cfg.CallPatientVolume, 10);
  EXPECT_EQ(cfg.JinSoundCurJin, 0);
  EXPECT_EQ(cfg.SubTextCurJin, 0);

  // The welcome text keeps its quotes.
  EXPECT_EQ(cfg.AdvText, QStringLiteral("\"미르온병원에 오신 것을 환영합니다!     \""));
  // 15 Hangul syllables at two bytes each plus 11 ASCII characters (two quotes, three inner
  // spaces, the exclamation mark and five trailing spaces) give 41 bytes.
  EXPECT_EQ(Cp949::ByteLength(cfg.AdvText), 41);

  // No shared folder registered: the program's folder, in Windows form; the
  // default file names are looked for below it.
  const QString program = Paths::ToWindows(QCoreApplication::applicationDirPath()) + QStringLiteral("\\");
  EXPECT_EQ(cfg.ShareFolder, program);
  EXPECT_EQ(cfg.AdvBackImage, program + QStringLiteral("Adv\\banner_back.bmp"));
  EXPECT_EQ(cfg.TellSoundFile, program + QStringLiteral("skin\\notify.wav"));
  // ShareFolder and the file names are kept in Windows form with backslashes, while
  // ShareFolderPath gives the local form with slashes.
  EXPECT_EQ(cfg.ShareFolderPath(), QCoreApplication::applicationDirPath() + QStringLiteral("/"));

  // Fonts keep their default faces, sizes and colours, but the missing style
  // keys turn bold off.
  const struct {
    const TZnFont& font;
    int size;
    TColor color;
  } fonts[] = {
      {cfg.HeaderFont, 26, 0x800000}, {cfg.Header2Font, 18, 0x800080}, {cfg.ListFont, 18, 0x000000},
      {cfg.FooterFont, 20, 0xFFFFFF}, {cfg.AdvFont, 36, 0x000080},
  };
  for (const auto& f : fonts) {
    EXPECT_EQ(f.font.Name, QStringLiteral("굴림"));
    EXPECT_EQ(f.font.Size, f.size);
    EXPECT_EQ(f.font.Color, f.color);
    EXPECT_FALSE(f.font.Bold || f.font.Italic || f.font.Underline || f.font.StrikeOut) << f.size;
  }
  // Default colours for each kind of patient status; each stays until a valid colour key replaces
  // it.
  EXPECT_EQ(cfg.TreatmentColor, 0x008000u);
  EXPECT_EQ(cfg.EmergencyColor, 0x4080FFu);
  EXPECT_EQ(cfg.ExamineColor, 0x004080u);
  EXPECT_EQ(cfg.ReservationColor, 0xC08000u);
  EXPECT_EQ(cfg.HoldColor, 0xC08000u);

  // The skin record carries its own defaults.
  EXPECT_EQ(cfg.Skin.RoomNameFont.Name, QStringLiteral("돋움"));
  EXPECT_EQ(cfg.Skin.RoomNameFont.Size, 20);
  EXPECT_TRUE(cfg.Skin.RoomNameFont.Bold);
  EXPECT_EQ(cfg.Skin.CountFont.Name, QStringLiteral("굴림"));
  EXPECT_EQ(cfg.Skin.AdvertFont.Size, 28);
  EXPECT_EQ(cfg.Skin.EmergencyColor, 0x0000FFu);
  EXPECT_EQ(cfg.Skin.ReservationColor, 0xFF0000u);
}

TEST_F(WQConfigTest, FlagsReadOneAndZeroOnly) {
  // Flags are trimmed, and then only "1" and "0" count. Anything else, the empty string included,
  // gives the key's default, which is why "yes" turns W LIST on and W RESTIME off.
  const struct {
    const char* stored;
    bool header;  // "W LIST", default on
    bool time;    // "W RESTIME", default off
  } cases[] = {
      {"1", true, true}, {" 1 ", true, true}, {"0", false, false}, {" 0", false, false},
      {"yes", true, false}, {"2", true, false}, {"", true, false},
  };
  for (const auto& c : cases) {
    Set(QStringLiteral("W LIST"), QString::fromUtf8(c.stored));
    Set(QStringLiteral("W RESTIME"), QString::fromUtf8(c.stored));
    TWQConfig cfg;
    cfg.Load(*data_);
    EXPECT_EQ(cfg.HeaderVisible, c.header) << '"' << c.stored << '"';
    EXPECT_EQ(cfg.DisplayTime, c.time) << '"' << c.stored << '"';
  }
}

TEST_F(WQConfigTest, NumbersAreDecimalIntegers) {
  const struct {
    const char* stored;
    int cols;  // "W COL", default 1
  } good[] = {{"3", 3}, {"", 1}, {"-2", -2}, {"+4", 4}, {" 8", 8}, {"007", 7}, {"2147483647", 2147483647}};
  // Accepted forms are an optional sign, leading spaces and leading zeros, up to the int maximum;
  // an empty value gives the default.
  for (const auto& c : good) {
    Set(QStringLiteral("W COL"), QString::fromUtf8(c.stored));
    TWQConfig cfg;
    cfg.Load(*data_);
    EXPECT_EQ(cfg.ColCount, c.cols) << '"' << c.stored << '"';
  }

  // These are rejected with EConvertError: a trailing space, a fraction, hex, another prefix,
  // letters, a lone sign, and one past the int maximum. The message quotes the value and names the
  // key.
  for (const char* bad : {"abc", "1.5", "4 ", "0x10", "$10", "1a2", "-", "2147483648"}) {
    Set(QStringLiteral("W COL"), QString::fromUtf8(bad));
    TWQConfig cfg;
    try {
      cfg.Load(*data_);
      ADD_FAILURE() << "no error for \"" << bad << '"';
    } catch (const EConvertError& e) {
      const QString message = QString::fromStdString(e.what());
      EXPECT_TRUE(message.contains(QStringLiteral("'%1'").arg(QString::fromUtf8(bad)))) << e.what();
      EXPECT_TRUE(message.contains(QStringLiteral("W COL"))) << e.what();
    }
  }
  // Removes the bad W COL so the fallback part below does not throw on it.
  Clear();

  // Colours, font sizes and call phrases fall back instead.
  Set(QStringLiteral("COLOR JINP"), QStringLiteral("abc"));
  Set(QStringLiteral("COLOR EMERP"), QStringLiteral("255"));
  // Read as unsigned, -16777201 is 2^32 - 16777201 = 0xFF00000F, so a negative colour wraps into
  // the high byte instead of falling back.
  Set(QStringLiteral("COLOR REVP"), QStringLiteral("-16777201"));
  Set(QStringLiteral("PATILF Size"), QStringLiteral("big"));
  TWQConfig cfg;
  // Preset values show that a bad colour or font size keeps whatever the field held before.
  cfg.TreatmentColor = 0x123456;
  cfg.ListFont.Size = 44;
  ASSERT_NO_THROW(cfg.Load(*data_));
  EXPECT_EQ(cfg.TreatmentColor, 0x123456u);
  // A valid colour is taken as stored: 255 becomes 0x0000FF.
  EXPECT_EQ(cfg.EmergencyColor, 0x0000FFu);
  EXPECT_EQ(cfg.ReservationColor, 0xFF00000Fu);
  EXPECT_EQ(cfg.ListFont.Size, 44);
}

// A number that is not a number stops Load at its key: what was read before
// it is kept, everything after it keeps its earlier value. The probes are
// in load order; each bad key sits between two of them.
TEST_F(WQConfigTest, ConversionErrorStopsLoadAtItsKey) {
  SetShareDir(QStringLiteral("D:\\share"));
  // Rows listed in load order; each key named in the cases below sits between two probes.
  const QList<QPair<QString, QString>> stored = {
      {"W LIST", "0"},          {"W SCROLSPE", "2"},         {"W TOGGLET", "9"},
      {"ADV SCROLSPE", "4"},    {"ADV TEXT", "광고"},        {"ADV BACKIMG", "sea.bmp"},
      {"TELL WIDTH", "600"},    {"TELL HEIGHT", "200"},      {"TVVIEW PCLIST0", "R1"},
      {"JINSOUND CURJIN", "1"}, {"FLASH VOLUME", "30"},      {"CALL PATIENT VOLUME", "77"},
      {"JINF Size", "40"},      {"COLOR HOLD", "255"},
  };
  struct Probe {
    int order;
    std::function<bool(const TWQConfig&)> loaded;
  };
  // Probes are numbered by where Load reaches them. AdvBackImage (65) is built from the share
  // folder (60), so it comes after it.
  const Probe probes[] = {
      {10, [](const TWQConfig& c) { return !c.HeaderVisible; }},
      {20, [](const TWQConfig& c) { return c.ToggleTime == 9; }},
      {30, [](const TWQConfig& c) { return c.AdvText == QStringLiteral("광고"); }},
      {40, [](const TWQConfig& c) { return c.TellHeight == 200; }},
      {50, [](const TWQConfig& c) { return c.WaitRooms == QStringList{QStringLiteral("R1")}; }},
      {60, [](const TWQConfig& c) { return c.ShareFolder == QStringLiteral("D:\\share\\"); }},
      {65, [](const TWQConfig& c) { return c.AdvBackImage == QStringLiteral("D:\\share\\Adv\\sea.bmp"); }},
      {75, [](const TWQConfig& c) { return c.CallPatientVolume == 77; }},
      {80, [](const TWQConfig& c) { return c.HeaderFont.Size == 40; }},
      {90, [](const TWQConfig& c) { return c.HoldColor == 255u; }},
  };
  const struct {
    const char* badKey;
    int order;
  } cases[] = {
      {"W SCROLSPE", 15}, {"ADV SCROLSPE", 25}, {"TELL WIDTH", 35}, {"JINSOUND CURJIN", 55},
      {"FLASH VOLUME", 70}, {nullptr, 100},
  };
  // For example, with TELL WIDTH bad (order 35), probes 10, 20 and 30 hold, while TellHeight at 40
  // and everything after it keep their preset or default values.
  for (const auto& c : cases) {
    Clear();
    // Only the case's bad key gets "abc"; the last case has no bad key and loads every row.
    for (const auto& [sect, value] : stored)
      Set(sect, c.badKey && sect == QLatin1String(c.badKey) ? QStringLiteral("abc") : value);
    TWQConfig cfg;
    // Preset so that a step Load never reached shows its old value, not one that could equal a
    // default.
    cfg.WaitRooms = {QStringLiteral("before")};
    cfg.ShareFolder = QStringLiteral("before");
    if (c.badKey)
      EXPECT_THROW(cfg.Load(*data_), EConvertError) << c.badKey;
    else
      EXPECT_NO_THROW(cfg.Load(*data_));
    for (const Probe& p : probes)
      EXPECT_EQ(p.loaded(cfg), p.order < c.order) << (c.badKey ? c.badKey : "none") << ", probe " << p.order;
  }
}

TEST_F(WQConfigTest, WaitRoomsCountTheirKeys) {
  // Keys for n = 0 and n = 2 only: two keys give rooms 0 and 1.
  Set(QStringLiteral("TVVIEW PCLIST0"), QStringLiteral("ROOM_A"));
  Set(QStringLiteral("TVVIEW PCLIST2"), QStringLiteral("ROOM_C"));
  TWQConfig cfg;
  cfg.Load(*data_);
  EXPECT_EQ(cfg.WaitRooms, (QStringList{QStringLiteral("ROOM_A"), QString()}));

  // The count is of this panel's keys only.
  const QString other = UniqueName(QStringLiteral("WQ"));
  Psql(QStringLiteral("INSERT INTO WQOPTION VALUES ('ZADUZU','%1','TVVIEW PCLIST1','X')").arg(other));
  // Another panel's PCLIST1 neither counts toward the length nor fills the gap; the list stays two
  // entries long.
  cfg.Load(*data_);
  Psql(QStringLiteral("DELETE FROM WQOPTION WHERE SETUPUSER = '%1'").arg(other));
  EXPECT_EQ(cfg.WaitRooms.size(), 2);
}

TEST_F(WQConfigTest, AdvertTextLosesOnlySurroundingQuotes) {
  // Quotes come off only when the text is at least two characters long and both begins and ends
  // with one. Inner quotes stay, and a lone quote is kept.
  const struct {
    const char* stored;
    const char* shown;
  } cases[] = {
      {"\"  Welcome  \"", "  Welcome  "},
      {"\"a\"b\"", "a\"b"},
      {"\"\"", ""},
      {"\"\"\"\"", "\"\""},
      {"\"open", "\"open"},
      {"close\"", "close\""},
      {"plain text", "plain text"},
      {"\"", "\""},
  };
  for (const auto& c : cases) {
    Set(QStringLiteral("ADV TEXT"), QString::fromUtf8(c.stored));
    TWQConfig cfg;
    cfg.Load(*data_);
    EXPECT_EQ(cfg.AdvText, QString::fromUtf8(c.shown)) << c.stored;
  }
}

TEST_F(WQConfigTest, SharedFolderAndFileNames) {
  const struct {
    const char* shareDir;
    const char* image;
    const char* sound;
    const char* folder;
    const char* imageFile;
    const char* soundFile;
  } cases[] = {
      {"D:\\share\\", "C:\\img\\sea.bmp", "ding.wav", "D:\\share\\", "D:\\share\\Adv\\sea.bmp",
       "D:\\share\\skin\\ding.wav"},
      {"C:\\Program Files\\media", "a b.bmp", "C:\\x\\y\\call me.wav", "C:\\ProgramFiles\\media\\",
       "C:\\ProgramFiles\\media\\Adv\\a b.bmp", "C:\\ProgramFiles\\media\\skin\\call me.wav"},
      {"\\\\srv\\share", "C:sea.bmp", "skin/ding.wav", "\\\\srv\\share\\", "\\\\srv\\share\\Adv\\sea.bmp",
       "\\\\srv\\share\\skin\\ding.wav"},
  };
  for (const auto& c : cases) {
    SetShareDir(QString::fromUtf8(c.shareDir));
    Set(QStringLiteral("ADV BACKIMG"), QString::fromUtf8(c.image));
    Set(QStringLiteral("TELL SOUNDFILE"), QString::fromUtf8(c.sound));
    TWQConfig cfg;
    cfg.Load(*data_);
    EXPECT_EQ(cfg.ShareFolder, QString::fromUtf8(c.folder)) << c.shareDir;
    EXPECT_EQ(cfg.AdvBackImage, QString::fromUtf8(c.imageFile)) << c.image;
    EXPECT_EQ(cfg.TellSoundFile, QString::fromUtf8(c.soundFile)) << c.sound;
  }

  // An empty registry value means the program's folder.
  SetShareDir(QString());
  TWQConfig cfg;
  cfg.Load(*data_);
  EXPECT_EQ(cfg.ShareFolder, Paths::ToWindows(QCoreApplication::applicationDirPath()) + QStringLiteral("\\"));
}

TEST_F(WQConfigTest, FilesAreFoundInTheSharedFolderWhateverTheirCase) {
  // The files on disk differ in case from the configured names (ADV against Adv, Sea.BMP against
  // sea.bmp, Skin against skin). The Path functions return the names as found on disk.
  QTemporaryDir dir;
  ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/share/ADV")));
  ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/share/Skin")));
  for (const char* name : {"/share/ADV/Sea.BMP", "/share/Skin/ding.WAV"}) {
    QFile f(dir.path() + QLatin1String(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  // The shared folder is registered in Windows form, as the tool writes it.
  SetShareDir(Paths::ToWindows(dir.path() + QStringLiteral("/share")));
  Set(QStringLiteral("ADV BACKIMG"), QStringLiteral("C:\\img\\sea.bmp"));
  Set(QStringLiteral("TELL SOUNDFILE"), QStringLiteral("DING.wav"));
  TWQConfig cfg;
  cfg.Load(*data_);
  EXPECT_EQ(cfg.ShareFolderPath(), dir.path() + QStringLiteral("/share/"));
  // The image is configured with its own folder (C:\img), yet only its file name is looked up
  // below the shared folder.
  EXPECT_EQ(cfg.AdvBackImagePath(), dir.path() + QStringLiteral("/share/ADV/Sea.BMP"));
  EXPECT_EQ(cfg.TellSoundFilePath(), dir.path() + QStringLiteral("/share/Skin/ding.WAV"));
}

TEST_F(WQConfigTest, FontsAndColoursKeepTheLastLoadedValue) {
  Set(QStringLiteral("JINF NAME"), QStringLiteral("바탕"));
  Set(QStringLiteral("JINF Size"), QStringLiteral("30"));
  Set(QStringLiteral("JINF Color"), QStringLiteral("255"));
  Set(QStringLiteral("JINF Bold"), QStringLiteral("1"));
  Set(QStringLiteral("JINF Italic"), QStringLiteral(" 1"));  // only exactly "1" is on
  Set(QStringLiteral("JINF Underline"), QStringLiteral("1"));
  // "true" is not "1", so strikeout stays off; style keys accept only an exact "1", unlike the
  // trimmed flags.
  Set(QStringLiteral("JINF Strikeout"), QStringLiteral("true"));
  Set(QStringLiteral("SJINF Bold"), QStringLiteral("1"));
  Set(QStringLiteral("COLOR CHKP"), QStringLiteral("65280"));
  Set(QStringLiteral("W LIST"), QStringLiteral("0"));
  Set(QStringLiteral("W COL"), QStringLiteral("4"));
  TWQConfig cfg;
  // JINF keys feed HeaderFont, SJINF feeds Header2Font, and COLOR CHKP feeds ExamineColor.
  cfg.Load(*data_);
  EXPECT_EQ(cfg.HeaderFont.Name, QStringLiteral("바탕"));
  EXPECT_EQ(cfg.HeaderFont.Size, 30);
  EXPECT_EQ(cfg.HeaderFont.Color, 0x0000FFu);
  EXPECT_TRUE(cfg.HeaderFont.Bold);
  EXPECT_FALSE(cfg.HeaderFont.Italic);
  EXPECT_TRUE(cfg.HeaderFont.Underline);
  EXPECT_FALSE(cfg.HeaderFont.StrikeOut);
  EXPECT_TRUE(cfg.Header2Font.Bold);
  EXPECT_EQ(cfg.ExamineColor, 0x00FF00u);
  EXPECT_FALSE(cfg.HeaderVisible);
  EXPECT_EQ(cfg.ColCount, 4);

  // The keys disappear: fonts and colours keep what was loaded, styles go
  // off, flags and numbers return to their defaults.
  Clear();
  Set(QStringLiteral("JINF NAME"), QString());  // empty keeps the face
  cfg.Load(*data_);
  EXPECT_EQ(cfg.HeaderFont.Name, QStringLiteral("바탕"));
  EXPECT_EQ(cfg.HeaderFont.Size, 30);
  EXPECT_EQ(cfg.HeaderFont.Color, 0x0000FFu);
  EXPECT_FALSE(cfg.HeaderFont.Bold || cfg.HeaderFont.Underline);
  EXPECT_FALSE(cfg.Header2Font.Bold);
  EXPECT_EQ(cfg.ExamineColor, 0x00FF00u);
  EXPECT_TRUE(cfg.HeaderVisible);
  EXPECT_EQ(cfg.ColCount, 1);

  // SetDefaults brings the fonts and colours back.
  cfg.SetDefaults();
  EXPECT_EQ(cfg.HeaderFont.Name, QStringLiteral("굴림"));
  EXPECT_EQ(cfg.HeaderFont.Size, 26);
  EXPECT_TRUE(cfg.HeaderFont.Bold);
  EXPECT_EQ(cfg.ExamineColor, 0x004080u);
}

// The treatment rooms are those of a clinic of its own, so that its PCINFO
// holds exactly the rows of the test.
TEST(WQConfigRooms, TreatmentRoomsWithPhrasesAndSubHeaders) {
  REQUIRE_TEST_SERVER();
  TestClinicSchema clinic;
  TestProductFolder folder;
  folder.UseClinic(clinic);
  // DESK (0) and LAB (7) are left out. The other rows are inserted out of order but must come back
  // as ROOMA, ROOMB, ROOMC.
  clinic.Sql(QStringLiteral("INSERT INTO PCINFO VALUES ('ROOMB','10.0.0.2',2),('DESK','10.0.0.3',0),"
                            "('ROOMA','10.0.0.1',1),('ROOMC','10.0.0.4',6),('LAB','10.0.0.5',7)"));
  // Per-room keys are indexed by the room's position. JIN1 'x' is not a number and gives phrase 0
  // without throwing, and the missing W SUBTEXT JIN1 gives an empty sub-header.
  clinic.Sql(QStringLiteral(
      "INSERT INTO WQOPTION VALUES ('ZADUZU','P1','JINSOUND JIN0','7'),('ZADUZU','P1','JINSOUND JIN1','x'),"
      "('ZADUZU','P1','JINSOUND JIN2','18'),('ZADUZU','P1','W SUBTEXT JIN0','진료의: 김'),"
      "('ZADUZU','P1','W SUBTEXT JIN2','수술중'),('ZADUZU','P1','JINSOUND CURJIN','2'),"
      "('ZADUZU','P1','W SUBTEXT CURJIN','1'),"
      // Another panel's keys are not this panel's.
      "('ZADUZU','P2','JINSOUND JIN1','9'),('ZADUZU','P2','W SUBTEXT JIN1','다른 패널')"));
  TDmZnData data;
  data.SetPanelKey(QStringLiteral("P1"));
  TWQConfig cfg;
  // Preset so the check proves Load replaced the list.
  cfg.TreatmentRooms = {QStringLiteral("old")};
  cfg.Load(data);
  const QStringList rooms = {QStringLiteral("ROOMA"), QStringLiteral("ROOMB"), QStringLiteral("ROOMC")};
  EXPECT_EQ(cfg.TreatmentRooms, rooms);
  EXPECT_EQ(cfg.SubHeaderTexts, (QStringList{QStringLiteral("진료의: 김"), QString(), QStringLiteral("수술중")}));
  const QList<QPair<QString, int>> phrases = {{rooms[0], 7}, {rooms[1], 0}, {rooms[2], 18}};
  EXPECT_EQ(cfg.RoomPhrases, phrases);
  EXPECT_EQ(cfg.JinSoundCurJin, 2);
  EXPECT_EQ(cfg.SubTextCurJin, 1);
  // ROOMC's phrase 18 indexes the call phrase table, whose entries the next test checks.
  EXPECT_EQ(CallPhrases()[cfg.RoomPhrases[2].second].Destination, QStringLiteral("검사실"));
}

// Maps each index to the destination text and the sound file name; the indexes are the values
// stored in the JINSOUND keys.
TEST(WQConfigPhrases, CallPhraseTable) {
  const struct {
    int index;
    const char* destination;
    const char* file;
  } cases[] = {
      {0, "진료실", "004.WAV"},           {1, "1진료실", "005.WAV"},
      {5, "5진료실", "009.WAV"},          {6, "내과 진료실", "010.WAV"},
      {9, "가정의학과 진료실", "013.WAV"}, {15, "이비인후과 진료실", "019.WAV"},
      {16, "성형외과 진료실", "020.WAV"},  {17, "방사선과 진료실", "021.WAV"},
      {18, "검사실", "023.WAV"},           {19, "물리치료실", "024.WAV"},
      {29, "임상병리실", "034.WAV"},       {30, "약제실", "035.WAV"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CallPhrases()[c.index].Destination, QString::fromUtf8(c.destination)) << c.index;
    EXPECT_EQ(CallPhrases()[c.index].SoundFile, QString::fromUtf8(c.file)) << c.index;
  }
  // Every other entry: the next file number, skipping 022.
  for (int i = 1; i < 31; ++i) {
    // left(3).toInt reads "004" as 4, so leading zeros do not matter.
    const int prev = CallPhrases()[i - 1].SoundFile.left(3).toInt();
    EXPECT_EQ(CallPhrases()[i].SoundFile.left(3).toInt(), prev + (i == 18 ? 2 : 1)) << i;
    EXPECT_TRUE(CallPhrases()[i].SoundFile.endsWith(QStringLiteral(".WAV"))) << i;
  }
}
