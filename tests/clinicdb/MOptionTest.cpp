/*
 * Tests reading options for one room and section from the FOPTION table of the test server. SetUp
 * inserts rows under a room name from UniqueName cut to 16 characters, and TearDown deletes that
 * room's rows again. The second test shows that a slice, once read, is served from a process-wide
 * cache until ClearCache is called.
 */
#include <gtest/gtest.h>

#include "TestClinic.h"
#include "clinicdb/MOption.h"

namespace {

class MOptionTest : public testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    folder_.PointAtTestServer();
    folder_.Use();
    room_ = UniqueName("R").left(16);
    Psql(QStringLiteral("INSERT INTO FOPTION VALUES ('%1','ZADUZU','ServerIP','192.168.10.9'),"
                        "('%1','ZADUZU','ServerPort',' 74 47'),('%1','ZADUZU','serverip','lower'),"
                        "('%1','ZADUZU','Long', repeat('x', 200)),('%1','ZADUZU','Hangul', repeat('가', 100));")
             .arg(room_));
  }
  void TearDown() override {
    if (!room_.isEmpty()) Psql(QStringLiteral("DELETE FROM FOPTION WHERE SETUPROOM = '%1'").arg(room_));
  }
  TestProductFolder folder_;
  QString room_;
};

}  // namespace

TEST_F(MOptionTest, ValuesByExactName) {
  const TMOption option(room_, "ZADUZU");
  EXPECT_EQ(option.GetValue("ServerIP", ""), "192.168.10.9");
  // Names match case-sensitively: serverip and ServerIP are separate rows, and SERVERIP matches
  // neither.
  EXPECT_EQ(option.GetValue("serverip", ""), "lower");
  EXPECT_EQ(option.GetValue("SERVERIP", "none"), "none");
  // The stored ' 74 47' reads as 7447, so spaces inside the number are dropped.
  EXPECT_EQ(option.GetIntValue("ServerPort", 0), 7447);
  EXPECT_EQ(option.GetIntValue("Missing", 12), 12);
  // Texts longer than 128 bytes are cut, never inside a Hangul character.
  EXPECT_EQ(option.GetValue("Long", ""), QString(128, 'x'));
  // The 100 Hangul characters come back as 64, so each counts as two of the 128 bytes.
  EXPECT_EQ(option.GetValue("Hangul", ""), QString(64, QChar(0xAC00)));
}

TEST_F(MOptionTest, EachSliceIsReadOncePerProcess) {
  const TMOption first(room_, "ZADUZU");
  Psql(QStringLiteral("UPDATE FOPTION SET SETUPVALUE = '10.0.0.1' WHERE SETUPROOM = '%1' AND SETUPSECT = 'ServerIP'")
           .arg(room_));
  const TMOption second(room_, "ZADUZU");
  EXPECT_EQ(second.GetValue("ServerIP", ""), "192.168.10.9");
  TMOption::ClearCache();
  EXPECT_EQ(TMOption(room_, "ZADUZU").GetValue("ServerIP", ""), "10.0.0.1");
}
