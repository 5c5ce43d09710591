#pragma once
// INI profile files with the rules of the Windows profile API: section and key
// names are case-insensitive, the first match wins, values are trimmed, lines
// starting with ';' are comments, a missing file reads as empty.
// A file is read as UTF-8 when it is valid UTF-8, otherwise as CP949; writing
// keeps an existing file's encoding and its other lines, a new file is UTF-8.
#include <QString>
#include <QStringList>

class TIniFile {
 public:
  explicit TIniFile(const QString& fileName);  // reads the file once

  const QString& FileName() const { return fileName_; }

  QString ReadString(const QString& section, const QString& key, const QString& def) const;
  // Decimal (optionally signed) or "$"/"0x" hexadecimal; anything else gives def.
  int ReadInteger(const QString& section, const QString& key, int def) const;
  // "0" is false, any other integer true; a non-number gives def.
  bool ReadBool(const QString& section, const QString& key, bool def) const;
  bool SectionExists(const QString& section) const;
  bool ValueExists(const QString& section, const QString& key) const;
  QStringList ReadSections() const;
  QStringList ReadSection(const QString& section) const;  // key names in file order

  // Writes go to the file at once (like WritePrivateProfileString). They
  // return false when the file cannot be written.
  bool WriteString(const QString& section, const QString& key, const QString& value);
  bool WriteInteger(const QString& section, const QString& key, int value);
  bool WriteBool(const QString& section, const QString& key, bool value);
  bool DeleteKey(const QString& section, const QString& key);
  bool EraseSection(const QString& section);

 private:
  struct Line;
  int FindSection(const QString& section) const;                  // index of header line or -1
  int FindKey(int sectionLine, const QString& key) const;         // index of key line or -1
  bool Save();
  void ReportSave(bool saved, const QString& why) const;

  QString fileName_;
  QStringList lines_;
  bool utf8_ = true;   // the file's encoding: UTF-8, otherwise CP949
  bool bom_ = false;   // the file started with a UTF-8 byte order mark
  bool crlf_ = false;  // the file's lines end with CR LF
};
