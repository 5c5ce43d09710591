/*
 * Keeps registry-style values as INI entries in registry.ini under the system folder. Each call
 * opens the file afresh, so nothing is cached between calls.
 */
#include "platform/Registry.h"

#include "platform/Folders.h"
#include "platform/IniFile.h"

namespace Registry {

QString FileName() { return Folders::System() + QStringLiteral("/registry.ini"); }

QString ReadString(const QString& keyPath, const QString& valueName, bool* exists) {
  const TIniFile ini(FileName());
  const bool present = ini.ValueExists(keyPath, valueName);
  if (exists) *exists = present;
  return present ? ini.ReadString(keyPath, valueName, QString()) : QString();
}

bool WriteString(const QString& keyPath, const QString& valueName, const QString& value) {
  TIniFile ini(FileName());
  return ini.WriteString(keyPath, valueName, value);
}

}  // namespace Registry
