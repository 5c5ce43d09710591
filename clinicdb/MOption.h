#pragma once
// Cached reader of one (room, user) slice of the clinic option table FOPTION.
// Each slice is read from the database once per process; later readers see
// the values of that first reading.
#include <QList>
#include <QPair>
#include <QString>

class TMOption {
 public:
  TMOption(const QString& room, const QString& user);

  // Exact, case-sensitive name match; def when the name is not there.
  QString GetValue(const QString& name, const QString& def) const;
  int GetIntValue(const QString& name, int def) const;

  const QList<QPair<QString, QString>>& Entries() const { return entries_; }

  static void ClearCache();  // for tests and tools that must re-read

 private:
  QString room_;
  QString user_;
  QList<QPair<QString, QString>> entries_;
};
