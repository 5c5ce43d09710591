#include "clinicdb/WebService.h"

#include <QDir>
#include <memory>

#include "clinicdb/DbLayer.h"
#include "platform/Cp949.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "platform/OutsideModule.h"

int GetWebService(const QString& mode) {
  static std::unique_ptr<QLibrary> module;  // kept loaded until the program ends
  static QString folder;                    // the folder the module was found for
  if (!module) {
    QString loadedFrom;
    module = OutsideModule::Load(QStringLiteral("MngURLxxx"), GetExeFolder(), &loadedFrom);
    if (!module) return -1;
    // Found in the product's Exe folder: that folder is passed on; found by
    // name: the folder of the running program.
    const bool fromFallback = !loadedFrom.isEmpty() && QDir(loadedFrom) == QDir(GetExeFolder()) &&
                              QDir(loadedFrom) != QDir(Folders::Executable());
    folder = fromFallback ? GetExeFolder() : Folders::Executable() + QLatin1Char('/');
  }
  using Fn = int (*)(const char*, const char*);
  auto fn = reinterpret_cast<Fn>(module->resolve("MngURL_GetWebService"));
  if (!fn) {
    ShowMessageBox(QStringLiteral("실행모듈(%1)이 잘못되었습니다.\r\n최신 모듈인지 확인해 주시기 바랍니다")
                       .arg(OutsideModule::FileName(QStringLiteral("MngURLxxx"))));
    return -1;
  }
  return fn(Cp949::Encode(mode).constData(), Cp949::Encode(folder).constData());
}
