/*
 * Saves a panel's display settings as WQOPTION rows and reads and writes skin INI files.
 * SaveWQConfig opens a TToolTransaction and hands a TOptionWriter to WriteAll, which turns each
 * TWQConfig field into one keyed row through Text. Because the writer never catches, the first
 * database error leaves WriteAll, the transaction rolls back, and the registry share folder is
 * left alone. Skin files go through TIniFile, and one table of pointers to members drives both the
 * colour reads and the colour writes.
 */
#include "configtool/data/WQConfigSave.h"

#include <QFile>
#include <algorithm>
#include <QFileInfo>

#include "clinicdb/TextHelpers.h"
#include "clinicdb/TsQuery.h"
#include "configtool/data/Sharedir.h"
#include "configtool/data/ToolLog.h"
#include "configtool/data/ZnToolData.h"
#include "platform/Cp949.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "waitdisplay/WQConfig.h"

namespace {

// The name after the last folder separator.
QString FileNamePart(const QString& path) {
  // Starts at -1, so a path with no separator is returned whole. For "C:\img\a.png" the last '\'
  // is at 6 and the result is "a.png"; a ':' counts as well, so "C:a.png" also gives "a.png".
  qsizetype pos = -1;
  for (QChar sep : {QLatin1Char('\\'), QLatin1Char('/'), QLatin1Char(':')}) pos = std::max(pos, path.lastIndexOf(sep));
  return path.mid(pos + 1);
}

// Option writes that let every database error pass, so that the first one
// ends the transaction (the data module's own writers show each error and go
// on).
class TOptionWriter {
 public:
  // Every statement the writer sends filters on, or inserts, this SETUPUSER value.
  explicit TOptionWriter(const QString& user) : user_(user) {}

  // Upsert in two steps: a COUNT on the section and user, then either an UPDATE or an INSERT with
  // a fixed room value. The two statements are only atomic through the caller's transaction.
  void Text(const QString& sect, const QString& value) {
    query_.Close();
    query_.SQL = QStringList{QStringLiteral("SELECT COUNT(*) AS CNT FROM WQOPTION WHERE SETUPSECT = ") +
                             QuotedStr(sect) + QStringLiteral(" AND SETUPUSER = ") + QuotedStr(user_)};
    query_.OpenQuery();
    // Both no result row and a count of 0 lead to an INSERT.
    const bool exists = !query_.Eof() && query_.FieldByName(QStringLiteral("CNT")).AsInteger() > 0;
    query_.Close();
    if (exists)
      Exec(QStringLiteral("UPDATE WQOPTION SET SETUPVALUE = ") + QuotedStr(value) +
           QStringLiteral(" WHERE SETUPSECT = ") + QuotedStr(sect) + QStringLiteral(" AND SETUPUSER = ") +
           QuotedStr(user_));
    else
      Exec(QStringLiteral("INSERT INTO WQOPTION(SETUPROOM,SETUPUSER,SETUPSECT,SETUPVALUE) VALUES(") +
           QuotedStr(QStringLiteral("ZADUZU")) + QLatin1Char(',') + QuotedStr(user_) + QLatin1Char(',') +
           QuotedStr(sect) + QLatin1Char(',') + QuotedStr(value) + QLatin1Char(')'));
  }
  void Number(const QString& sect, int value) { Text(sect, QString::number(value)); }
  // Flags are stored as the text "1" or "0", the same as Number gives for 1 and 0.
  void Flag(const QString& sect, bool value) { Text(sect, value ? QStringLiteral("1") : QStringLiteral("0")); }
  void Delete(const QString& sect) {
    Exec(QStringLiteral("DELETE FROM WQOPTION WHERE SETUPSECT = ") + QuotedStr(sect) +
         QStringLiteral(" AND SETUPUSER = ") + QuotedStr(user_));
  }
  // The pattern goes to SQL LIKE, so '%' matches any run of characters. No result row counts as 0.
  int Count(const QString& pattern) {
    query_.Close();
    query_.SQL = QStringList{QStringLiteral("SELECT COUNT(*) AS CNT FROM WQOPTION WHERE SETUPSECT like ") +
                             QuotedStr(pattern) + QStringLiteral(" AND SETUPUSER = ") + QuotedStr(user_)};
    query_.OpenQuery();
    const int count = query_.Eof() ? 0 : query_.FieldByName(QStringLiteral("CNT")).AsInteger();
    query_.Close();
    return count;
  }
  // Writes seven rows named prefix plus a blank plus a field. For prefix "JINF" these are "JINF
  // NAME", "JINF Size" and so on. The colour is stored as its int value, and each style as 0 or 1.
  void Font(const TZnFont& font, const QString& prefix) {
    Text(prefix + QStringLiteral(" NAME"), font.Name);
    Number(prefix + QStringLiteral(" Size"), font.Size);
    Number(prefix + QStringLiteral(" Color"), static_cast<int>(font.Color));
    Number(prefix + QStringLiteral(" Bold"), font.Bold ? 1 : 0);
    Number(prefix + QStringLiteral(" Italic"), font.Italic ? 1 : 0);
    Number(prefix + QStringLiteral(" Underline"), font.Underline ? 1 : 0);
    Number(prefix + QStringLiteral(" Strikeout"), font.StrikeOut ? 1 : 0);
  }

