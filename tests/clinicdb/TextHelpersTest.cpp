/*
 * Checks the small text helpers by example: loose integer reading, zero padding, backslash path
 * handling, trimming of plain spaces and SQL quoting.
 */
#include <gtest/gtest.h>

#include "clinicdb/TextHelpers.h"

TEST(TextHelpers, LooseStrToInt) {
  const struct {
    const char* text;
    int value;
  } cases[] = {
      {"1a2", 12}, {"", 0}, {"-5", -5}, {" 1 2 ", 12}, {" -a3", -3}, {"a-3", 3}, {"abc", 0}, {"007", 7},
      {"99999999999", 2147483647},
  };
  // Non-digits are dropped; a minus counts only as the first non-space character, so ' -a3' is -3
  // but 'a-3' is 3; too many digits stop at 2147483647.
  for (const auto& c : cases) EXPECT_EQ(LooseStrToInt(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(TextHelpers, ZeroPad) {
  EXPECT_EQ(ZeroPad(5, 3), "005");
  // The width includes the minus sign, and longer numbers are never cut.
  EXPECT_EQ(ZeroPad(-5, 3), "-05");
  EXPECT_EQ(ZeroPad(123, 2), "123");
  EXPECT_EQ(ZeroPad(0, 1), "0");
  EXPECT_EQ(ZeroPad(-2147483647 - 1, 3), "-2147483648");
}

TEST(TextHelpers, BackslashPaths) {
  EXPECT_EQ(WithTrailingBackslash(""), "");
  EXPECT_EQ(WithTrailingBackslash("C:\\share"), "C:\\share\\");
  EXPECT_EQ(WithTrailingBackslash("C:\\share\\"), "C:\\share\\");
  // With true every space is removed, not only those at the ends.
  EXPECT_EQ(WithTrailingBackslash(" C:\\my share ", true), "C:\\myshare\\");
  EXPECT_EQ(WithTrailingBackslash("   ", true), "");
  EXPECT_EQ(DoubleBackslashes("\\\\srv\\a"), "\\\\\\\\srv\\\\a");

  QString folder = "unchanged", name = "unchanged";
  // Without a backslash nothing is split and both outputs keep their values.
  EXPECT_FALSE(SplitAtLastBackslash("clip.mp4", folder, name));
  EXPECT_EQ(folder, "unchanged");
  EXPECT_TRUE(SplitAtLastBackslash("KOVA\\pkg\\start.swf", folder, name));
  EXPECT_EQ(folder, "KOVA\\pkg\\");
  EXPECT_EQ(name, "start.swf");
  EXPECT_TRUE(SplitAtLastBackslash("dir\\", folder, name));
  EXPECT_EQ(name, "");
}

TEST(TextHelpers, SpacesOnlyCode32) {
  EXPECT_EQ(TrimSpaces("  a b  "), "a b");
  EXPECT_EQ(TrimSpaces("\ta\t"), "\ta\t");
  EXPECT_EQ(TrimSpaces("    "), "");
  EXPECT_EQ(RemoveSpaces(" 1 2\t3 "), "12\t3");
}

TEST(TextHelpers, QuotedStrDoublesQuotesOnly) {
  EXPECT_EQ(QuotedStr(""), "''");
  EXPECT_EQ(QuotedStr("O'Neil"), "'O''Neil'");
  EXPECT_EQ(QuotedStr("a\\b"), "'a\\b'");
  EXPECT_EQ(QuotedStr("''"), "''''''");
}
