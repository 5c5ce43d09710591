/*
 * Turns one panel's stored settings into the display's values. The constructor sets the defaults;
 * Load then reads each key through TDmZnData in a fixed order, falling back to those defaults or
 * to values already held. After reading, it moves the advert image and call sound into the shared
 * content folder by file name. The three path accessors turn the stored Windows-form paths into
 * native ones only when a file is opened. CallPhrases is a fixed table, separate from the
 * database, that maps a room's call phrase index to the words spoken and their voice file.
 */
#include "waitdisplay/WQConfig.h"

#include <algorithm>
#include <optional>

#include "clinicdb/TextHelpers.h"
#include "clinicdb/ZnData.h"
#include "platform/Folders.h"
#include "platform/Paths.h"

namespace {

QString ReadText(TDmZnData& data, const QString& key, const QString& def) {
  return data.GetPanelOption(key, def);
}

// Font sizes, colours and call phrase indexes are read through ReadNumberOr. Every other number
// key is read through ReadNumber.
int ReadNumber(TDmZnData& data, const QString& key, int def) { return data.GetPanelOptionNumber(key, def); }

int ReadNumberOr(TDmZnData& data, const QString& key, int def) { return data.GetPanelOptionNumberOr(key, def); }

TColor ReadColor(TDmZnData& data, const QString& key, TColor def) {
  // The stored number is used as the TColor value itself. The default is cast to int so it can
  // serve as the fallback.
  return static_cast<TColor>(ReadNumberOr(data, key, static_cast<int>(def)));
}

// The name after the last folder separator ("\", "/" or a drive's ":").
QString FileNamePart(const QString& path) {
  // Starting at -1 means that a path with no separator comes back whole, through mid(0).
  qsizetype pos = -1;
  for (QChar sep : {QLatin1Char('\\'), QLatin1Char('/'), QLatin1Char(':')})
    pos = std::max(pos, path.lastIndexOf(sep));
  // For example, "C:\adv\x.bmp" has its last '\' at 6, giving "x.bmp". "D:pic.bmp" has only ':' at
  // 1, giving "pic.bmp".
  return path.mid(pos + 1);
}

}  // namespace

const std::array<TCallPhrase, 31>& CallPhrases() {
  // The table is built once, on the first call, and each call returns the same object by
  // reference. Indexes 0 to 17 use file index + 4 (0 gives 004.WAV, 17 gives 021.WAV). From index
  // 18 the file is index + 5 (18 gives 023.WAV).
  static const std::array<TCallPhrase, 31> table = {{
      {QStringLiteral("진료실"), QStringLiteral("004.WAV")},
      {QStringLiteral("1진료실"), QStringLiteral("005.WAV")},
      {QStringLiteral("2진료실"), QStringLiteral("006.WAV")},
      {QStringLiteral("3진료실"), QStringLiteral("007.WAV")},
      {QStringLiteral("4진료실"), QStringLiteral("008.WAV")},
      {QStringLiteral("5진료실"), QStringLiteral("009.WAV")},
      {QStringLiteral("내과 진료실"), QStringLiteral("010.WAV")},
      {QStringLiteral("소아과 진료실"), QStringLiteral("011.WAV")},
      {QStringLiteral("정형외과 진료실"), QStringLiteral("012.WAV")},
      {QStringLiteral("가정의학과 진료실"), QStringLiteral("013.WAV")},
      {QStringLiteral("안과 진료실"), QStringLiteral("014.WAV")},
      {QStringLiteral("피부과 진료실"), QStringLiteral("015.WAV")},
      {QStringLiteral("산부인과 진료실"), QStringLiteral("016.WAV")},
      {QStringLiteral("외과 진료실"), QStringLiteral("017.WAV")},
      {QStringLiteral("일반외과 진료실"), QStringLiteral("018.WAV")},
      {QStringLiteral("이비인후과 진료실"), QStringLiteral("019.WAV")},
      {QStringLiteral("성형외과 진료실"), QStringLiteral("020.WAV")},
      {QStringLiteral("방사선과 진료실"), QStringLiteral("021.WAV")},
      // The voice files have no 022.
      {QStringLiteral("검사실"), QStringLiteral("023.WAV")},
      {QStringLiteral("물리치료실"), QStringLiteral("024.WAV")},
      {QStringLiteral("방사선실"), QStringLiteral("025.WAV")},
      {QStringLiteral("원무과"), QStringLiteral("026.WAV")},
      {QStringLiteral("접수실"), QStringLiteral("027.WAV")},
      {QStringLiteral("수납실"), QStringLiteral("028.WAV")},
      {QStringLiteral("주사실"), QStringLiteral("029.WAV")},
      {QStringLiteral("초음파실"), QStringLiteral("030.WAV")},
      {QStringLiteral("내시경실"), QStringLiteral("031.WAV")},
      {QStringLiteral("처치실"), QStringLiteral("032.WAV")},
      {QStringLiteral("검진실"), QStringLiteral("033.WAV")},
      {QStringLiteral("임상병리실"), QStringLiteral("034.WAV")},
      {QStringLiteral("약제실"), QStringLiteral("035.WAV")},
  }};
  return table;
}

