// The tool's writes while its database server is away: stopped, or hung
// (SIGSTOP). A save fails with its message instead of waiting, and the tool
// connects again by itself once the server is back.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <functional>
#include <memory>

#include "OwnServer.h"
#include "TestClinic.h"
#include "TestWait.h"
#include "clinicdb/DbLayer.h"
#include "clinicdb/TsQuery.h"
#include "configtool/data/ZnToolData.h"
#include "platform/MessageBox.h"

namespace {

class ToolOutage : public testing::Test {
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
    if (!server_->Running()) ASSERT_TRUE(server_->Start());
    server_->Point(folder_, 2, 2);
    folder_.Use();
    UseToolConnection(QStringLiteral("KOVAConfigOutage"));
    data_ = std::make_unique<TDmZnToolData>();
    key_ = UniqueName(QStringLiteral("PK"));
    data_->SetPanelKey(key_);
    ClearShownMessages();
  }
  void TearDown() override {
    data_.reset();
    UseToolConnection(QString());
    if (server_ && server_->Available()) server_->Thaw();
  }
  QString Schedules() const {
    return server_->Sql(QStringLiteral("SELECT coalesce(string_agg(WQSMNAME, ',' ORDER BY WQSMID), '') FROM "
                                       "WQSCHMAIN WHERE PCKEY = '%1'")
                            .arg(key_));
  }
  // A statement of the tool works (again); tried every 200 ms.
  bool WaitForDatabase(int boundMs = 30000) {
    return WaitUntil(
        [&] {
          try {
            data_->CountChannels();
            return true;
          } catch (const EDbError&) {
            QThread::msleep(200);
            return false;
          }
        },
        boundMs);
  }

  static OwnServer* server_;
  TestProductFolder folder_;
  std::unique_ptr<TDmZnToolData> data_;
  QString key_;
};

OwnServer* ToolOutage::server_ = nullptr;

TEST_F(ToolOutage, SaveAfterTheServerCameBackIsWritten) {
  ASSERT_EQ(data_->AddSchedule(QStringLiteral("before"), false), 1);
  ASSERT_TRUE(server_->Stop());

  // Stopped: the save fails with its message, nothing waits.
  EXPECT_EQ(data_->AddSchedule(QStringLiteral("during"), false), 0);
  EXPECT_TRUE(ShownMessages().contains(QStringLiteral("INSERT ERROR WQSCHMAIN"))) << ShownMessages().join('|').toStdString();

  // Back: a later save is written without anything else being done.
  ASSERT_TRUE(server_->Start());
  int id = 0;
  EXPECT_TRUE(WaitUntil(
      [&] {
        id = data_->AddSchedule(QStringLiteral("after"), false);
        if (id == 0) QThread::msleep(200);
        return id > 0;
      },
      30000));
  EXPECT_EQ(Schedules(), "before,after");
}

// The server hangs at each point of a transaction: the call ends within the
// statement time limit (2 s; the bound below only catches a hang) with an
// error, and the tool works again once the server is back.
TEST_F(ToolOutage, HungServerEndsEveryPartOfATransaction) {
  struct Case {
    const char* what;
    std::function<void(TDmZnToolData&)> run;  // freezes the server at its point
  };
  const std::vector<Case> cases = {
      {"BEGIN",
       [](TDmZnToolData&) {
         ASSERT_TRUE(server_->Freeze());
         EXPECT_THROW(TToolTransaction transaction, EDbError);
       }},
      {"a statement",
       [](TDmZnToolData& data) {
         TToolTransaction transaction;
         ASSERT_TRUE(server_->Freeze());
         EXPECT_EQ(data.AddSchedule(QStringLiteral("stmt"), false), 0);
         EXPECT_THROW(transaction.Commit(), EDbError);
       }},
      {"COMMIT",
       [](TDmZnToolData& data) {
         TToolTransaction transaction;
         ASSERT_GT(data.AddSchedule(QStringLiteral("commit"), false), 0);
         ASSERT_TRUE(server_->Freeze());
         EXPECT_THROW(transaction.Commit(), EDbError);
       }},
      {"ROLLBACK",
       [](TDmZnToolData& data) {
         TToolTransaction transaction;
         ASSERT_GT(data.AddSchedule(QStringLiteral("rollback"), false), 0);
         ASSERT_TRUE(server_->Freeze());
       }},  // rolled back when it goes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WaitForDatabase());
    QElapsedTimer elapsed;
    elapsed.start();
    c.run(*data_);
    EXPECT_LT(elapsed.elapsed(), 15000);
    EXPECT_FALSE(TtsQuery::InTransaction());
    // Later statements do not wait for the hung server again.
    elapsed.restart();
    EXPECT_THROW(data_->CountChannels(), EDbError);
    EXPECT_LT(elapsed.elapsed(), 15000);
    ASSERT_TRUE(server_->Thaw());
  }
  ASSERT_TRUE(WaitForDatabase());
  EXPECT_EQ(data_->AddSchedule(QStringLiteral("afterwards"), false) > 0, true);
  const QString names = Schedules();
  EXPECT_FALSE(names.contains("stmt")) << names.toStdString();
  EXPECT_FALSE(names.contains("rollback")) << names.toStdString();
  EXPECT_TRUE(names.endsWith("afterwards")) << names.toStdString();
}

}  // namespace
