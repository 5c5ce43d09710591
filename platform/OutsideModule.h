#pragma once
// Outside modules (the Windows DLLs of the clinic product) are shared
// libraries "lib<Name>.so". A module is looked for as Windows would look for
// a DLL: the executable's folder, then the system's library search (by name),
// then the fallback folder when given.
#include <QLibrary>
#include <QString>
#include <memory>

namespace OutsideModule {

QString FileName(const QString& name);  // "RIZURivav" -> "libRIZURivav.so"
// The loaded module, or null when it is not found or cannot be loaded.
// loadedFrom receives the folder it was found in (empty for the system search).
std::unique_ptr<QLibrary> Load(const QString& name, const QString& fallbackFolder,
                               QString* loadedFrom = nullptr);

}  // namespace OutsideModule
