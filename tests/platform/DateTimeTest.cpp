/*
 * Checks the conversion between local QDateTime and a double day count, and the global date and
 * time formats. In that day count, day 0 is 1899-12-30 at midnight and the fraction is the elapsed
 * part of the day.
 */
#include <gtest/gtest.h>

#include "platform/DateTime.h"

namespace {

// The values are built in local time, the time the conversion uses.
QDateTime Local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

TEST(DateTime, ConvertsBothWays) {
  struct Case {
    QDateTime dt;
    double value;
  } cases[] = {
      {Local(1899, 12, 30), 0.0},
      {Local(1899, 12, 31, 6), 1.25},
      {Local(1900, 1, 1, 12), 2.5},
      {Local(2024, 2, 29, 18), 45351.75},
      {Local(2000, 1, 1, 0, 0, 0, 1), 36526.0 + 1.0 / 86400000.0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(ToTDateTime(c.dt), c.value) << c.dt.toString(Qt::ISODateWithMs).toStdString();
    EXPECT_EQ(FromTDateTime(c.value), c.dt) << c.value;
  }
}

TEST(DateTime, UsesLocalTimeAndRoundsToMilliseconds) {
  const QDateTime now = QDateTime::currentDateTime();
  EXPECT_EQ(FromTDateTime(ToTDateTime(now)), now);
  // The same instant given in UTC converts to the same value, so the conversion goes through local
  // time.
  EXPECT_DOUBLE_EQ(ToTDateTime(now.toUTC()), ToTDateTime(now));
  // 0.4 ms past noon rounds down to noon.
  EXPECT_EQ(FromTDateTime(2.5 + 0.4 / 86400000.0),
            Local(1900, 1, 1, 12));
  // 0.4 ms before day 2 rounds up to 1900-01-01 at midnight.
  EXPECT_EQ(FromTDateTime(2.0 - 0.4 / 86400000.0), Local(1900, 1, 1));  // up to midnight
}

TEST(DateTime, FormatsDefaultToIsoDateAnd24HourTime) {
  EXPECT_EQ(DateFormats::DateFormat(), "yyyy-MM-dd");
  EXPECT_EQ(DateFormats::TimeFormat(), "hh:mm:ss");
  EXPECT_EQ(DateFormats::FormatDate(QDate(2024, 3, 5)), "2024-03-05");
  EXPECT_EQ(DateFormats::FormatTime(QTime(17, 8, 9)), "17:08:09");

  DateFormats::Set("dd.MM.yyyy", "hh:mm");
  EXPECT_EQ(DateFormats::FormatDate(QDate(2024, 3, 5)), "05.03.2024");
  EXPECT_EQ(DateFormats::FormatTime(QTime(7, 8, 9)), "07:08");
  // Set changes the formats for every later caller, so the defaults are put back for the tests
  // that follow.
  DateFormats::Set("yyyy-MM-dd", "hh:mm:ss");
}

}  // namespace
