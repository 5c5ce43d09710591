/*
 * Tests TtsQuery against the test server. They cover opening a result set and walking it with
 * case-insensitive field names, and the single server session shared by all live query objects.
 * They also cover how statement errors are logged and raised, and recovery after the server ends
 * that session, including around a transaction. Statement logging into QUERYLOG is checked too.
 * Each fixture test points a product folder at the test server first. The error log named by
 * LogFile is then compared by line count before and after a failing call. ConnectionLost checks
 * IsConnectionLost on driver message texts alone.
 */
#include <gtest/gtest.h>

#include "TestClinic.h"
#include "clinicdb/DbLayer.h"
#include "clinicdb/DbProvider.h"
#include "clinicdb/LogMan.h"
#include "clinicdb/StartDatabase.h"
#include "clinicdb/TsQuery.h"

namespace {

class TsQueryTest : public testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    folder_.PointAtTestServer();
    folder_.Use();
  }
  QString LogFile() const { return QueryErrorLog().FileName(); }
  TestProductFolder folder_;
};

}  // namespace

TEST_F(TsQueryTest, OpensAndWalksRows) {
  TtsQuery query;
  // The three lines are run as one statement. Row k holds NUM k, Label "row k" and D 2026-12-13
  // plus k days, so row 2 gives 2026-12-15.
  query.SQL = {"SELECT n AS NUM, 'row ' || n AS Label, DATE '2026-12-13' + n AS D", "FROM generate_series(1, 3) AS n",
               "ORDER BY n"};
  query.OpenQuery();
  EXPECT_TRUE(query.Active());
  EXPECT_TRUE(query.Connected());
  int expected = 1;
  for (; !query.Eof(); query.Next(), ++expected) {
    EXPECT_EQ(query.RecNo(), expected);
    // Lookup ignores case: "num" and "LABEL" find the aliases NUM and Label.
    EXPECT_EQ(query.FieldByName("num").AsInteger(), expected);
    EXPECT_EQ(query.FieldByName("LABEL").AsString(), QStringLiteral("row %1").arg(expected));
    EXPECT_EQ(FromTDateTime(query.FieldByName("D").AsDateTime()).date(), QDate(2026, 12, 13).addDays(expected));
  }
  // The loop stops at Eof after three rows, having counted expected up to 4.
  EXPECT_EQ(expected, 4);
  // An unknown name raises EDbError instead of giving a null field.
  EXPECT_THROW(query.FieldByName("missing"), EDbError);

  // First rewinds the walked set; RecNo counts from 1.
  query.First();
  EXPECT_EQ(query.RecNo(), 1);
  EXPECT_EQ(query.Fields(0).AsInteger(), 1);

  // Reopening with new SQL replaces the old result. An empty result is at Eof at once, with RecNo
  // 0 and a null first field.
  query.SQL = {"SELECT 1 WHERE false"};
  query.OpenQuery();
  EXPECT_TRUE(query.Eof());
  EXPECT_EQ(query.RecNo(), 0);
  EXPECT_TRUE(query.Fields(0).IsNull());
}

TEST_F(TsQueryTest, OneSharedConnectionForAllQueries) {
  {
    TtsQuery a, b;
    // The count follows constructed objects, before either is opened.
    EXPECT_EQ(TtsQuery::LiveCount(), 2);
    a.SQL = {"SELECT pg_backend_pid()"};
    b.SQL = {"SELECT pg_backend_pid()"};
    a.OpenQuery();
    b.OpenQuery();
    // Equal backend pids mean both queries run on the same server session.
    EXPECT_EQ(a.Fields(0).AsInteger(), b.Fields(0).AsInteger());
    // Read uncommitted where the driver offers it.
    b.SQL = {"SHOW transaction_isolation"};
    b.OpenQuery();
    // The session set up for the shared connection reports this isolation level.
    EXPECT_EQ(b.Fields(0).AsString(), "read uncommitted");
  }
  // The last query object takes the connection and the provider with it.
  EXPECT_EQ(TtsQuery::LiveCount(), 0);
  EXPECT_EQ(TtsQuery::Provider(), nullptr);
}

