/*
 * Reads a profile file once into a list of its lines and answers every read by scanning that list.
 * FindSection finds the first matching header, and FindKey the first matching entry before the
 * next header. Each write edits the list, and Save rewrites the whole file through QSaveFile using
 * the encoding, byte order mark and line ending found at load. A missing file leaves the list
 * empty with UTF-8, no mark and LF, so its first write creates a UTF-8 file.
 */
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QSet>

#include <limits>
#include <optional>

#include "platform/Cp949.h"

namespace {

// "[name]" -> name (trimmed). A header without ']' runs to the end of the line.
bool ParseSection(const QString& line, QString* name) {
  const QString t = line.trimmed();
  if (!t.startsWith(QLatin1Char('['))) return false;
  // Example: "[ Main ]" gives "Main"; "[Main" has no ']', so end is its size and it also gives
  // "Main".
  qsizetype end = t.indexOf(QLatin1Char(']'));
  if (end < 0) end = t.size();
  *name = t.mid(1, end - 1).trimmed();
  return true;
}

// "key = value" -> key, value (both trimmed). Comments, headers and lines
// without '=' or without a key are not entries.
bool ParseEntry(const QString& line, QString* key, QString* value = nullptr) {
  const QString t = line.trimmed();
  if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('[')))
    return false;
  const qsizetype eq = t.indexOf(QLatin1Char('='));
  // eq is 0 for "=value", which has no key, and -1 when there is no '='.
  if (eq <= 0) return false;
  *key = t.left(eq).trimmed();
  if (key->isEmpty()) return false;
  if (value) *value = t.mid(eq + 1).trimmed();
  return true;
}

bool SameName(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

std::optional<int> ParseInteger(const QString& text) {
  QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  bool negative = false;
  // The sign comes first, then a "$" or "0x" prefix: "-$10" is -16, while "$-10" is refused by the
  // digit check.
  if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'))) {
    negative = t.startsWith(QLatin1Char('-'));
    t.remove(0, 1);
  }
  int base = 10;
  if (t.startsWith(QLatin1Char('$'))) {
    base = 16;
    t.remove(0, 1);
  } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
    base = 16;
    t.remove(0, 2);
  }
  if (t.isEmpty()) return std::nullopt;
  for (const QChar c : t) {
    const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const bool hex = (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
                     (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    if (!digit && !(base == 16 && hex)) return std::nullopt;
  }
  bool ok = false;
  if (base == 16) {
    // Up to 32 bits; "$FFFFFFFF" is -1 as in the Windows programs.
    const qulonglong v = t.toULongLong(&ok, 16);
    if (!ok || v > 0xFFFFFFFFull) return std::nullopt;
    const auto bits = static_cast<quint32>(v);
    // Negation happens in unsigned 32-bit arithmetic, so "-$1" and "$FFFFFFFF" both give -1, and
    // "$80000000" gives the lowest int.
    const auto value = static_cast<qint32>(negative ? 0u - bits : bits);
    return value;
  }
  const qlonglong v = t.toLongLong(&ok, 10);
  if (!ok) return std::nullopt;
  const qlonglong signedValue = negative ? -v : v;
  // The range is checked after the sign is applied, so "-2147483648" is accepted while
  // "2147483648" gives nullopt.
  if (signedValue < std::numeric_limits<int>::min() || signedValue > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(signedValue);
}

}  // namespace

TIniFile::TIniFile(const QString& fileName) : fileName_(fileName) {
  QFile file(fileName_);
  if (!file.open(QIODevice::ReadOnly)) return;
  QByteArray bytes = file.readAll();
  // The mark is removed before the UTF-8 test and remembered so that Save writes it back.
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    bom_ = true;
    bytes.remove(0, 3);
  }
  // One test decides the encoding of the whole file: a single invalid sequence makes all of it
  // CP949.
  utf8_ = Cp949::IsValidUtf8(bytes);
  const QString text = utf8_ ? QString::fromUtf8(bytes) : Cp949::Decode(bytes);
  // One CR LF anywhere makes every line end with CR LF when the file is written back.
  crlf_ = bytes.contains("\r\n");
  lines_ = text.split(QLatin1Char('\n'));
  // A final newline leaves an empty last element; removing it keeps Save from adding a blank line.
  if (!lines_.isEmpty() && lines_.last().isEmpty()) lines_.removeLast();
  for (QString& line : lines_)
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
}

// Only the first header with the name counts; entries under a later header of the same name are
// never found.
int TIniFile::FindSection(const QString& section) const {
  const QString wanted = section.trimmed();
  QString name;
  for (int i = 0; i < lines_.size(); ++i)
    if (ParseSection(lines_[i], &name) && SameName(name, wanted)) return i;
  return -1;
}

