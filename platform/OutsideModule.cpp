/*
 * Finds and loads a shared library for a module name. It tries the executable's folder, then the
 * dynamic linker's own search by bare file name, then an optional fallback folder, and reports
 * which folder it came from.
 */
#include "platform/OutsideModule.h"

#include <QFileInfo>

#include "platform/Folders.h"

namespace {

std::unique_ptr<QLibrary> TryLoad(const QString& fileName) {
  auto library = std::make_unique<QLibrary>(fileName);
  // Null on load failure, so that Load goes on to the next place.
  if (!library->load()) return nullptr;
  return library;
}

}  // namespace

namespace OutsideModule {

QString FileName(const QString& name) {
  return QStringLiteral("lib") + name + QStringLiteral(".so");
}

std::unique_ptr<QLibrary> Load(const QString& name, const QString& fallbackFolder,
                               QString* loadedFrom) {
  // Cleared first, so an empty loadedFrom after a success means the bare-name search found the
  // library.
  if (loadedFrom) loadedFrom->clear();
  if (name.isEmpty()) return nullptr;
  const QString file = FileName(name);

  const QString exeFolder = Folders::Executable();
  const QString besideExe = exeFolder + QLatin1Char('/') + file;
  if (QFileInfo::exists(besideExe)) {
    if (auto library = TryLoad(besideExe)) {
      if (loadedFrom) *loadedFrom = exeFolder;
      return library;
    }
  }

  // The bare file name: the dynamic linker's own search.
  if (auto library = TryLoad(file)) return library;

  if (!fallbackFolder.isEmpty()) {
    const QString inFallback = fallbackFolder + QLatin1Char('/') + file;
    if (QFileInfo::exists(inFallback)) {
      if (auto library = TryLoad(inFallback)) {
        if (loadedFrom) *loadedFrom = fallbackFolder;
        return library;
      }
    }
  }
  return nullptr;
}

}  // namespace OutsideModule
