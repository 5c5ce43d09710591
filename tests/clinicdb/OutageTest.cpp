// The database server goes away while the program runs: stopped, or hung
// (SIGSTOP). Statements fail with the reason instead of waiting, and work
// again by themselves once the server is back.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <memory>

#include "OwnServer.h"
#include "TestClinic.h"
#include "TestWait.h"
#include "clinicdb/DbLayer.h"
#include "clinicdb/DbProvider.h"
#include "clinicdb/LogMan.h"
#include "clinicdb/OdbcConnection.h"
#include "clinicdb/TsQuery.h"

namespace {

class DbOutage : public testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new OwnServer; }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    if (!server_->Available()) {
      GTEST_SKIP() << "no PostgreSQL server of our own (scripts/setup)";
    }
    if (!server_->Running()) {
      ASSERT_TRUE(server_->Start());
    }
    server_->Point(folder_, 2, 2);
    folder_.Use();
    SetDatabaseStateObserver([this](bool reachable, const QString& reason) {
      states_ << (reachable ? QStringLiteral("up") : QStringLiteral("down: ") + reason);
    });
  }
  void TearDown() override {
    SetDatabaseStateObserver(nullptr);
    if (server_ && server_->Available()) server_->Thaw();
  }

  // Runs one statement; the error text, or nothing when it worked.
  static QString Statement(TtsQuery& q) {
    q.SQL = {QStringLiteral("SELECT COUNT(*) FROM PCINFO")};
    try {
      q.OpenQuery();
      return QString();
    } catch (const EDbError& e) {
      return e.Message();
    }
  }

  static OwnServer* server_;
  TestProductFolder folder_;
  QStringList states_;
};

OwnServer* DbOutage::server_ = nullptr;

TEST_F(DbOutage, StoppedServerFailsAtOnceWithItsReasonAndComesBack) {
  TtsQuery q;
  ASSERT_EQ(Statement(q), QString());
  ASSERT_TRUE(server_->Stop());

  // The lost connection and the driver's reason for the failed reconnection.
  const QString error = Statement(q);
  EXPECT_TRUE(error.startsWith("데이터베이스 서버와의 연결이 끊어졌고 다시 연결하지 못했습니다: ")) << error.toStdString();
  EXPECT_GT(error.section(": ", 1).trimmed().size(), 5) << error.toStdString();
  ASSERT_EQ(states_.size(), 1);
  EXPECT_TRUE(states_[0].startsWith("down: ")) << states_[0].toStdString();

  // While it is away, statements fail at once without trying to connect.
  const qsizetype attempts = TtsQuery::Provider()->Attempts.size();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Statement(q), error);
  EXPECT_EQ(TtsQuery::Provider()->Attempts.size(), attempts);

  // No log line without a text; each failed attempt names its reason.
  const QString log = ReadText(QueryErrorLog().FileName());
  EXPECT_FALSE(log.contains("[Open] : ")) << log.toStdString();
  EXPECT_TRUE(log.contains("[Connect] ")) << log.toStdString();
  EXPECT_FALSE(log.contains(server_->Password()));

  // Back: the next statements work again by themselves.
  ASSERT_TRUE(server_->Start());
  EXPECT_TRUE(WaitUntil([&] { return Statement(q).isEmpty(); }, 30000));
  EXPECT_EQ(states_.last(), "up");
}

TEST_F(DbOutage, HungServerIsAnErrorLikeAStoppedOne) {
  TtsQuery q;
  ASSERT_EQ(Statement(q), QString());
  ASSERT_TRUE(server_->Freeze());

  // The statement waits no longer than its time limit (2 s here); the bound
  // below only catches a hang.
  QElapsedTimer t;
  t.start();
  const QString error = Statement(q);
  EXPECT_LT(t.elapsed(), 15000);
  EXPECT_TRUE(error.contains("did not answer within 2 s")) << error.toStdString();
  // Later statements do not wait for it again.
  t.restart();
  EXPECT_FALSE(Statement(q).isEmpty());
  EXPECT_LT(t.elapsed(), 1000);

  // Making a new connection to a hung server is limited as well.
  TtsQuery::Provider()->Connection()->Disconnect();
  t.restart();
  {
    TtsQuery fresh;
    EXPECT_FALSE(Statement(fresh).isEmpty());
  }
  EXPECT_LT(t.elapsed(), 15000);

  ASSERT_TRUE(server_->Thaw());
  EXPECT_TRUE(WaitUntil([&] { return Statement(q).isEmpty(); }, 30000));
}

}  // namespace