 private:
  // There is no catch here: an error from ExecQuery goes up through WriteAll to SaveWQConfig, and
  // that ends the whole save.
  void Exec(const QString& statement) {
    query_.Close();
    query_.SQL = QStringList{statement};
    query_.ExecQuery();
  }
  QString user_;
  TtsQuery query_;
};

// Image and sound paths are stored as file names only, through FileNamePart; the folder part is
// dropped.
void WriteAll(const TWQConfig& c, TOptionWriter& w) {
  w.Flag(QStringLiteral("W LIST"), c.HeaderVisible);
  w.Flag(QStringLiteral("W PERSON"), c.FooterVisible);
  w.Flag(QStringLiteral("W SEQ"), c.DisplayOrder);
  w.Flag(QStringLiteral("W TYPE"), c.DisplayType);
  w.Flag(QStringLiteral("W RESTIME"), c.DisplayTime);
  w.Flag(QStringLiteral("W PATIENT"), c.DisplayPatient);
  w.Flag(QStringLiteral("W FULLNAME"), c.DisplayFullName);
  w.Flag(QStringLiteral("W SCROL"), c.ScrollPatient);
  w.Number(QStringLiteral("W SCROLSPE"), c.ScrollPatientSpeed);
  w.Number(QStringLiteral("W COL"), c.ColCount);
  w.Number(QStringLiteral("W ROW"), c.RowCount);
  w.Flag(QStringLiteral("W TOGGLE"), c.Toggled);
  w.Flag(QStringLiteral("W VIEWHOLD"), c.ShowHeld);
  w.Number(QStringLiteral("W TOGGLET"), c.ToggleTime);
  w.Flag(QStringLiteral("W LEFTLIST"), c.LeftList);
  w.Flag(QStringLiteral("W SUBLIST"), c.Header2Visible);
  w.Number(QStringLiteral("ADV SCROLSPE"), c.AdvScrollSpeed);
  w.Text(QStringLiteral("ADV TEXT"), c.AdvText);
  w.Text(QStringLiteral("ADV BACKIMG"), FileNamePart(c.AdvBackImage));
  w.Number(QStringLiteral("TELL TIME"), c.TellTime);
  w.Number(QStringLiteral("TELL SIZE"), c.TellSize);
  w.Number(QStringLiteral("TELL WIDTH"), c.TellWidth);
  w.Number(QStringLiteral("TELL HEIGHT"), c.TellHeight);
  w.Text(QStringLiteral("TELL SOUNDFILE"), FileNamePart(c.TellSoundFile));
  w.Flag(QStringLiteral("TELL SOUND"), c.TellSound);

  // The rooms are renumbered from 0: the old keys go first.
  const int old = w.Count(QStringLiteral("TVVIEW PCLIST%"));
  // For example, 5 old rooms and 3 new ones: PCLIST0 to PCLIST4 are deleted, then PCLIST0 to
  // PCLIST2 are written. Deletion assumes the old keys are numbered from 0 up to one less than the
  // count.
  for (int n = 0; n < old; ++n) w.Delete(QStringLiteral("TVVIEW PCLIST") + QString::number(n));
  for (int n = 0; n < c.WaitRooms.size(); ++n) w.Text(QStringLiteral("TVVIEW PCLIST") + QString::number(n), c.WaitRooms[n]);

  // Only the second member of each room-phrase pair is stored, under JIN0, JIN1 and on in list
  // order.
  for (int n = 0; n < c.RoomPhrases.size(); ++n)
    w.Number(QStringLiteral("JINSOUND JIN") + QString::number(n), c.RoomPhrases[n].second);
  w.Number(QStringLiteral("JINSOUND CURJIN"), c.JinSoundCurJin);
  // The count follows TreatmentRooms. value(n) gives an empty string where SubHeaderTexts is
  // shorter, so each room still gets a row.
  for (int n = 0; n < c.TreatmentRooms.size(); ++n)
    w.Text(QStringLiteral("W SUBTEXT JIN") + QString::number(n), c.SubHeaderTexts.value(n));
  w.Number(QStringLiteral("W SUBTEXT CURJIN"), c.SubTextCurJin);

  w.Number(QStringLiteral("FLASH VOLUME"), c.FlashVolume);
  w.Number(QStringLiteral("CALL PATIENT VOLUME"), c.CallPatientVolume);
  w.Number(QStringLiteral("BK CONTENTS VOLUME"), c.BkContentsVolume);

  w.Font(c.HeaderFont, QStringLiteral("JINF"));
  w.Font(c.ListFont, QStringLiteral("PATILF"));
  w.Font(c.FooterFont, QStringLiteral("PATIF"));
  w.Font(c.AdvFont, QStringLiteral("ADVF"));
  w.Font(c.Header2Font, QStringLiteral("SJINF"));

  w.Number(QStringLiteral("COLOR JINP"), static_cast<int>(c.TreatmentColor));
  w.Number(QStringLiteral("COLOR EMERP"), static_cast<int>(c.EmergencyColor));
  w.Number(QStringLiteral("COLOR CHKP"), static_cast<int>(c.ExamineColor));
  w.Number(QStringLiteral("COLOR REVP"), static_cast<int>(c.ReservationColor));
  w.Number(QStringLiteral("COLOR HOLD"), static_cast<int>(c.HoldColor));
}

}  // namespace

