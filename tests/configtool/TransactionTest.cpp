/*
 * Checks how TToolTransaction scopes the data module's writes, running each test once with a
 * program name given to UseToolConnection and once with an empty one. A committed scope keeps its
 * rows, and a scope left without Commit discards them. A backend killed in the middle of a
 * transaction makes the next write and Commit fail instead of reconnecting, and the first
 * statement outside the transaction connects again. Each run gets its own clinic schema and works
 * on PANEL1.
 */
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "ToolFixture.h"

// Transactions on the shared connection, through the native client and
// through ODBC as the panel connects.
namespace {

class TransactionTest : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    clinic_ = std::make_unique<TestClinicSchema>();
    folder_.UseClinic(*clinic_);
    // True gives the connection a program name and false gives it an empty one. The instantiation
    // labels these NativeClient and Odbc.
    program_ = GetParam() ? QStringLiteral("KOVAConfigTx") : QString();
    UseToolConnection(program_);
    data_ = std::make_unique<TDmZnToolData>();
    data_->SetPanelKey("PANEL1");
    ClearShownMessages();
  }
  void TearDown() override {
    data_.reset();
    UseToolConnection(QString());
    clinic_.reset();
  }
  QString Sql(const QString& sql) const { return clinic_->Sql(sql); }
  // Ends a backend of the clinic's role from a connection of the test's own.
  void Terminate(const QString& pid) {
    {
      // A separate named connection logged in as the clinic's own role, which PostgreSQL allows to
      // end that role's backends.
      QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "killer");
      const TestServer& s = TestServer::Get();
      db.setHostName(s.host);
      db.setPort(s.port.toInt());
      db.setDatabaseName(s.database);
      db.setUserName(clinic_->Role());
      db.setPassword(clinic_->Password());
      ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
      QSqlQuery q(db);
      ASSERT_TRUE(q.exec("SELECT pg_terminate_backend(" + pid + ")")) << q.lastError().text().toStdString();
      ASSERT_TRUE(q.next());
      ASSERT_TRUE(q.value(0).toBool());
      // The QSqlDatabase handle leaves scope before removeDatabase, so no handle still refers to
      // the connection being removed.
      db.close();
    }
    QSqlDatabase::removeDatabase("killer");
  }
  // Gives the schedule names in WQSMID order joined by commas, or an empty string when there are
  // none.
  QString Names() { return Sql("SELECT coalesce(string_agg(WQSMNAME, ',' ORDER BY WQSMID), '') FROM WQSCHMAIN"); }

  TestProductFolder folder_;
  std::unique_ptr<TestClinicSchema> clinic_;
  std::unique_ptr<TDmZnToolData> data_;
  QString program_;
};

}  // namespace

TEST_P(TransactionTest, CommitWritesRollbackDiscards) {
  {
    TToolTransaction t;
    EXPECT_TRUE(TtsQuery::InTransaction());
    EXPECT_EQ(data_->AddSchedule("a", false), 1);
    t.Commit();
  }
  {
    TToolTransaction t;
    EXPECT_EQ(data_->AddSchedule("b", false), 2);
  }  // not committed
  EXPECT_FALSE(TtsQuery::InTransaction());
  EXPECT_EQ(Names(), "a");
  // Outside a transaction each statement is written at once.
  EXPECT_EQ(data_->AddSchedule("c", false), 2);
  EXPECT_EQ(Names(), "a,c");
}

TEST_P(TransactionTest, LostConnectionFailsTheTransactionInsteadOfRunningAgainAlone) {
  EXPECT_EQ(data_->CountChannels(), 0);  // connected
  // Reads the backend process id of the data module's own connection, so the right session can be
  // terminated.
  const QString backend = [&] {
    data_->OptionQuery.SQL = QStringList{"SELECT pg_backend_pid()"};
    data_->OptionQuery.OpenQuery();
    const QString pid = data_->OptionQuery.Fields(0).AsString();
    data_->OptionQuery.Close();
    return pid;
  }();
  {
    TToolTransaction t;
    EXPECT_EQ(data_->AddSchedule("first", false), 1);
    Terminate(backend);
    // The next write fails (no reconnect inside the transaction) ...
    EXPECT_EQ(data_->AddSchedule("second", false), 0);
    EXPECT_THROW(t.Commit(), EDbError);
  }
  // The broken transaction leaves no rows at all; "first" is gone too.
  EXPECT_EQ(Names(), "");
  // ... and the statement after it connects again.
  EXPECT_EQ(data_->AddSchedule("third", false), 1);
  EXPECT_EQ(Names(), "third");
}

INSTANTIATE_TEST_SUITE_P(Drivers, TransactionTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "NativeClient" : "Odbc");
                         });