TWQConfig::TWQConfig()
    : AdvText(DefaultAdvText()),
      AdvBackImage(ProgramFolder() + QStringLiteral("adv\\banner_back.bmp")),
      TellSoundFile(ProgramFolder() + QStringLiteral("skin\\notify.wav")) {
  // The colour fields have no in-class initialiser, so SetDefaults must run here. Load later uses
  // these fonts and colours as its fallbacks.
  SetDefaults();
}

QString TWQConfig::DefaultAdvText() {
  return QStringLiteral("\"미르온병원에 오신 것을 환영합니다!     \"");
}

QString TWQConfig::ProgramFolder() {
  // The trailing backslash lets callers append "adv\banner_back.bmp" or "skin\notify.wav" straight
  // on to form a Windows path.
  return WithTrailingBackslash(Paths::ToWindows(Folders::Executable()));
}

void TWQConfig::SetDefaults() {
  HeaderFont = TZnFont::Make(QStringLiteral("굴림"), 26, clNavy, true);
  Header2Font = TZnFont::Make(QStringLiteral("굴림"), 18, clPurple, false);
  ListFont = TZnFont::Make(QStringLiteral("굴림"), 18, clBlack, true);
  FooterFont = TZnFont::Make(QStringLiteral("굴림"), 20, clWhite, true);
  AdvFont = TZnFont::Make(QStringLiteral("굴림"), 36, clMaroon, true);
  TreatmentColor = 0x008000;
  EmergencyColor = 0x4080FF;
  ExamineColor = 0x004080;
  ReservationColor = 0xC08000;
  HoldColor = 0xC08000;
}