int TIniFile::FindKey(int sectionLine, const QString& key) const {
  if (sectionLine < 0) return -1;
  const QString wanted = key.trimmed();
  QString name;
  for (int i = sectionLine + 1; i < lines_.size(); ++i) {
    // The section ends at the next header, so a key of the following section is never matched.
    if (ParseSection(lines_[i], &name)) break;
    if (ParseEntry(lines_[i], &name) && SameName(name, wanted)) return i;
  }
  return -1;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
  const int line = FindKey(FindSection(section), key);
  if (line < 0) return def;
  QString name, value;
  // FindKey has already shown the line is an entry, so the result is not checked.
  ParseEntry(lines_[line], &name, &value);
  return value;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const {
  const int line = FindKey(FindSection(section), key);
  if (line < 0) return def;
  QString name, value;
  ParseEntry(lines_[line], &name, &value);
  return ParseInteger(value).value_or(def);
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const {
  const int line = FindKey(FindSection(section), key);
  if (line < 0) return def;
  QString name, value;
  ParseEntry(lines_[line], &name, &value);
  const std::optional<int> v = ParseInteger(value);
  // "yes" or an empty value is not a number and gives def.
  return v ? *v != 0 : def;
}

bool TIniFile::SectionExists(const QString& section) const { return FindSection(section) >= 0; }

bool TIniFile::ValueExists(const QString& section, const QString& key) const {
  return FindKey(FindSection(section), key) >= 0;
}

// Names repeated in another case are listed once, with their first spelling.
QStringList TIniFile::ReadSections() const {
  QStringList result;
  QString name;
  for (const QString& line : lines_)
    if (ParseSection(line, &name) && !result.contains(name, Qt::CaseInsensitive))
      result.append(name);
  return result;
}

QStringList TIniFile::ReadSection(const QString& section) const {
  QStringList result;
  const int start = FindSection(section);
  if (start < 0) return result;
  QString name;
  for (int i = start + 1; i < lines_.size(); ++i) {
    if (ParseSection(lines_[i], &name)) break;
    if (ParseEntry(lines_[i], &name) && !result.contains(name, Qt::CaseInsensitive))
      result.append(name);
  }
  return result;
}

bool TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  const QString sectionName = section.trimmed();
  const QString keyName = key.trimmed();
  const int sectionLine = FindSection(sectionName);
  if (sectionLine < 0) {
    // A blank line separates the new section from a non-blank last line; an empty file gets no
    // blank line.
    if (!lines_.isEmpty() && !lines_.last().trimmed().isEmpty()) lines_.append(QString());
    lines_.append(QLatin1Char('[') + sectionName + QLatin1Char(']'));
    lines_.append(keyName + QLatin1Char('=') + value);
    return Save();
  }
  const int keyLine = FindKey(sectionLine, keyName);
  if (keyLine >= 0) {
    // Keep the key as the file spells it; only the value changes.
    QString existing;
    ParseEntry(lines_[keyLine], &existing);
    // The line is rebuilt as "Name=value", so blanks around '=' are dropped.
    lines_[keyLine] = existing + QLatin1Char('=') + value;
    return Save();
  }
  // A new key goes after the last non-blank line of its section.
  int last = sectionLine;
  QString name;
  for (int i = sectionLine + 1; i < lines_.size(); ++i) {
    if (ParseSection(lines_[i], &name)) break;
    if (!lines_[i].trimmed().isEmpty()) last = i;
  }
  // Example: the header at 0, a key at 1, a blank at 2 and the next header at 3 give last 1. The
  // new key goes to 2, and the blank line stays before the next header.
  lines_.insert(last + 1, keyName + QLatin1Char('=') + value);
  return Save();
}

bool TIniFile::WriteInteger(const QString& section, const QString& key, int value) {
  return WriteString(section, key, QString::number(value));
}

bool TIniFile::WriteBool(const QString& section, const QString& key, bool value) {
  return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::DeleteKey(const QString& section, const QString& key) {
  const int line = FindKey(FindSection(section), key);
  // A key that does not exist counts as deleted: true, without writing the file.
  if (line < 0) return true;
  lines_.removeAt(line);
  return Save();
}

bool TIniFile::EraseSection(const QString& section) {
  const int start = FindSection(section);
  if (start < 0) return true;
  int end = start + 1;
  QString name;
  while (end < lines_.size() && !ParseSection(lines_[end], &name)) ++end;
  // Removes the header and every line up to the next header, comments and blank lines included.
  lines_.erase(lines_.begin() + start, lines_.begin() + end);
  return Save();
}

bool TIniFile::Save() {
  const QFileInfo info(fileName_);
  // Creates a missing folder for a new file; an existing file's folder is taken as present.
  if (!info.exists() && !QDir().mkpath(info.absolutePath())) return false;

  const QString eol = crlf_ ? QStringLiteral("\r\n") : QStringLiteral("\n");
  QString text;
  for (const QString& line : lines_) {
    text += line;
    text += eol;
  }
  QByteArray bytes;
  if (utf8_) {
    if (bom_) bytes = "\xEF\xBB\xBF";
    bytes += text.toUtf8();
  } else {
    // Characters CP949 cannot hold are saved as '?', so such a write changes the text.
    bytes = Cp949::Encode(text);
  }

  // Unbuffered: a full disk shows at the write, before the new copy could
  // replace the old file (a buffered write reported it only at the commit,
  // which then put the cut copy in place).
  QSaveFile file(fileName_);
  bool saved = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(bytes) == bytes.size() &&
               file.error() == QFileDevice::NoError;
  QString why = file.errorString();
  if (saved) {
    saved = file.commit();
    why = file.errorString();
  } else {
    // When open or write fails, the old file stays as it was.
    file.cancelWriting();
  }
  ReportSave(saved, why);
  return saved;
}

void TIniFile::ReportSave(bool saved, const QString& why) const {
  // Once per file until a save of it succeeds again.
  static QSet<QString> failing;
  // The set is shared by every TIniFile, so instances of the same file share one warning; the
  // mutex guards the set.
  static QMutex mutex;
  QMutexLocker lock(&mutex);
  if (saved) {
    failing.remove(fileName_);
    return;
  }
  if (failing.contains(fileName_)) return;
  failing.insert(fileName_);
  qWarning("settings not saved, %s kept as it was: %s", qPrintable(fileName_), qPrintable(why));
}
