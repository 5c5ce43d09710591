#include "configtool/data/AContent.h"

#include <QDir>
#include <QFileInfo>

#include "platform/IniFile.h"
#include "platform/Paths.h"

namespace {

// The text after the last separator ("\" as stored by the clinic's programs,
// or "/"); nothing when the path has neither.
bool LastName(const QString& path, QString& name) {
  const int at = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
  if (at < 0) return false;
  name = path.mid(at + 1);
  return true;
}

QString InFolder(const QString& folder, const QString& file) {
  const QChar sep = folder.contains(QLatin1Char('/')) || !folder.contains(QLatin1Char('\\')) ? QLatin1Char('/')
                                                                                              : QLatin1Char('\\');
  return folder + sep + file;
}

// The package's file of that name in any letter case, as the panel finds it
// (packages are copied from Windows PCs: "START.SWF", "Title.ini"); empty
// when the folder has no such regular file. Like the panel, it is looked up
// from the share folder (a package is share\KOVA\<name>), so a link may lead
// anywhere inside the share and nowhere outside it.
QString PackageFile(const QString& folder, const QString& file) {
  if (folder.isEmpty()) return QString();
  const QFileInfo package(Paths::FromWindows(folder));
  QDir share = package.absoluteDir();
  const QString kova = share.dirName();
  if (!share.cdUp()) return Paths::ResolveInside(package.absoluteFilePath(), file);
  return Paths::ResolveInside(share.path(), kova + QLatin1Char('/') + package.fileName() + QLatin1Char('/') + file);
}

bool Digits(const QString& text, int& value) {
  for (QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  bool ok = false;
  value = text.toInt(&ok);
  return ok;
}

}  // namespace

QString TAContent::StoredPath() const {
  QString name;
  if (Path.isEmpty() || !LastName(Path, name)) return storedPath_;
  return QStringLiteral("KOVA\\") + name;
}

bool TAContent::LoadFromFolder(const QString& path) {
  try {
    QString name;
    if (!LastName(path, name) || name.size() != 10) return false;
    if (PackageFile(path, QStringLiteral("start.swf")).isEmpty()) return false;
    int category = 0, serial = 0, minutes = 0, seconds = 0;
    if (!Digits(name.left(3), category) || !Digits(name.mid(3, 3), serial) || !Digits(name.mid(6, 2), minutes) ||
        !Digits(name.mid(8, 2), seconds))
      return false;
    const QString titleFile = PackageFile(path, QStringLiteral("TITLE.ini"));
    if (titleFile.isEmpty()) return false;
    const TIniFile ini(titleFile);
    const QString title = ini.ReadString(QStringLiteral("TITLE"), QStringLiteral("NAME"), QString());
    if (title.isEmpty()) return false;
    Path = path;
    CheckMatched = false;
    ClassCode = name.left(1);
    CategoryCode = name.left(3);
    ContentCode = name.left(6);
    SerialNumber = serial;
    Minutes = minutes;
    Seconds = seconds;
    Title = title;
    HasVideo = !PackageFile(path, QStringLiteral("start.avi")).isEmpty();
    return true;
  } catch (...) {
    return false;
  }
}

QString TAContent::GetRunTimeText() const {
  return QStringLiteral("%1:%2").arg(Minutes, 2, 10, QLatin1Char('0')).arg(Seconds, 2, 10, QLatin1Char('0'));
}

// The package's file found in any case, else its nominal name (which then
// does not exist: callers test for the file before they use it).
QString TAContent::GetDescriptionFile() const {
  const QString file = PackageFile(Path, QStringLiteral("con01.txt"));
  return file.isEmpty() ? InFolder(Path, QStringLiteral("con01.txt")) : file;
}

QString TAContent::GetMovieFile() const {
  const QString file = PackageFile(Path, QStringLiteral("start.swf"));
  return file.isEmpty() ? InFolder(Path, QStringLiteral("start.swf")) : file;
}

QString TAContent::GetThumbnailFile(const QString& defaultThumbnail) const {
  const QString file = PackageFile(Path, QStringLiteral("img.jpg"));
  return file.isEmpty() ? defaultThumbnail : file;
}
