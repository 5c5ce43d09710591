#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include "TestClinic.h"
#include "clinicdb/DbLayer.h"
#include "clinicdb/LogMan.h"
#include "clinicdb/StartDatabase.h"
#include "clinicdb/TsQuery.h"
#include "platform/MessageBox.h"

TEST(ConnectionCheck, SucceedsAndStartsServerInfoTool) {
  REQUIRE_TEST_SERVER();
  TestProductFolder folder;
  folder.PointAtTestServer();
  // The server information tool in the product's Tool folder records its argument.
  QDir().mkpath(folder.Base() + "/Tool");
  const QString tool = folder.Base() + "/Tool/TDBServerInfo";
  const QString record = folder.Root() + "/serverinfo.txt";
  QFile script(tool);
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n").arg(record).toUtf8());
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  folder.Use();
  ClearShownMessages();

  EXPECT_TRUE(StartDatabase(true));
  EXPECT_TRUE(ShownMessages().isEmpty());
  // The check's own query object took the connection down with it.
  EXPECT_EQ(TtsQuery::LiveCount(), 0);
  // The file exists as soon as the shell opens it, before it holds the text.
  for (int i = 0; i < 100 && ReadText(record).isEmpty(); ++i) QThread::msleep(50);
  EXPECT_EQ(ReadText(record), QCoreApplication::applicationFilePath());
}

TEST(ConnectionCheck, FailureShowsConnectionMessageAndLogsWhy) {
  REQUIRE_TEST_SERVER();
  TestProductFolder folder;
  folder.PointAtTestServer();
  folder.WriteLogins(TestServer::Get().user, "not-the-password", "nobody", "");
  folder.Use();
  ClearShownMessages();

  EXPECT_FALSE(CheckDatabaseConnection(false));
  EXPECT_TRUE(ShownMessages().isEmpty());

  EXPECT_FALSE(CheckDatabaseConnection(true));
  ASSERT_EQ(ShownMessages().size(), 1);
  EXPECT_EQ(ShownMessages()[0], ConnectionFailedMessage(QCoreApplication::applicationFilePath()));
  // The technician finds the driver's reason in the error log, never the password.
  const QString log = ReadText(QueryErrorLog().FileName());
  EXPECT_TRUE(log.contains("[Connect] ")) << log.toStdString();
  EXPECT_FALSE(log.contains("not-the-password"));
  // Each attempt keeps its own reason: the refused password is there, not
  // only the failure of the last fallback (the empty host name).
  EXPECT_TRUE(log.contains("password authentication failed")) << log.toStdString();
}

TEST(ConnectionCheck, UnreadableLoginFileIsReportedOnce) {
  TestProductFolder folder;
  folder.PointAtTestServer();
  folder.WriteLoginIni("[Login0]\nUser=mro\nPassword=x\n", 0644);
  folder.Use();
  ClearShownMessages();
  EXPECT_FALSE(CheckDatabaseConnection(true));
  EXPECT_FALSE(CheckDatabaseConnection(true));
  // The file's message once, then the connection message of each check.
  ASSERT_EQ(ShownMessages().size(), 3);
  EXPECT_TRUE(ShownMessages()[0].contains("chmod 600"));
  EXPECT_EQ(ShownMessages()[1], ConnectionFailedMessage(QCoreApplication::applicationFilePath()));
}
