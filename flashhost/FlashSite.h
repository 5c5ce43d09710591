#pragma once
// What the Flash page may load, by URL path: the page itself, Ruffle's files
// from the program's ruffle/ folder, and the files of the movie's own folder
// (a movie may load its neighbours). Nothing else on the disk is reachable:
// ".." and absolute parts are refused, and a symbolic link that leads out of
// its folder is refused too.
#include <QByteArray>
#include <QString>

struct TFlashResource {
  QString File;        // a regular file; empty when refused
  QByteArray MimeType;
};

class TZnFlashSite {
 public:
  static constexpr const char* Scheme = "znflash";
  static constexpr const char* Host = "panel";

  TZnFlashSite(QString ruffleFolder, QString movieFolder);

  // The file for "/ruffle/<name>" or "/movie/<number>/<relative path>"; the
  // page ("/index.html") is served from memory and is not a file.
  TFlashResource Resolve(const QString& urlPath) const;
  // The URL path of a file of the movie folder. Every movie folder set gets
  // a number of its own: packages all call their movie "start.swf", and the
  // page must never take one package's movie for another's.
  QString MoviePath(const QString& fileName) const;

  const QString& RuffleFolder() const { return ruffle_; }
  const QString& MovieFolder() const { return movie_; }
  void SetMovieFolder(const QString& folder) {
    movie_ = folder;
    ++movieNumber_;
  }

 private:
  QString ruffle_;
  QString movie_;
  int movieNumber_ = 0;
};

QByteArray FlashMimeType(const QString& fileName);
