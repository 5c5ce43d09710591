/*
 * Tests Processes. ArgumentValue reads an option's value from an argument list, List reports
 * running processes with their names and arguments, and StartDetached launches a program in a
 * given working folder. The list test runs a copy of /bin/sh under another name so that the
 * reported name and arguments are known in advance.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "TestHelpers.h"
#include "platform/Processes.h"

namespace {

TEST(Processes, ArgumentValue) {
  struct Case {
    QStringList args;
    const char* expected;
  } cases[] = {
      {{"-c", "dbsrv.cfg", "-n", "CLINIC"}, "CLINIC"},
      {{"-n=CLINIC", "-x", "tcpip"}, "CLINIC"},
      {{"-n", "FIRST", "-n", "SECOND"}, "FIRST"},
      {{"-N", "UPPER"}, ""},  // the option is case-sensitive
      {{"-nCLINIC"}, ""},
      {{"-n"}, ""},           // no value follows
      {{}, ""},
  };
  // The table expects the first match to win, "-n value" and "-n=value" both to work, and an empty
  // result when the option is absent, attached as in "-nCLINIC", or has no value after it.
  for (const auto& c : cases)
    EXPECT_EQ(Processes::ArgumentValue(c.args, "-n"), c.expected) << c.args.join(' ').toStdString();
}

// A running "database server": a copy of the shell under the server's name,
// with a server name argument.
TEST(Processes, ListFindsARunningServerWithItsArguments) {
  QTemporaryDir tmp;
  const QString program = tmp.path() + "/dbsrv17";
  ASSERT_TRUE(QFile::copy("/bin/sh", program));
  ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

  QProcess server;
  // The trailing ":" keeps the shell from replacing itself with sleep, so the process keeps the
  // name dbsrv17 and all four arguments while it waits.
  server.start(program, {"-c", "sleep 30; :", "-n", "MYSERVER"});
  ASSERT_TRUE(server.waitForStarted());
  const qint64 pid = server.processId();

  const QList<TProcessInfo> list = Processes::List();
  // The list is taken before the kill, so the server still appears in it.
  server.kill();
  server.waitForFinished();

  bool found = false;
  for (const TProcessInfo& info : list) {
    if (info.pid != pid) continue;
    found = true;
    EXPECT_EQ(info.name, "dbsrv17");
    EXPECT_EQ(info.args, (QStringList{"-c", "sleep 30; :", "-n", "MYSERVER"}));
    EXPECT_EQ(Processes::ArgumentValue(info.args, "-n"), "MYSERVER");
  }
  EXPECT_TRUE(found);

  bool self = false;
  for (const TProcessInfo& info : list)
    self = self || info.pid == QCoreApplication::applicationPid();
  EXPECT_TRUE(self);
}

TEST(Processes, StartDetachedRunsInTheWorkingFolder) {
  QTemporaryDir tmp;
  const QString out = tmp.path() + "/out.txt";
  // The script writes to a temporary name and then renames it. out.txt therefore appears only when
  // complete, and the wait never reads a partial line.
  ASSERT_TRUE(Processes::StartDetached("/bin/sh", {"-c", "pwd > out.tmp && mv out.tmp out.txt"},
                                       tmp.path()));
  ASSERT_TRUE(WaitUntil([&] { return QFile::exists(out); }));
  // Both sides are made canonical because the temporary path may pass through a symbolic link.
  EXPECT_EQ(QDir(QString::fromUtf8(ReadBytes(out).trimmed())).canonicalPath(),
            QDir(tmp.path()).canonicalPath());

  EXPECT_FALSE(Processes::StartDetached(tmp.path() + "/no-such-program", {}));
}

}  // namespace