TEST_F(TsQueryTest, StatementErrorIsLoggedOnceAndRaisedAsGeneralError) {
  // Taken before the failure: each failed statement must add exactly one log line.
  const int before = LineCount(LogFile());
  TtsQuery query;
  query.SQL = {"SELECT *", "FROM NO_SUCH_TABLE"};
  try {
    query.OpenQuery();
    FAIL() << "no error";
  } catch (const EOdbcError&) {
    FAIL() << "a plain statement error must reach callers as the general error";
  } catch (const EDbError& e) {
    // The server folds the unquoted name to lower case, so the message says no_such_table.
    EXPECT_TRUE(e.Message().contains("no_such_table")) << e.Message().toStdString();
    EXPECT_FALSE(IsConnectionLost(e.Message()));
    const QStringList lines = ReadText(LogFile()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), before + 1);
    // The log entry fits on one line: newlines in the message become spaces, and the SQL lines are
    // joined with spaces after ": ".
    const QString oneLine = QString(e.Message()).replace('\n', ' ');
    EXPECT_TRUE(lines.last().contains(" → [Open] " + oneLine + ": SELECT * FROM NO_SUCH_TABLE"))
        << lines.last().toStdString();
  }

  // ExecQuery failures are logged the same way, tagged [ExecSQL] instead of [Open].
  query.SQL = {"UPDATE NO_SUCH_TABLE SET A = 1"};
  EXPECT_THROW(query.ExecQuery(), EDbError);
  const QStringList lines = ReadText(LogFile()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), before + 2);
  EXPECT_TRUE(lines.last().contains("[ExecSQL] ")) << lines.last().toStdString();
}

TEST_F(TsQueryTest, DroppedConnectionReconnectsAndReopensOthers) {
  TtsQuery walking, executed, victim;
  walking.SQL = {"SELECT n FROM generate_series(1, 10) AS n ORDER BY n"};
  walking.OpenQuery();
  walking.Next();
  walking.Next();
  // Two Next calls from record 1 leave the walk at record 3.
  ASSERT_EQ(walking.RecNo(), 3);
  const QString table = UniqueName("exec_once");
  Psql(QStringLiteral("CREATE TABLE %1 (N integer);").arg(table));
  executed.SQL = {QStringLiteral("INSERT INTO %1 VALUES (1)").arg(table)};
  // Run once here; the count of 1 checked later shows reconnecting did not run it again.
  executed.ExecQuery();

  victim.SQL = {"SELECT pg_backend_pid()"};
  victim.OpenQuery();
  const QString pid = victim.Fields(0).AsString();
  // The server ends this session, as when it restarts or the network drops.
  Psql("SELECT pg_terminate_backend(" + pid + ")");

  const int before = LineCount(LogFile());
  victim.SQL = {"SELECT pg_backend_pid() AS PID, 42 AS ANSWER"};
  // This open first fails on the dead session, then reconnects and succeeds; the new pid below
  // proves a new session.
  victim.OpenQuery();
  EXPECT_EQ(victim.FieldByName("ANSWER").AsInteger(), 42);
  EXPECT_NE(victim.FieldByName("PID").AsString(), pid);

  // The other open query is back at its record; the executed one was not run again.
  EXPECT_TRUE(walking.Active());
  // The other open query was reopened on the new connection and moved back to record 3.
  EXPECT_EQ(walking.RecNo(), 3);
  EXPECT_EQ(walking.Fields(0).AsInteger(), 3);
  EXPECT_EQ(Psql(QStringLiteral("SELECT count(*) FROM %1").arg(table)), "1");
  Psql(QStringLiteral("DROP TABLE %1;").arg(table));

  // The failed attempt was logged, and its text counts as a lost connection.
  const QStringList lines = ReadText(LogFile()).split('\n', Qt::SkipEmptyParts);
  // Only the failed attempt is logged; the successful retry adds no line.
  ASSERT_EQ(lines.size(), before + 1);
  EXPECT_TRUE(lines.last().contains("[Open] "));
  // Takes the message text between " → [Open] " and ": SELECT".
  const QString message = lines.last().section(" → [Open] ", 1).section(": SELECT", 0, 0);
  EXPECT_TRUE(IsConnectionLost(message)) << message.toStdString();
}

