#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString FromEnvironment(const char* name) {
  return QDir::cleanPath(qEnvironmentVariable(name));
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
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return FromEnvironment("XDG_RUNTIME_DIR");
  return QDir::tempPath();
}

}  // namespace Folders
