#pragma once
// TDateTime: days since 1899-12-30 with the time of day as fraction, and the
// process-wide date and time formats.
#include <QDateTime>
#include <QString>

using TDateTime = double;

TDateTime ToTDateTime(const QDateTime& dt);
QDateTime FromTDateTime(TDateTime value);

namespace DateFormats {

// Qt format strings; the programs set "yyyy-MM-dd" and "hh:mm:ss" at start.
void Set(const QString& dateFormat, const QString& timeFormat);
QString DateFormat();
QString TimeFormat();
QString FormatDate(const QDate& date);
QString FormatTime(const QTime& time);

}  // namespace DateFormats