// Returns false only for a database error in the keys. The result of the registry write that
// follows does not change the return value.
bool SaveWQConfig(const TWQConfig& config, TDmZnToolData& data) {
  try {
    TToolTransaction transaction;
    {
      // The writer, and the query it owns, are destroyed at the end of this block, before Commit
      // runs.
      TOptionWriter writer(data.GetPanelKey());
      WriteAll(config, writer);
    }
    // Reached only when every statement in WriteAll succeeded.
    transaction.Commit();
  } catch (const EDbError& e) {
    // The transaction object rolled back on leaving the block.
    ShowMessageBox(QStringLiteral("화면관리를 저장하지 못했습니다.\r\r") + e.Message(), TMsgIcon::Error);
    // The step is logged under this fixed name, after the message box has been closed.
    ToolLog().Write(QStringLiteral("TfrmView.Save"), e.Message());
    return false;
  }
  // The settings hold the registered folder with its blanks removed; that
  // folder is written back only when it was changed, so a registered folder
  // with blanks is not silently replaced by another one.
  if (config.ShareFolder != WithTrailingBackslash(ReadShareDirectory(), true)) WriteShareDirectory(config.ShareFolder);
  return true;
}

bool WriteShareDirectory(const QString& folder) {
  // An empty folder returns false without calling SaveShareDir, so no message is shown.
  if (folder.isEmpty()) return false;
  return TfmDirShare::SaveShareDir(folder);
}

