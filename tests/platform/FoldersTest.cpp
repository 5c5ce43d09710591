#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "TestHelpers.h"
#include "platform/Folders.h"

namespace {

TEST(Folders, ProductBaseFromEnvironmentOrFirstExistingCandidate) {
  {
    EnvGuard home("MRO2000_HOME", "/srv/clinic/MRO2000/");
    EXPECT_EQ(Folders::ProductBase(), "/srv/clinic/MRO2000");
  }
  if (QFileInfo::exists("/opt/MRO2000"))
    GTEST_SKIP() << "/opt/MRO2000 exists on this machine";
  QTemporaryDir tmp;
  EnvGuard unset("MRO2000_HOME");
  EnvGuard home("HOME", tmp.path().toUtf8());
  EXPECT_EQ(Folders::ProductBase(), "/opt/MRO2000");  // nothing exists
  ASSERT_TRUE(QDir(tmp.path()).mkdir("MRO2000"));
  EXPECT_EQ(Folders::ProductBase(), tmp.path() + "/MRO2000");
}

TEST(Folders, SystemFolderIsCreatedOnFirstUse) {
  QTemporaryDir tmp;
  const QString wanted = tmp.path() + "/a/b/system";
  {
    EnvGuard sys("ZN_SYSTEM_DIR", wanted.toUtf8());
    EXPECT_EQ(Folders::System(), wanted);
    EXPECT_TRUE(QFileInfo(wanted).isDir());
  }
  EnvGuard unset("ZN_SYSTEM_DIR");
  EnvGuard home("HOME", tmp.path().toUtf8());
  EXPECT_EQ(Folders::System(), tmp.path() + "/.config/MRO2000");
  EXPECT_TRUE(QFileInfo(tmp.path() + "/.config/MRO2000").isDir());
}

TEST(Folders, RuntimeFolder) {
  {
    EnvGuard xdg("XDG_RUNTIME_DIR", "/run/user/4321");
    EXPECT_EQ(Folders::Runtime(), "/run/user/4321");
  }
  {
    EnvGuard xdg("XDG_RUNTIME_DIR", "");
    EXPECT_EQ(Folders::Runtime(), QDir::tempPath());
  }
  EnvGuard unset("XDG_RUNTIME_DIR");
  EXPECT_EQ(Folders::Runtime(), QDir::tempPath());
}

TEST(Folders, ExecutableFolderHoldsThisBinary) {
  const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  EXPECT_TRUE(QFileInfo::exists(Folders::Executable() + "/" + exe));
}

}  // namespace
