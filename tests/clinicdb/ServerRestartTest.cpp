#include <gtest/gtest.h>

#include <QProcess>

#include "TestClinic.h"
#include "clinicdb/DbLayer.h"
#include "clinicdb/TsQuery.h"

// The server restarts while query objects are open: the next statement
// reconnects, re-opens the others at their records and returns normally.
TEST(ServerRestart, OpenQueryReconnectsAfterRestart) {
  REQUIRE_TEST_SERVER();
  ASSERT_FALSE(TestServer::Get().restartCommand.isEmpty());
  TestProductFolder folder;
  folder.PointAtTestServer();
  folder.Use();

  TtsQuery open, next;
  open.SQL = {"SELECT n FROM generate_series(1, 5) AS n ORDER BY n"};
  open.OpenQuery();
  open.Next();
  ASSERT_EQ(open.RecNo(), 2);
  next.SQL = {"SELECT 1"};
  next.OpenQuery();

  ASSERT_EQ(QProcess::execute("/bin/sh", {"-c", TestServer::Get().restartCommand}), 0);

  next.SQL = {"SELECT 'after restart' AS T"};
  next.OpenQuery();
  EXPECT_EQ(next.FieldByName("T").AsString(), "after restart");
  EXPECT_TRUE(open.Active());
  EXPECT_EQ(open.RecNo(), 2);
  EXPECT_EQ(open.Fields(0).AsInteger(), 2);
}
