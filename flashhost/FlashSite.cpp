/*
 * Maps URL paths of the Flash page to files on disk. A "/ruffle/<name>" path resolves inside
 * Ruffle's folder. A "/movie/<n>/<path>" path resolves inside the movie folder, but only while n
 * equals the current movie number. Inside first checks the relative path part by part, then
 * compares canonical paths, so a symbolic link leading out of the folder is refused. An empty File
 * means refused; the MIME type comes from the file's suffix.
 */
#include "flashhost/FlashSite.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

// folder/relative when that is a regular file inside folder, else empty.
QString Inside(const QString& folder, const QString& relative) {
  if (folder.isEmpty() || relative.isEmpty()) return {};
  const QStringList parts = relative.split(QLatin1Char('/'));
  for (const QString& part : parts) {
    // Empty parts ("a//b", a trailing slash), "." and "..", backslashes and colons are refused, so
    // "../x" never resolves.
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..") || part.contains(QLatin1Char('\\')) ||
        part.contains(QLatin1Char(':')))
      return {};
  }
  // A canonical path resolves links, and it is empty when the folder does not exist.
  const QString base = QFileInfo(folder).canonicalFilePath();
  if (base.isEmpty()) return {};
  const QFileInfo file(base + QLatin1Char('/') + relative);
  const QString real = file.canonicalFilePath();
  if (real.isEmpty() || !QFileInfo(real).isFile()) return {};
  // The trailing slash keeps a sibling such as "/data/ruffle2" from passing as inside
  // "/data/ruffle".
  if (!real.startsWith(base + QLatin1Char('/'))) return {};
  return real;
}

}  // namespace

TZnFlashSite::TZnFlashSite(QString ruffleFolder, QString movieFolder)
    : ruffle_(std::move(ruffleFolder)), movie_(std::move(movieFolder)) {}

TFlashResource TZnFlashSite::Resolve(const QString& urlPath) const {
  static const QString ruffle = QStringLiteral("/ruffle/");
  static const QString movie = QStringLiteral("/movie/");
  QString file;
  if (urlPath.startsWith(ruffle))
    file = Inside(ruffle_, urlPath.mid(ruffle.size()));
  else if (urlPath.startsWith(movie)) {
    const QString numbered = urlPath.mid(movie.size());
    const qsizetype slash = numbered.indexOf(QLatin1Char('/'));
    // slash > 0 needs a number before the slash: with movieNumber_ 3, "/movie/3/start.swf"
    // resolves and "/movie/2/start.swf" is refused.
    if (slash > 0 && numbered.left(slash) == QString::number(movieNumber_)) file = Inside(movie_, numbered.mid(slash + 1));
  }
  if (file.isEmpty()) return {};
  return {file, FlashMimeType(file)};
}

QString TZnFlashSite::MoviePath(const QString& fileName) const {
  // Number 3 and "start.swf" give "/movie/3/start.swf".
  return QStringLiteral("/movie/%1/").arg(movieNumber_) + fileName;
}

QByteArray FlashMimeType(const QString& fileName) {
  // The suffix is lower-cased, so "INTRO.SWF" matches; any unknown suffix gets
  // application/octet-stream.
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  if (suffix == QLatin1String("js")) return "text/javascript";
  if (suffix == QLatin1String("wasm")) return "application/wasm";
  if (suffix == QLatin1String("swf")) return "application/x-shockwave-flash";
  if (suffix == QLatin1String("html")) return "text/html";
  if (suffix == QLatin1String("xml")) return "text/xml";
  if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) return "image/jpeg";
  if (suffix == QLatin1String("png")) return "image/png";
  if (suffix == QLatin1String("gif")) return "image/gif";
  if (suffix == QLatin1String("mp3")) return "audio/mpeg";
  return "application/octet-stream";
}
