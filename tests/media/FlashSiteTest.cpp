// What the Flash page may load: Ruffle's files and the movie's own folder,
// nothing else on the disk.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "flashhost/FlashSite.h"

namespace {

void Touch(const QString& path) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("x");
}

}  // namespace

TEST(FlashSite, ServesRuffleAndTheMovieFolderOnly) {
  QTemporaryDir root;
  const QString ruffle = root.filePath("ruffle"), movies = root.filePath("package");
  Touch(ruffle + "/ruffle.js");
  Touch(ruffle + "/core.wasm");
  Touch(movies + "/start.swf");
  Touch(movies + "/sub/그림 1.jpg");
  Touch(root.filePath("secret.txt"));
  Touch(root.filePath("packages/start.swf"));  // a sibling whose name starts like the folder's
  QDir().mkpath(movies + "/folder");
  ASSERT_TRUE(QFile::link(root.filePath("secret.txt"), movies + "/link.txt"));
  ASSERT_TRUE(QFile::link(movies + "/start.swf", movies + "/inner.swf"));
  TZnFlashSite site(ruffle, movies);

  const struct {
    const char* path;
    const char* file;  // relative to root; null: refused
    const char* mime;
  } cases[] = {
      {"/ruffle/ruffle.js", "ruffle/ruffle.js", "text/javascript"},
      {"/ruffle/core.wasm", "ruffle/core.wasm", "application/wasm"},
      {"/movie/0/start.swf", "package/start.swf", "application/x-shockwave-flash"},
      {"/movie/0/sub/그림 1.jpg", "package/sub/그림 1.jpg", "image/jpeg"},
      {"/movie/0/inner.swf", "package/start.swf", "application/x-shockwave-flash"},  // a link that stays inside
      {"/movie/0/../secret.txt", nullptr, nullptr},
      {"/movie/0/sub/../../secret.txt", nullptr, nullptr},
      {"/movie/0/../packages/start.swf", nullptr, nullptr},
      {"/movie/0/link.txt", nullptr, nullptr},  // a link that leads out
      {"/movie/0//etc/passwd", nullptr, nullptr},
      {"/movie/0/./start.swf", nullptr, nullptr},
      {"/movie/0/sub\\..\\..\\secret.txt", nullptr, nullptr},
      {"/movie/0/folder", nullptr, nullptr},
      {"/movie/0/missing.swf", nullptr, nullptr},
      {"/movie/0/", nullptr, nullptr},
      {"/movie/start.swf", nullptr, nullptr},  // no movie number
      {"/movie/1/start.swf", nullptr, nullptr},  // not the current movie's
      {"/ruffle/../package/start.swf", nullptr, nullptr},
      {"/secret.txt", nullptr, nullptr},
      {"/index.html", nullptr, nullptr},  // the page is not a file
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const TFlashResource r = site.Resolve(QString::fromUtf8(c.path));
    if (!c.file) {
      EXPECT_TRUE(r.File.isEmpty()) << qPrintable(r.File);
      continue;
    }
    EXPECT_EQ(r.File, QFileInfo(root.filePath(QString::fromUtf8(c.file))).canonicalFilePath());
    EXPECT_EQ(r.MimeType, QByteArray(c.mime));
  }
  // Each movie has addresses of its own (packages all name theirs start.swf,
  // and the page must not take one for the other); the last movie's are
  // refused from then on.
  EXPECT_EQ(site.MoviePath("start.swf"), "/movie/0/start.swf");
  site.SetMovieFolder(movies + "/sub");
  EXPECT_EQ(site.MoviePath("그림 1.jpg"), "/movie/1/그림 1.jpg");
  EXPECT_FALSE(site.Resolve(site.MoviePath("그림 1.jpg")).File.isEmpty());
  EXPECT_TRUE(site.Resolve("/movie/0/start.swf").File.isEmpty());
  // Without a movie folder nothing of a movie is served.
  EXPECT_TRUE(TZnFlashSite(ruffle, QString()).Resolve("/movie/0/start.swf").File.isEmpty());
}
