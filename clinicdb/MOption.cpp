/*
 * Loads the FOPTION rows for one room and user into a name/value list. The list is kept in a
 * process-wide cache keyed by "room|user", so a later object for the same pair copies it instead
 * of querying. Lookups scan that list in row order.
 */
#include "clinicdb/MOption.h"

#include <QHash>

#include "clinicdb/TextHelpers.h"
#include "clinicdb/TsQuery.h"
#include "platform/Cp949.h"

namespace {

// Byte limits in CP949, applied to room, user and both columns before the values are used in the
// cache key, the query or the entries.
constexpr int kRoomBytes = 16;
constexpr int kUserBytes = 10;
constexpr int kTextBytes = 128;

QHash<QString, QList<QPair<QString, QString>>>& Cache() {
  static QHash<QString, QList<QPair<QString, QString>>> cache;
  return cache;
}

}  // namespace

TMOption::TMOption(const QString& room, const QString& user)
    : room_(Cp949::TruncateBytes(room, kRoomBytes)), user_(Cp949::TruncateBytes(user, kUserBytes)) {
  // The key is built from the truncated values, so two names that differ only past the byte limit
  // share one cache entry.
  const QString key = room_ + QLatin1Char('|') + user_;
  auto& cache = Cache();
  const auto cached = cache.constFind(key);
  if (cached != cache.constEnd()) {
    entries_ = *cached;
    return;
  }
  TtsQuery query;
  query.SQL = {QStringLiteral("SELECT SETUPSECT, SETUPVALUE FROM DBA.FOPTION"),
               QStringLiteral("WHERE (SETUPROOM = ") + QuotedStr(room_) + QStringLiteral(") "),
               QStringLiteral("AND (SETUPUSER = ") + QuotedStr(user_) + QStringLiteral("); ")};
  query.OpenQuery();
  for (; !query.Eof(); query.Next())
    entries_.append({Cp949::TruncateBytes(query.Fields(0).AsString(), kTextBytes),
                     Cp949::TruncateBytes(query.Fields(1).AsString(), kTextBytes)});
  if (!cache.contains(key)) cache.insert(key, entries_);
}

QString TMOption::GetValue(const QString& name, const QString& def) const {
  for (const auto& [entryName, value] : entries_)
    if (entryName == name) return value;
  return def;
}

// The default is passed as text, so a missing name returns LooseStrToInt of that text; for
// example, def 7 goes in as "7".
int TMOption::GetIntValue(const QString& name, int def) const {
  return LooseStrToInt(GetValue(name, QString::number(def)));
}

// Objects already constructed keep their copied entries; only later constructions query again.
void TMOption::ClearCache() { Cache().clear(); }
