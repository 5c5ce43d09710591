/*
 * Reads the category code table twice through TDmZnToolData::GetCodeList (class 1 and class 2),
 * puts the "모두보기=0" entry first in each list, and answers the editor's name-to-code lookups and
 * its newline-joined name lists. Each entry is a "name=code" string split at its first "=". The
 * constructor registers the new instance as Current, and the destructor clears that only if it is
 * still the registered one.
 */
#include "configtool/data/CategoryManager.h"

#include "configtool/data/ZnToolData.h"

namespace {

// Set by each constructor, so the manager built last wins; destroying an older manager leaves it
// alone.
TCateManager* current = nullptr;
const QString kAll = QStringLiteral("모두보기=0");

QString NameOf(const QString& entry) { return entry.section(QLatin1Char('='), 0, 0); }
// Everything after the first "=", so a code keeps any further "=" signs.
QString CodeOf(const QString& entry) { return entry.section(QLatin1Char('='), 1); }

// The first entry with that exact name decides; no match gives an empty code.
QString CodeIn(const QStringList& list, const QString& name) {
  for (const QString& entry : list)
    if (NameOf(entry) == name) return CodeOf(entry);
  return QString();
}

// "모두보기=0" and the visible codes of the class; only the first when the
// code table cannot be read.
QStringList Levels(TDmZnToolData& data, int classId) {
  QStringList codes;
  try {
    data.GetCodeList(codes, classId);
  } catch (...) {
    codes.clear();
  }
  codes.prepend(kAll);
  return codes;
}

}  // namespace

TCateManager::TCateManager(TDmZnToolData& data) : Level1(Levels(data, 1)), Level2(Levels(data, 2)) {
  current = this;
}

TCateManager::~TCateManager() {
  if (current == this) current = nullptr;
}

TCateManager* TCateManager::Current() { return current; }

QString TCateManager::Level1NamesText() const {
  // A list holding only the lead entry means the table gave nothing, so no names are offered.
  if (Level1.size() <= 1) return QString();
  QStringList names;
  for (const QString& entry : Level1) names << NameOf(entry);
  return names.join(QLatin1Char('\n'));
}

QString TCateManager::Level1Code(const QString& name) const { return CodeIn(Level1, name); }

QString TCateManager::Level2NamesText(const QString& level1Code) const {
  QString text;
  for (const QString& entry : Level2)
    if (level1Code == QStringLiteral("0") || CodeOf(entry).startsWith(level1Code)) text += NameOf(entry) + QLatin1Char('\n');
  return text;
}

QString TCateManager::Level2Code(const QString& name) const { return CodeIn(Level2, name); }
