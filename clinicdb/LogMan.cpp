/*
 * Writes time-stamped, one-line entries to a dated log file. Each Write opens the file in append
 * mode, writes the line as UTF-8 and closes it again, so no handle stays open between entries.
 */
#include "clinicdb/LogMan.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTime>

TLogMan::TLogMan(const QString& prefix, TLogKind kind, const QString& folder) {
  const QString kindSuffix = kind == TLogKind::ErrorLog ? QStringLiteral("ErrLog") : QStringLiteral("Log");
  // The date is read only here, so an object kept past midnight keeps writing to the file of the
  // day it was made.
  fileName_ = QDir(folder).filePath(prefix + kindSuffix + QDate::currentDate().toString(QStringLiteral("yyMMdd")) +
                                    QStringLiteral(".log"));
}

void TLogMan::Write(const QString& message, const QString& detail) const {
  QString line = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
  line += message.isEmpty() ? QStringLiteral(" ") : QStringLiteral(" → ");
  line += message;
  if (!detail.isEmpty()) line += QStringLiteral(": ") + detail;
  // "\r\n" is replaced before single '\r' and '\n', so a Windows line break becomes one space, not
  // two.
  line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  line.replace(QLatin1Char('\r'), QLatin1Char(' '));
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  line += QLatin1Char('\n');
  QFile file(fileName_);
  if (file.open(QIODevice::Append | QIODevice::WriteOnly)) file.write(line.toUtf8());
}