void TWQConfig::Load(TDmZnData& data) {
  // 1. Wait panel switches and the advert scroll value.
  HeaderVisible = data.GetPanelOptionBool(QStringLiteral("W LIST"), true);
  FooterVisible = data.GetPanelOptionBool(QStringLiteral("W PERSON"), true);
  DisplayOrder = data.GetPanelOptionBool(QStringLiteral("W SEQ"), true);
  DisplayType = data.GetPanelOptionBool(QStringLiteral("W TYPE"), true);
  DisplayTime = data.GetPanelOptionBool(QStringLiteral("W RESTIME"), false);
  DisplayPatient = data.GetPanelOptionBool(QStringLiteral("W PATIENT"), true);
  DisplayFullName = data.GetPanelOptionBool(QStringLiteral("W FULLNAME"), true);
  Header2Visible = data.GetPanelOptionBool(QStringLiteral("W SUBLIST"), false);
  ScrollPatient = data.GetPanelOptionBool(QStringLiteral("W SCROL"), true);
  ScrollPatientSpeed = ReadNumber(data, QStringLiteral("W SCROLSPE"), 3);
  ColCount = ReadNumber(data, QStringLiteral("W COL"), 1);
  RowCount = ReadNumber(data, QStringLiteral("W ROW"), 1);
  Toggled = data.GetPanelOptionBool(QStringLiteral("W TOGGLE"), false);
  ShowHeld = data.GetPanelOptionBool(QStringLiteral("W VIEWHOLD"), true);
  ToggleTime = ReadNumber(data, QStringLiteral("W TOGGLET"), 5);
  LeftList = data.GetPanelOptionBool(QStringLiteral("W LEFTLIST"), false);
  AdvScrollSpeed = ReadNumber(data, QStringLiteral("ADV SCROLSPE"), 1);

  // 2. Advert text and image. Quotes around a stored text keep its leading
  // and trailing blanks through storage; the default's quotes are shown.
  const QString advText = ReadText(data, QStringLiteral("ADV TEXT"), QString());
  // An empty stored text gives the default, and its quotes are shown. A stored "  hi  " in quotes
  // becomes "  hi  " with its blanks kept. A lone '"' has size 1, so it is kept as it is.
  if (advText.isEmpty())
    AdvText = DefaultAdvText();
  else if (advText.size() >= 2 && advText.startsWith(QLatin1Char('"')) && advText.endsWith(QLatin1Char('"')))
    AdvText = advText.mid(1, advText.size() - 2);
  else
    AdvText = advText;
  // Only the file name of this value survives, because step 8 rebuilds the path inside
  // ShareFolder.
  AdvBackImage = ReadText(data, QStringLiteral("ADV BACKIMG"), ProgramFolder() + QStringLiteral("adv\\banner_back.bmp"));

  // 3. Call popup and call sound.
  TellTime = ReadNumber(data, QStringLiteral("TELL TIME"), 5);
  TellSize = ReadNumber(data, QStringLiteral("TELL SIZE"), 1);
  TellWidth = ReadNumber(data, QStringLiteral("TELL WIDTH"), 546);
  TellHeight = ReadNumber(data, QStringLiteral("TELL HEIGHT"), 114);
  TellSoundFile = ReadText(data, QStringLiteral("TELL SOUNDFILE"), ProgramFolder() + QStringLiteral("skin\\notify.wav"));
  TellSound = data.GetPanelOptionBool(QStringLiteral("TELL SOUND"), true);

  // 4. Rooms of the wait panel: as many as there are keys, numbered from 0.
  WaitRooms.clear();
  // The keys are read by number from 0 to count − 1, so they must be numbered without gaps. With
  // keys 0 and 2 stored, count is 2: room 1 reads as empty and key 2 is never read.
  const int roomCount = data.CountPanelOptions(QStringLiteral("TVVIEW PCLIST%"), data.GetPanelKey());
  for (int n = 0; n < roomCount; ++n)
    WaitRooms << ReadText(data, QStringLiteral("TVVIEW PCLIST") + QString::number(n), QString());

  // 5. Treatment rooms with their call phrase and sub header line.
  RoomPhrases.clear();
  TreatmentRooms.clear();
  SubHeaderTexts.clear();
  QStringList rooms;
  data.GetPCList(rooms);
  // Using the same n for the room, "JINSOUND JIN"n and "W SUBTEXT JIN"n keeps RoomPhrases,
  // TreatmentRooms and SubHeaderTexts parallel. A room with no phrase key gets index 0, the first
  // table entry.
  for (int n = 0; n < rooms.size(); ++n) {
    const QString index = QString::number(n);
    RoomPhrases.append({rooms[n], ReadNumberOr(data, QStringLiteral("JINSOUND JIN") + index, 0)});
    TreatmentRooms << rooms[n];
    SubHeaderTexts << ReadText(data, QStringLiteral("W SUBTEXT JIN") + index, QString());
  }

  // 6. The editor's last selected rooms.
  JinSoundCurJin = ReadNumber(data, QStringLiteral("JINSOUND CURJIN"), 0);
  SubTextCurJin = ReadNumber(data, QStringLiteral("W SUBTEXT CURJIN"), 0);

  // 7. Shared content folder.
  QString share = ReadShareDirectory();
  // An empty share name falls back to the program folder, so ShareFolder always has a folder to
  // hold Adv and skin.
  if (share.isEmpty()) share = ProgramFolder();
  ShareFolder = WithTrailingBackslash(share, true);

  // 8. Only the file names of the advert image and the call sound count;
  // they are looked for in the shared folder.
  AdvBackImage = ShareFolder + QStringLiteral("Adv\\") + FileNamePart(AdvBackImage);
  TellSoundFile = ShareFolder + QStringLiteral("skin\\") + FileNamePart(TellSoundFile);

  // 9. Volumes.
  FlashVolume = ReadNumber(data, QStringLiteral("FLASH VOLUME"), 10);
  BkContentsVolume = ReadNumber(data, QStringLiteral("BK CONTENTS VOLUME"), 50);
  CallPatientVolume = ReadNumber(data, QStringLiteral("CALL PATIENT VOLUME"), 10);

  // 10, 11. Fonts and colours fall back to the values already held.
  LoadFont(data, HeaderFont, QStringLiteral("JINF"));
  LoadFont(data, ListFont, QStringLiteral("PATILF"));
  LoadFont(data, FooterFont, QStringLiteral("PATIF"));
  LoadFont(data, AdvFont, QStringLiteral("ADVF"));
  LoadFont(data, Header2Font, QStringLiteral("SJINF"));
  TreatmentColor = ReadColor(data, QStringLiteral("COLOR JINP"), TreatmentColor);
  EmergencyColor = ReadColor(data, QStringLiteral("COLOR EMERP"), EmergencyColor);
  ExamineColor = ReadColor(data, QStringLiteral("COLOR CHKP"), ExamineColor);
  ReservationColor = ReadColor(data, QStringLiteral("COLOR REVP"), ReservationColor);
  HoldColor = ReadColor(data, QStringLiteral("COLOR HOLD"), HoldColor);
}

void TWQConfig::LoadFont(TDmZnData& data, TZnFont& font, const QString& prefix) {
  font.Name = ReadText(data, prefix + QStringLiteral(" NAME"), font.Name);
  font.Size = ReadNumberOr(data, prefix + QStringLiteral(" Size"), font.Size);
  font.Color = ReadColor(data, prefix + QStringLiteral(" Color"), font.Color);
  // The style keys have no fallback. If "JINF Bold" is absent, HeaderFont, which SetDefaults made
  // bold, ends up not bold. Text such as "true" or "01" also turns a style off.
  const auto style = [&](const char* suffix) {
    return ReadText(data, prefix + QLatin1String(suffix), QString()) == QLatin1String("1");
  };
  font.Bold = style(" Bold");
  font.Italic = style(" Italic");
  font.Underline = style(" Underline");
  font.StrikeOut = style(" Strikeout");
}

QString TWQConfig::ShareFolderPath() const { return Paths::FromWindows(ShareFolder); }

// The field stays in the Windows form that the clinic's PCs share. It is converted to a native,
// case-insensitively resolved path only here, when the file is opened.
QString TWQConfig::AdvBackImagePath() const { return Paths::Resolve(Paths::FromWindows(AdvBackImage)); }

QString TWQConfig::TellSoundFilePath() const { return Paths::Resolve(Paths::FromWindows(TellSoundFile)); }
