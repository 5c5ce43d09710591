#pragma once
// Stand-in for HKEY_LOCAL_MACHINE: "registry.ini" in the system folder, one
// section per key path written with backslashes ([SOFTWARE\Norvel\KOVA]),
// one entry per value.
#include <QString>

namespace Registry {

QString FileName();  // full path of registry.ini
// The value's text; exists (when given) tells whether the value is present.
QString ReadString(const QString& keyPath, const QString& valueName, bool* exists = nullptr);
bool WriteString(const QString& keyPath, const QString& valueName, const QString& value);

}  // namespace Registry
