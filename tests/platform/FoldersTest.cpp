/*
 * Checks how the product, system, runtime and executable folders are found; each test changes
 * environment variables only through scoped EnvGuard objects. The runtime folder is
 * XDG_RUNTIME_DIR when that is an existing folder. Otherwise it is a 0700 folder MRO2000-<uid> in
 * TMPDIR, and when that path is a link, a file or another user's folder, it is
 * $HOME/.cache/MRO2000/run. When neither can be used, the result is empty and the single-instance
 * lock refuses.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

#include "TestHelpers.h"
#include "platform/Folders.h"
#include "platform/SingleInstance.h"

namespace {

TEST(Folders, ProductBaseFromEnvironmentOrFirstExistingCandidate) {
  {
    EnvGuard home("MRO2000_HOME", "/srv/clinic/MRO2000/");
    // MRO2000_HOME is taken as given, without its trailing slash.
    EXPECT_EQ(Folders::ProductBase(), "/srv/clinic/MRO2000");
  }
  // A real /opt/MRO2000 would be found as existing and change the results checked below.
  if (QFileInfo::exists("/opt/MRO2000"))
    GTEST_SKIP() << "/opt/MRO2000 exists on this machine";
  QTemporaryDir tmp;
  EnvGuard unset("MRO2000_HOME");
  EnvGuard home("HOME", tmp.path().toUtf8());
  // With no candidate existing, /opt/MRO2000 is still returned.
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
  // Without ZN_SYSTEM_DIR, the folder is $HOME/.config/MRO2000, also created.
  EXPECT_EQ(Folders::System(), tmp.path() + "/.config/MRO2000");
  EXPECT_TRUE(QFileInfo(tmp.path() + "/.config/MRO2000").isDir());
}

TEST(Folders, RuntimeFolder) {
  QTemporaryDir tmp, home, xdgFolder;
  EnvGuard tmpdir("TMPDIR", tmp.path().toUtf8());
  const QString own = tmp.path() + QStringLiteral("/MRO2000-%1").arg(::getuid());
  {
    EnvGuard xdg("XDG_RUNTIME_DIR", xdgFolder.path().toUtf8());
    EXPECT_EQ(Folders::Runtime(), xdgFolder.path());
  }
  // A missing folder or a file there counts as no XDG_RUNTIME_DIR.
  for (const QString& unusable : {xdgFolder.filePath("missing"), xdgFolder.filePath("file")}) {
    // The file is created on each pass, so the "file" case finds a regular file while the
    // "missing" path still does not exist.
    QFile(xdgFolder.filePath("file")).open(QIODevice::WriteOnly);
    EnvGuard xdg("XDG_RUNTIME_DIR", unusable.toUtf8());
    EXPECT_EQ(Folders::Runtime(), own) << unusable.toStdString();
  }
  // Without XDG_RUNTIME_DIR: a folder of this user's own in the shared
  // temporary folder, never one somebody else prepared.
  EnvGuard unset("XDG_RUNTIME_DIR");
  EnvGuard homeDir("HOME", home.path().toUtf8());
  const QString fallback = home.path() + "/.cache/MRO2000/run";
  const auto mode = [](const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : -1;
  };

  EXPECT_EQ(Folders::Runtime(), own);
  EXPECT_EQ(mode(own), 0700);
  ::chmod(QFile::encodeName(own).constData(), 0777);  // opened up: closed again
  EXPECT_EQ(Folders::Runtime(), own);
  EXPECT_EQ(mode(own), 0700);

  struct Planted {
    const char* name;
    std::function<bool()> plant;
  } planted[] = {
      {"a link to another folder", [&] { return QFile::link(home.path(), own); }},
      {"a file", [&] {
         QFile f(own);
         return f.open(QIODevice::WriteOnly);
       }},
      {"another user's folder", [&] {
         // Giving the folder to another uid needs root; otherwise plant() is false and the case is
         // skipped.
         return ::getuid() == 0 && QDir().mkdir(own) && ::chown(QFile::encodeName(own).constData(), 65534, 65534) == 0;
       }},
  };
  for (const Planted& p : planted) {
    SCOPED_TRACE(p.name);
    QDir(own).removeRecursively();
    QFile::remove(own);
    if (!p.plant()) continue;  // another user's folder needs root
    EXPECT_EQ(Folders::Runtime(), fallback);
    EXPECT_EQ(mode(fallback), 0700);
  }
  // Neither can be used: none, and the single-instance lock says why.
  QFile::remove(own);
  QDir(own).removeRecursively();
  QDir(home.path() + "/.cache").removeRecursively();
  // A file named .cache blocks the fallback, and a file at the temporary path blocks the first
  // choice.
  QFile(home.path() + "/.cache").open(QIODevice::WriteOnly);
  QFile(own).open(QIODevice::WriteOnly);
  EXPECT_EQ(Folders::Runtime(), QString());
  TSingleInstance instance("test");
  // TryAcquire fails and its error names the missing runtime folder.
  EXPECT_FALSE(instance.TryAcquire());
  EXPECT_TRUE(instance.Error().contains("no runtime folder")) << instance.Error().toStdString();
}

TEST(Folders, ExecutableFolderHoldsThisBinary) {
  // applicationFilePath is this test binary, so Executable() must be the folder holding it.
  const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  EXPECT_TRUE(QFileInfo::exists(Folders::Executable() + "/" + exe));
}

}  // namespace
