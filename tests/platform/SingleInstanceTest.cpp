/*
 * Tests TSingleInstance, which claims a name through a lock file in XDG_RUNTIME_DIR. TryAcquire
 * takes the name, and Release or the destructor gives it up. RaiseOther asks the current holder to
 * run its OnRaiseRequest callback. The fixture points XDG_RUNTIME_DIR at a fresh temporary folder
 * so that tests never see each other's locks.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include "TestHelpers.h"
#include "platform/SingleInstance.h"

namespace {

// Each test gets its own runtime folder.
class SingleInstanceTest : public ::testing::Test {
 protected:
  SingleInstanceTest() : runtime_("XDG_RUNTIME_DIR", dir_.path().toUtf8()) {}
  // dir_ is declared before runtime_ so that it exists when the constructor reads its path.
  QTemporaryDir dir_;
  EnvGuard runtime_;
};

TEST_F(SingleInstanceTest, SecondInstanceIsRefusedAndRaisesTheFirst) {
  const QString name = QString::fromUtf8("Zn/Panel 패널");  // not a plain file name
  TSingleInstance first(name);
  int raised = 0;
  first.OnRaiseRequest = [&] { ++raised; };
  ASSERT_TRUE(first.TryAcquire());
  EXPECT_TRUE(first.TryAcquire());  // holding it already

  TSingleInstance second(name);
  EXPECT_FALSE(second.TryAcquire());
  EXPECT_TRUE(second.RaiseOther());
  // WaitUntil runs the event loop so that the holder can handle the raise request and run its
  // callback.
  EXPECT_TRUE(WaitUntil([&] { return raised == 1; }));

  TSingleInstance other(name + "2");  // another name is independent
  EXPECT_TRUE(other.TryAcquire());

  first.Release();
  // After Release nothing answers, so RaiseOther reports failure once the wait of 500 it was given
  // runs out.
  EXPECT_FALSE(second.RaiseOther(500));  // nobody listens any more
  EXPECT_TRUE(second.TryAcquire());
  EXPECT_EQ(raised, 1);
}

TEST_F(SingleInstanceTest, DestructorReleasesTheName) {
  {
    TSingleInstance holder("ZnScoped");
    ASSERT_TRUE(holder.TryAcquire());
  }
  TSingleInstance next("ZnScoped");
  EXPECT_TRUE(next.TryAcquire());
  TSingleInstance third("ZnScoped");
  // next still holds the name, so a third instance is refused.
  EXPECT_FALSE(third.TryAcquire());
}

TEST_F(SingleInstanceTest, RaiseOtherWithoutHolderFails) {
  TSingleInstance lonely("ZnNobody");
  EXPECT_FALSE(lonely.RaiseOther(500));
}

// A lock file left by a process is taken over only when that process is gone.
TEST_F(SingleInstanceTest, LeftOverLockIsTakenOverOnlyFromADeadOwner) {
  QProcess sleeper;
  sleeper.start("/bin/sleep", {"30"});
  ASSERT_TRUE(sleeper.waitForStarted());
  const QByteArray livePid = QByteArray::number(sleeper.processId());

  struct Case {
    const char* what;
    QByteArray pid;
    QByteArray app;
    bool takenOver;
  } cases[] = {
      {"owner process is gone", "999999999", "ZnPanel", true},
      {"owner process is alive", livePid, "sleep", false},
      {"pid reused by another program", livePid, "ZnPanel", true},
  };
  const QByteArray host = QSysInfo::machineHostName().toUtf8();
  for (const auto& c : cases) {
    // The case's index in the table gives each case its own lock name.
    const QString name = QString("ZnStale") + QString::number(&c - cases);
    const QString lockPath = dir_.path() + "/" + name + ".lock";
    // The lock file holds the pid, the program name and the host, one per line. It is written by
    // hand to stand for a lock left by a process that ended without releasing it.
    ASSERT_TRUE(WriteBytes(lockPath, c.pid + "\n" + c.app + "\n" + host + "\n"));
    // An hour old: the age of a lock says nothing about its owner.
    {
      QFile file(lockPath);
      ASSERT_TRUE(file.open(QIODevice::ReadWrite));
      ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                   QFileDevice::FileModificationTime));
    }

    TSingleInstance instance(name);
    // A lock is taken over when its pid is dead, or when that pid now runs a program of another
    // name. A live pid running the named program keeps the lock.
    EXPECT_EQ(instance.TryAcquire(), c.takenOver) << c.what;
    if (c.takenOver) {
      // After a takeover, the lock's first line is this process's pid.
      const QByteArray owner = ReadBytes(lockPath).split('\n').first();
      EXPECT_EQ(owner, QByteArray::number(QCoreApplication::applicationPid())) << c.what;
    }
  }
  sleeper.kill();
  sleeper.waitForFinished();
}

}  // namespace
