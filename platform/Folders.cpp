#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString FromEnvironment(const char* name) {
  return QDir::cleanPath(qEnvironmentVariable(name));
}

// A folder only this user can enter: created with mode 0700 when missing;
// an existing one must be a real folder (not a link) owned by this user, and
// loses any access of others. False when it cannot be made so.
bool PrivateFolder(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST))
      return false;
  }
  struct stat st {};
  if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
  if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0) return false;
  return true;
}

}  // namespace

namespace Folders {

QString ProductBase() {
  if (!qEnvironmentVariableIsEmpty("MRO2000_HOME")) return FromEnvironment("MRO2000_HOME");
  const QString candidates[] = {QStringLiteral("/opt/MRO2000"),
                                QDir::homePath() + QStringLiteral("/MRO2000")};
  for (const QString& folder : candidates)
    if (QFileInfo(folder).isDir()) return QDir::cleanPath(folder);
  return QStringLiteral("/opt/MRO2000");
}

QString System() {
  const QString folder = !qEnvironmentVariableIsEmpty("ZN_SYSTEM_DIR")
                             ? FromEnvironment("ZN_SYSTEM_DIR")
                             : QDir::cleanPath(QDir::homePath() + QStringLiteral("/.config/MRO2000"));
  if (!QFileInfo(folder).isDir()) QDir().mkpath(folder);
  return folder;
}

QString Executable() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  // Before the application object exists: the kernel knows the binary.
  const QFileInfo exe(QStringLiteral("/proc/self/exe"));
  return exe.canonicalFilePath().isEmpty() ? QDir::currentPath()
                                           : QFileInfo(exe.canonicalFilePath()).absolutePath();
}

QString Runtime() {
  // XDG_RUNTIME_DIR only when it names a folder this user can write in; a
  // missing folder or a file there falls back like an unset variable.
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    const QString given = FromEnvironment("XDG_RUNTIME_DIR");
    const QFileInfo info(given);
    if (info.isDir() && info.isWritable()) return given;
  }
  // The temporary folder is shared by all users: a folder of this user's
  // own inside it, else one in the home folder.
  const QString shared = QDir::tempPath() + QStringLiteral("/MRO2000-") + QString::number(::getuid());
  if (PrivateFolder(shared)) return shared;
  const QString home = QDir::homePath() + QStringLiteral("/.cache/MRO2000/run");
  if (PrivateFolder(home)) return home;
  return QString();
}

}  // namespace Folders
