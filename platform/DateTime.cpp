/*
 * Converts between QDateTime and TDateTime, a double that counts days from 1899-12-30 with the
 * time of day as its fraction. It also keeps the process-wide date and time format strings behind
 * one mutex, so a reader never sees half of a Set.
 */
#include "platform/DateTime.h"

#include <QMutex>
#include <QMutexLocker>

#include <cmath>

namespace {

constexpr qint64 kMsPerDay = 86400000;

QDate Epoch() { return QDate(1899, 12, 30); }

struct Formats {
  QMutex mutex;
  QString date = QStringLiteral("yyyy-MM-dd");
  QString time = QStringLiteral("hh:mm:ss");
};

Formats& TheFormats() {
  static Formats formats;
  return formats;
}

}  // namespace

// Local wall-clock time is what gets counted, so a UTC value is converted first. Example:
// 1900-01-01 12:00 local is 2 days after the epoch plus 43 200 000 / 86 400 000, giving 2.5.
TDateTime ToTDateTime(const QDateTime& dt) {
  if (!dt.isValid()) return 0.0;
  const QDateTime local = dt.toLocalTime();
  const qint64 days = Epoch().daysTo(local.date());
  return static_cast<double>(days) +
         static_cast<double>(local.time().msecsSinceStartOfDay()) / static_cast<double>(kMsPerDay);
}

QDateTime FromTDateTime(TDateTime value) {
  if (!std::isfinite(value)) return QDateTime();
  // The whole part counts days (also before the epoch); the fraction is the
  // time of that day whatever the sign.
  double whole = std::trunc(value);
  qint64 ms = std::llround(std::fabs(value - whole) * static_cast<double>(kMsPerDay));
  // Rounding can reach a whole day: 2.9999999999 rounds to 86 400 000 ms, and this turns it into
  // midnight of day 3 instead of an invalid time.
  if (ms >= kMsPerDay) {
    ms -= kMsPerDay;
    whole += 1.0;  // rounded up to the next midnight
  }
  const QDate date = Epoch().addDays(static_cast<qint64>(whole));
  return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)), Qt::LocalTime);
}

namespace DateFormats {

void Set(const QString& dateFormat, const QString& timeFormat) {
  Formats& f = TheFormats();
  QMutexLocker lock(&f.mutex);
  f.date = dateFormat;
  f.time = timeFormat;
}

QString DateFormat() {
  Formats& f = TheFormats();
  QMutexLocker lock(&f.mutex);
  return f.date;
}

QString TimeFormat() {
  Formats& f = TheFormats();
  QMutexLocker lock(&f.mutex);
  return f.time;
}

QString FormatDate(const QDate& date) { return date.toString(DateFormat()); }
QString FormatTime(const QTime& time) { return time.toString(TimeFormat()); }

}  // namespace DateFormats