namespace {

// Stored as UTF-8 bytes and turned into a QString with fromUtf8 at each use.
const char* const kColorSection = "색깔 설정";

// The font's current values are the defaults for missing keys. Styles are only switched on, never
// off: a "Bold" that reads false leaves an already bold font bold.
void ReadFont(const TIniFile& ini, const QString& section, TZnFont& font) {
  font.Name = ini.ReadString(section, QStringLiteral("Name"), font.Name);
  font.Size = ini.ReadInteger(section, QStringLiteral("Size"), font.Size);
  font.Color = static_cast<TColor>(ini.ReadInteger(section, QStringLiteral("Color"), static_cast<int>(font.Color)));
  if (ini.ReadBool(section, QStringLiteral("Bold"), false)) font.Bold = true;
  if (ini.ReadBool(section, QStringLiteral("Italic"), false)) font.Italic = true;
  if (ini.ReadBool(section, QStringLiteral("Underline"), false)) font.Underline = true;
  if (ini.ReadBool(section, QStringLiteral("Strikeout"), false)) font.StrikeOut = true;
}

// The && chain stops at the first write that fails, so the keys after it stay unwritten and false
// is returned.
bool WriteFont(TIniFile& ini, const QString& section, const TZnFont& font) {
  return ini.WriteString(section, QStringLiteral("Name"), font.Name) &&
         ini.WriteInteger(section, QStringLiteral("Size"), font.Size) &&
         ini.WriteInteger(section, QStringLiteral("Color"), static_cast<int>(font.Color)) &&
         ini.WriteBool(section, QStringLiteral("Bold"), font.Bold) &&
         ini.WriteBool(section, QStringLiteral("Italic"), font.Italic) &&
         ini.WriteBool(section, QStringLiteral("Underline"), font.Underline) &&
         ini.WriteBool(section, QStringLiteral("Strikeout"), font.StrikeOut);
}

// One table serves LoadSkinFile and SaveSkinFile, so a colour key added here is both read and
// written.
struct TColorKey {
  const char* Key;
  TColor TWQSkin::*Member;
};
const TColorKey kColorKeys[] = {{"진료환자 글꼴색", &TWQSkin::TreatmentColor},
                                {"응급환자 글꼴색", &TWQSkin::EmergencyColor},
                                {"검사환자 글꼴색", &TWQSkin::ExamineColor},
                                {"예약환자 글꼴색", &TWQSkin::ReservationColor}};

}  // namespace

void LoadSkinFile(const QString& fileName, TWQSkin& skin) {
  const TIniFile ini(fileName);
  const QString colors = QString::fromUtf8(kColorSection);
  for (const auto& key : kColorKeys)
    skin.*key.Member = static_cast<TColor>(
        ini.ReadInteger(colors, QString::fromUtf8(key.Key), static_cast<int>(skin.*key.Member)));
  ReadFont(ini, QStringLiteral("진료실이름 글꼴"), skin.RoomNameFont);
  ReadFont(ini, QStringLiteral("환자목록 글꼴"), skin.ListFont);
  ReadFont(ini, QStringLiteral("환자수 글꼴"), skin.CountFont);
  ReadFont(ini, QStringLiteral("광고창 글꼴"), skin.AdvertFont);
}

bool SaveSkinFile(const QString& fileName, const TWQSkin& skin) {
  const QString colors = QString::fromUtf8(kColorSection);
  // An existing file is not touched here, so it keeps whatever encoding it already has.
  if (!QFileInfo::exists(fileName)) {
    // A new file starts with its first section header in code page 949, so
    // that the INI writer keeps that encoding for the rest.
    QFile file(fileName);
    // Failing to create the file returns false before any key is written.
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(Cp949::Encode(QLatin1Char('[') + colors + QStringLiteral("]\r\n")));
  }
  TIniFile ini(fileName);
  bool ok = true;
  for (const auto& key : kColorKeys)
    ok = ok && ini.WriteInteger(colors, QString::fromUtf8(key.Key), static_cast<int>(skin.*key.Member));
  ok = ok && WriteFont(ini, QStringLiteral("진료실이름 글꼴"), skin.RoomNameFont);
  ok = ok && WriteFont(ini, QStringLiteral("환자목록 글꼴"), skin.ListFont);
  ok = ok && WriteFont(ini, QStringLiteral("환자수 글꼴"), skin.CountFont);
  ok = ok && WriteFont(ini, QStringLiteral("광고창 글꼴"), skin.AdvertFont);
  return ok;
}
