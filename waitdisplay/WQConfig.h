#pragma once
// The panel's display settings: one value per WQOPTION key of this panel,
// read by the main window when it applies them to the wait panel, the advert
// ticker and the call alerts. This unit is the one place where the keys, their
// reading and their defaults are defined.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <array>

#include "clinicdb/TextHelpers.h"
#include "platform/WinColor.h"
#include "platform/WinFont.h"
#include "waitdisplay/WQSkin.h"

class TDmZnData;

// One spoken call destination and the voice file that says it.
struct TCallPhrase {
  QString Destination;
  QString SoundFile;
};

// The call phrase table, indexed by a room's call phrase index (0 to 30).
const std::array<TCallPhrase, 31>& CallPhrases();

class TWQConfig {
 public:
  // Applies SetDefaults; every other value starts at its key's default.
  TWQConfig();

  // The five fonts and five colours back to their defaults.
  void SetDefaults();
  // Reads every key of data's panel key, in a fixed order. A number key whose
  // text is not a decimal integer throws EConvertError there; the values read
  // before it are kept, those after it keep what they had.
  void Load(TDmZnData& data);
  // Reads the seven keys prefix + " NAME", " Size", " Color", " Bold",
  // " Italic", " Underline", " Strikeout" into font. Name, size and colour
  // fall back to the font's current values; a style is on only for "1".
  void LoadFont(TDmZnData& data, TZnFont& font, const QString& prefix);

  // Native paths for opening the files (resolved case-insensitively).
  QString ShareFolderPath() const;    // native form of ShareFolder
  QString AdvBackImagePath() const;   // the advert background image
  QString TellSoundFilePath() const;  // the call sound

  // The default advert text, quotes included.
  static QString DefaultAdvText();
  // The program's folder in Windows form, with a trailing backslash.
  static QString ProgramFolder();

  bool HeaderVisible = true;     // "W LIST": room name header of each room window
  bool FooterVisible = true;     // "W PERSON": patient count footer
  bool DisplayOrder = true;      // "W SEQ": order number mark in each row
  bool DisplayType = true;       // "W TYPE": status mark in each row
  bool DisplayTime = false;      // "W RESTIME": reception time in each row
  bool DisplayPatient = true;    // "W PATIENT": patient list shown at all
  bool DisplayFullName = true;   // "W FULLNAME": off masks the end of each name
  bool Header2Visible = false;   // "W SUBLIST": sub header line of each room window
  bool ScrollPatient = true;     // "W SCROL": overlong lists scroll
  int ScrollPatientSpeed = 3;    // "W SCROLSPE": 1 to 5
  int ColCount = 1;              // "W COL"
  int RowCount = 1;              // "W ROW"
  bool Toggled = false;          // "W TOGGLE": rooms shown one at a time
  bool ShowHeld = true;          // "W VIEWHOLD": patients on hold are listed
  int ToggleTime = 5;            // "W TOGGLET": toggle interval in seconds
  bool LeftList = false;         // "W LEFTLIST": waiting area on the left
  int AdvScrollSpeed = 1;        // "ADV SCROLSPE": advert scroll value

  QString AdvText;               // "ADV TEXT", surrounding quotes of the stored text removed
  // "ADV BACKIMG". After Load: ShareFolder + "Adv\" + the stored file name
  // (Windows form).
  QString AdvBackImage;

  int TellTime = 5;              // "TELL TIME": seconds a call popup stays, 0 none
  int TellSize = 1;              // "TELL SIZE": kept, not used by the display
  int TellWidth = 546;           // "TELL WIDTH": call popup width in pixels
  int TellHeight = 114;          // "TELL HEIGHT": call popup height in pixels
  // "TELL SOUNDFILE". After Load: ShareFolder + "skin\" + the stored file
  // name (Windows form).
  QString TellSoundFile;
  bool TellSound = true;         // "TELL SOUND": on speaks the call, off plays TellSoundFile

  QStringList WaitRooms;         // "TVVIEW PCLIST"n: rooms of the wait panel, in order
  QStringList TreatmentRooms;    // all treatment rooms (GetPCList)
  QStringList SubHeaderTexts;    // "W SUBTEXT JIN"n, parallel to TreatmentRooms
  // Each treatment room with its call phrase index ("JINSOUND JIN"n).
  QList<QPair<QString, int>> RoomPhrases;
  int JinSoundCurJin = 0;        // "JINSOUND CURJIN": the editor's last room, unused here
  int SubTextCurJin = 0;         // "W SUBTEXT CURJIN": the editor's last room, unused here

  // The shared content folder in Windows form, as the clinic's PCs share it:
  // blanks removed, trailing backslash. The program's folder when the
  // registry names none.
  QString ShareFolder;

  int FlashVolume = 10;          // "FLASH VOLUME": loaded, applied to no player
  int BkContentsVolume = 50;     // "BK CONTENTS VOLUME": media volume during a call, %
  int CallPatientVolume = 10;    // "CALL PATIENT VOLUME": spoken call volume, 0 to 100

  TZnFont HeaderFont;            // "JINF": room name
  TZnFont Header2Font;           // "SJINF": sub header
  TZnFont ListFont;              // "PATILF": patient list
  TZnFont FooterFont;            // "PATIF": patient count
  TZnFont AdvFont;               // "ADVF": advert

  TColor TreatmentColor;         // "COLOR JINP": patients in treatment
  TColor EmergencyColor;         // "COLOR EMERP": emergency patients
  TColor ExamineColor;           // "COLOR CHKP": patients in examination
  TColor ReservationColor;       // "COLOR REVP": reserved patients
  TColor HoldColor;              // "COLOR HOLD": kept, not applied by the display

  TWQSkin Skin;
};
