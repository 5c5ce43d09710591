#pragma once
// The content editor's two category lists from the code table WQMULTICODE,
// as name=code pairs led by "모두보기=0". Level-1 codes are one digit; level-2
// codes are the middle code and the two-digit sub code (e.g. 101), so a
// level-2 code starts with its level-1 code.
#include <QString>
#include <QStringList>

class TDmZnToolData;

class TCateManager {
 public:
  explicit TCateManager(TDmZnToolData& data);
  ~TCateManager();
  TCateManager(const TCateManager&) = delete;
  TCateManager& operator=(const TCateManager&) = delete;
  // The manager made last and not yet destroyed; nullptr otherwise.
  static TCateManager* Current();

  QStringList Level1;
  QStringList Level2;

  QString Level1NamesText() const;  // empty when only "모두보기"
  QString Level1Code(const QString& name) const;
  // Names whose code starts with level1Code, each followed by a line break;
  // all names for "0".
  QString Level2NamesText(const QString& level1Code) const;
  QString Level2Code(const QString& name) const;
};