// The server ends the session around a transaction (before it, inside it,
// at its commit): the transaction fails, and the statements after it run on
// a new connection instead of failing on the dead one.
TEST_F(TsQueryTest, ASessionEndedAroundATransactionIsMadeAgainForTheNextStatements) {
  const struct {
    const char* name;
    bool terminateFirst;  // before the transaction starts, else after its first statement
    bool writeAfter;      // a statement after the termination, else straight to the end
    bool commit;          // the end is a commit, else a rollback
  } cases[] = {
      {"ended before BEGIN", true, true, true},
      {"ended inside, then a statement and a rollback", false, true, false},
      {"ended inside, then a statement and a commit", false, true, true},
      {"ended inside, then the commit", false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TtsQuery query;
    query.SQL = {"SELECT pg_backend_pid()"};
    query.OpenQuery();
    const QString pid = query.Fields(0).AsString();
    // Captures pid by reference, so it ends the session that opened this case's query.
    const auto terminate = [&] { Psql("SELECT pg_terminate_backend(" + pid + ")"); };
    try {
      if (c.terminateFirst) terminate();
      TtsQuery::StartTransaction();
      query.SQL = {"SELECT 1"};
      query.OpenQuery();
      if (!c.terminateFirst) terminate();
      if (c.writeAfter) {
        query.SQL = {"UPDATE QUERYLOG SET QUERYTEXT = QUERYTEXT WHERE false"};
        query.ExecQuery();
      }
      if (c.commit)
        TtsQuery::Commit();
      else
        TtsQuery::Rollback();
    } catch (const EDbError&) {
      // Any EDbError from the broken transaction is expected; Rollback ends it before the checks
      // below.
      TtsQuery::Rollback();
    }
    // Two statements in a row must both succeed, each on a session other than the terminated one.
    for (int i = 0; i < 2; ++i) {
      query.SQL = {"SELECT pg_backend_pid() AS PID, 42 AS ANSWER"};
      try {
        query.OpenQuery();
      } catch (const EDbError& e) {
        ADD_FAILURE() << "statement " << i << ": " << e.Message().toStdString();
        continue;
      }
      EXPECT_EQ(query.FieldByName("ANSWER").AsInteger(), 42);
      EXPECT_NE(query.FieldByName("PID").AsString(), pid);
    }
    // A fresh transaction still starts and commits, so no transaction state survives from the
    // failed one.
    ASSERT_NO_THROW(TtsQuery::StartTransaction());
    ASSERT_NO_THROW(TtsQuery::Commit());
  }
}

TEST_F(TsQueryTest, StatementLoggingAppendsQueryLogInsert) {
  EXPECT_FALSE(IsQueryLogOn());  // never on PostgreSQL
  const QString marker = UniqueName("marker");
  SetStatementLogging(true);
  TtsQuery query;
  // A SELECT whose text holds "insert" in any case is logged...
  query.SQL = {"SELECT 1 AS insert_count, '" + marker + "' AS M"};
  query.OpenQuery();
  EXPECT_EQ(query.FieldByName("M").AsString(), marker);
  // ...a plain SELECT is not, and every executed statement is.
  query.SQL = {"SELECT '" + marker + "-plain'"};
  query.OpenQuery();
  query.SQL = {"UPDATE QUERYLOG SET QUERYTEXT = QUERYTEXT WHERE false AND '" + marker + "-exec' <> ''"};
  query.ExecQuery();
  SetStatementLogging(false);

  // The text is stored exactly as sent; the quotes around the marker are doubled only for the psql
  // literal.
  EXPECT_EQ(Psql("SELECT count(*) FROM QUERYLOG WHERE QUERYTEXT = 'SELECT 1 AS insert_count, ''" + marker +
                 "'' AS M'"),
            "1");
  EXPECT_EQ(Psql("SELECT count(*) FROM QUERYLOG WHERE QUERYTEXT LIKE '%" + marker + "-plain%'"), "0");
  EXPECT_EQ(Psql("SELECT count(*) FROM QUERYLOG WHERE QUERYTEXT LIKE '%" + marker + "-exec%'"), "1");
}

TEST(ConnectionLost, DriverTexts) {
  const struct {
    const char* text;
    bool lost;
  } cases[] = {
      {"[SAP][ODBC Driver]Connection was terminated", true},
      {"Communication error", true},
      {"communication error", false},  // the texts are case-sensitive
      {"could not receive data from server: Connection reset", true},
      {"FATAL: terminating connection due to administrator command;\nThe connection has been lost", true},
      {"server closed the connection unexpectedly\n\tThis probably means", true},
      {"SQLExecDirectW unable due to the connection lost", true},
      {"ERROR: relation \"x\" does not exist;\nError while executing the query", false},
      {"ERROR: duplicate key value violates unique constraint", false},
  };
  // Matching is by exact substring, so lowercase "communication error" does not count.
  for (const auto& c : cases) EXPECT_EQ(IsConnectionLost(QString::fromUtf8(c.text)), c.lost) << c.text;
}
