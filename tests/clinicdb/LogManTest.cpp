/*
 * Checks the log writer: the file name built from folder, base name, kind and today's date, the
 * one-line format of each entry, and that writing into a folder that cannot be created is dropped
 * without an exception.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "TestClinic.h"
#include "clinicdb/LogMan.h"

TEST(LogMan, FileNameAndLineFormat) {
  QTemporaryDir dir;
  const TLogMan log("QueryError", TLogKind::ErrorLog, dir.path());
  EXPECT_EQ(log.FileName(),
            dir.path() + "/QueryErrorErrLog" + QDate::currentDate().toString("yyMMdd") + ".log");
  EXPECT_EQ(TLogMan("Tool", TLogKind::Log, dir.path()).FileName(),
            dir.path() + "/ToolLog" + QDate::currentDate().toString("yyMMdd") + ".log");

  log.Write("[Open] relation \"x\" does not exist", "SELECT *\nFROM x");
  log.Write("", "");
  log.Write("message only");
  const QStringList lines = ReadText(log.FileName()).split('\n');
  ASSERT_EQ(lines.size(), 4);  // three lines and the empty text after the last break
  // An entry is the time, an arrow and the message; the SQL follows after ': ' with its line
  // breaks turned into spaces.
  EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d → \\[Open\\] relation \"x\" does not exist: SELECT \\* FROM x$")
                  .match(lines[0]).hasMatch())
      << lines[0].toStdString();
  // With both texts empty only the time and a trailing space remain.
  EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d $").match(lines[1]).hasMatch()) << lines[1].toStdString();
  EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d → message only$").match(lines[2]).hasMatch());
}

TEST(LogMan, WriteErrorsAreSwallowed) {
  const TLogMan log("X", TLogKind::Log, "/proc/no-such-folder");
  log.Write("lost", "detail");  // must not throw
  SUCCEED();
}
