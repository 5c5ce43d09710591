// The KOVAConfig program itself: a second start beside a runtime folder with a
// long path, and the claim given back when the database returns while the
// program ends.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "OwnServer.h"
#include "TestClinic.h"
#include "TestProgram.h"

namespace {

// The demo clinic's reception PC runs the tool for the demo's panel.
const QString kReception = QStringLiteral("192.168.10.2");
const QString kPanel = QStringLiteral("TVPANEL");

class ToolProgramTest : public testing::Test {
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
    server_->Sql(QStringLiteral("DELETE FROM WQOPTION WHERE SETUPSECT = 'ZNPANEL CURRENT USER'"));
  }
  QProcessEnvironment Environment(const QString& runtime) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MRO2000_HOME", folder_.Base());
    env.insert("ZN_SYSTEM_DIR", folder_.System());
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("ZN_HOST_ADDRESSES", kReception);
    env.insert("ZN_NONINTERACTIVE", "1");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
  }
  QString Claim() const {
    return server_->Sql(QStringLiteral("SELECT coalesce(string_agg(SETUPVALUE, ','), '') FROM WQOPTION WHERE "
                                       "SETUPSECT = 'ZNPANEL CURRENT USER'"));
  }

  static OwnServer* server_;
  TestProductFolder folder_;
};

OwnServer* ToolProgramTest::server_ = nullptr;

}  // namespace

// The runtime folder's path is long enough that a socket named after the
// tool's Korean title would not fit: the second start still reaches the
// first, and says it did only when it did.
TEST_F(ToolProgramTest, SecondStartRaisesTheFirstBesideALongRuntimePath) {
  const QString runtime = folder_.Root() + "/a-runtime-folder-with-a-rather-long-name/0123456789";
  ASSERT_TRUE(QDir().mkpath(runtime));
  QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  ASSERT_GT(runtime.size(), 40);

  Program first(ZN_TOOL_BINARY, {kPanel}, Environment(runtime));
  ASSERT_TRUE(first.WaitFor("KOVAConfig: ready")) << first.Output().toStdString();
  EXPECT_EQ(Claim(), "RECEPT");
  {
    Program second(ZN_TOOL_BINARY, {kPanel}, Environment(runtime));
    ASSERT_TRUE(second.WaitFor("already running")) << second.Output().toStdString();
    EXPECT_TRUE(second.Output().contains("the other window was raised")) << second.Output().toStdString();
  }
  EXPECT_TRUE(first.WaitFor("brought to the front")) << first.Output().toStdString();
  EXPECT_TRUE(first.Terminate(20000));
  EXPECT_EQ(first.ExitCode(), 0);
  EXPECT_EQ(Claim(), "");

  // The name is free again.
  Program third(ZN_TOOL_BINARY, {kPanel}, Environment(runtime));
  ASSERT_TRUE(third.WaitFor("KOVAConfig: ready")) << third.Output().toStdString();
  EXPECT_TRUE(third.Terminate(20000));
}

// The database goes away while the tool runs and it is ended: it waits a
// little for the database, and gives the claim back once it is there again.
TEST_F(ToolProgramTest, ClaimIsGivenBackWhenTheDatabaseReturnsDuringTheEnd) {
  Program tool(ZN_TOOL_BINARY, {kPanel}, Environment(folder_.Runtime()));
  ASSERT_TRUE(tool.WaitFor("KOVAConfig: ready")) << tool.Output().toStdString();
  ASSERT_EQ(Claim(), "RECEPT");
  ASSERT_TRUE(server_->Stop());
  ::kill(static_cast<pid_t>(tool.Pid()), SIGTERM);
  ASSERT_TRUE(tool.WaitFor("waiting up to")) << tool.Output().toStdString();
  ASSERT_TRUE(server_->Start());
  ASSERT_TRUE(tool.WaitFor("KOVAConfig: ended", 30000)) << tool.Output().toStdString();
  EXPECT_TRUE(tool.Output().contains("the claim was removed")) << tool.Output().toStdString();
  EXPECT_EQ(Claim(), "");
}
