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

  // The file for "/ruffle/<name>" or "/movie/<relative path>"; the page
  // ("/index.html") is served from memory and is not a file.
  TFlashResource Resolve(const QString& urlPath) const;
  // The URL path of a file of the movie folder.
  static QString MoviePath(const QString& fileName);

  const QString& RuffleFolder() const { return ruffle_; }
  const QString& MovieFolder() const { return movie_; }
  void SetMovieFolder(const QString& folder) { movie_ = folder; }

 private:
  QString ruffle_;
  QString movie_;
};

QByteArray FlashMimeType(const QString& fileName);
