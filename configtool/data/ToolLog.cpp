/*
 * Keeps the tool's error log: each entry becomes one timestamped line appended to a file named
 * after today's date, in the folder given or, when none is given, the product's log folder.
 * ToolLog hands out one shared instance, so every caller writes to the same folder.
 */
#include "configtool/data/ToolLog.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTime>

#include "clinicdb/DbLayer.h"

TToolLog::TToolLog(const QString& folder) : folder_(folder.isEmpty() ? GetLogFolder() : folder) {}

QString TToolLog::FileName() const {
  return QDir(folder_).filePath(QStringLiteral("QueryErrorErrLog") +
                                QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log"));
}

void TToolLog::Write(const QString& message, const QString& detail) const {
  QString line = QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral(" => ") + message +
                 QStringLiteral(" : ") + detail;
  // "\r\n" is replaced first so that a Windows line break becomes one blank, not two.
  line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  line.replace(QLatin1Char('\r'), QLatin1Char(' '));
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  line += QLatin1Char('\n');
  // Appended, never rewritten: a crash while writing loses at most this line.
  QFile file(FileName());
  if (file.open(QIODevice::Append | QIODevice::WriteOnly)) file.write(line.toUtf8());
}

const TToolLog& ToolLog() {
  // Built on the first call only, and C++ runs this initialisation once even when calls come from
  // several threads.
  static const TToolLog log;
  return log;
}
