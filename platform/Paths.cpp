/*
 * Converts paths between backslash and slash form and maps a path onto the real names on disk,
 * whose case may differ. ResolveInside builds on Resolve to keep a stored relative path inside one
 * folder.
 */
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace Paths {

QString FromWindows(const QString& path) {
  QString result = path;
  result.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return result;
}

QString ToWindows(const QString& path) {
  QString result = path;
  result.replace(QLatin1Char('/'), QLatin1Char('\\'));
  return result;
}

QString Resolve(const QString& path) {
  if (path.isEmpty() || QFileInfo::exists(path)) return path;

  const bool absolute = path.startsWith(QLatin1Char('/'));
  const bool trailingSlash = path.size() > 1 && path.endsWith(QLatin1Char('/'));
  const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);

  // resolved is the text we return (relative paths stay relative); onDisk is
  // the same folder as the file system sees it.
  QString resolved = absolute ? QStringLiteral("/") : QString();
  QString onDisk = absolute ? QStringLiteral("/") : QDir::currentPath() + QLatin1Char('/');

  for (const QString& part : parts) {
    QString match;
    // An exact name, "." or ".." is taken as written; only a missing name costs a folder listing.
    if (part == QLatin1String(".") || part == QLatin1String("..") ||
        QFileInfo::exists(onDisk + part)) {
      match = part;
    } else {
      const QStringList entries =
          QDir(onDisk).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                 QDir::Unsorted);
      for (const QString& entry : entries) {
        if (entry.compare(part, Qt::CaseInsensitive) == 0) {
          match = entry;
          break;
        }
      }
      // One unmatched component gives up, and the whole input comes back unchanged rather than a
      // partial result.
      if (match.isEmpty()) return path;
    }
    if (!resolved.isEmpty() && !resolved.endsWith(QLatin1Char('/'))) resolved += QLatin1Char('/');
    resolved += match;
    onDisk += match + QLatin1Char('/');
  }
  // Example: "Kova/Clip/" with kova/clip on disk gives "kova/clip/". The trailing slash is put
  // back because split dropped it.
  if (trailingSlash && !resolved.endsWith(QLatin1Char('/'))) resolved += QLatin1Char('/');
  return resolved;
}

QString ResolveInside(const QString& base, const QString& relative, QString* why) {
  const auto refuse = [why](const QString& reason) {
    if (why) *why = reason;
    return QString();
  };
  if (base.isEmpty()) return refuse(QStringLiteral("no folder to look in"));
  const QString native = FromWindows(relative.trimmed());
  if (native.isEmpty()) return refuse(QStringLiteral("no file named"));
  // A ':' as second character catches a drive path such as "C:/clip.mp4", since backslashes have
  // already become slashes.
  if (native.startsWith(QLatin1Char('/')) || (native.size() > 1 && native[1] == QLatin1Char(':')))
    return refuse(QStringLiteral("an absolute path"));
  const QStringList parts = native.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  if (parts.contains(QStringLiteral(".."))) return refuse(QStringLiteral("a path that climbs out with \"..\""));
  // The base's links are resolved here, so the containment check below compares two canonical
  // paths.
  const QString root = QFileInfo(FromWindows(base)).canonicalFilePath();
  if (root.isEmpty()) return refuse(QStringLiteral("the folder does not exist"));
  const QFileInfo file(Resolve(root + QLatin1Char('/') + parts.join(QLatin1Char('/'))));
  if (!file.exists()) return refuse(QStringLiteral("no such file"));
  if (!file.isFile()) return refuse(QStringLiteral("not a regular file"));
  const QString real = file.canonicalFilePath();
  // The added '/' keeps a sibling folder such as "/data/kova2" from passing as inside
  // "/data/kova".
  if (!real.startsWith(root + QLatin1Char('/'))) return refuse(QStringLiteral("a link that leads outside the folder"));
  // The absolute path is returned rather than the canonical one, so a link inside the folder keeps
  // its own name.
  return file.absoluteFilePath();
}

}  // namespace Paths
