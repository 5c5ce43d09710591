// skingen run as the build runs it: what it writes, how it replaces the
// pictures of an earlier run, and how it fails.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <map>

namespace {

struct TRun {
  int Code = -1;
  QString Errors;
};

TRun SkinGen(const QStringList& args) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(ZN_SKINGEN_BINARY), args);
  if (!p.waitForFinished(120000)) return {};
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
}

QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

ino_t Inode(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Every picture of a folder, by its path below it.
QStringList Pictures(const QString& root) {
  QStringList files;
  QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) files << QDir(root).relativeFilePath(it.next());
  files.sort();
  return files;
}

TEST(SkinGen, WritesEveryPictureAsAWholeImage) {
  QTemporaryDir out;
  ASSERT_TRUE(out.isValid());
  ASSERT_EQ(SkinGen({out.path()}).Code, 0);
  const QStringList files = Pictures(out.path());
  // Spot checks across the groups: frames, room window, popup, ticker, controller.
  for (const char* name : {"skin/titlebar01.bmp", "skin/waitinglist_topimg.bmp", "skin/callwin_back.bmp",
                           "adv/banner_back.bmp", "skin/media/1000.jpg", "skin/media/3004.jpg"})
    EXPECT_TRUE(files.contains(QLatin1String(name))) << name;
  EXPECT_GE(files.size(), 100);
  for (const QString& file : files) {
    const QImage img(out.filePath(file));
    EXPECT_FALSE(img.isNull()) << qPrintable(file);
  }
  const QImage back(out.filePath(QStringLiteral("skin/callwin_back.bmp")));
  EXPECT_EQ(back.size(), QSize(546, 114));
}

// The build draws the skin again while panels of a test or benchmark run may
// read it: a picture is replaced by a new file, never rewritten in place, so
// a reader that opened the old one reads it whole.
TEST(SkinGen, DrawingAgainReplacesPicturesWithoutTouchingTheOld) {
  QTemporaryDir out;
  ASSERT_TRUE(out.isValid());
  ASSERT_EQ(SkinGen({out.path()}).Code, 0);
  const QStringList files = Pictures(out.path());
  // A reader holding each picture (a second link to the same file).
  QTemporaryDir held;
  ASSERT_TRUE(held.isValid());
  std::map<QString, QByteArray> before;
  for (const QString& file : files) {
    before[file] = Read(out.filePath(file));
    const QString copy = held.filePath(QString(file).replace(QLatin1Char('/'), QLatin1Char('_')));
    ASSERT_EQ(::link(QFile::encodeName(out.filePath(file)).constData(), QFile::encodeName(copy).constData()), 0);
  }
  ASSERT_EQ(SkinGen({out.path()}).Code, 0);
  EXPECT_EQ(Pictures(out.path()), files);  // no temporary files left behind
  for (const QString& file : files) {
    const QString copy = held.filePath(QString(file).replace(QLatin1Char('/'), QLatin1Char('_')));
    EXPECT_NE(Inode(out.filePath(file)), Inode(copy)) << qPrintable(file);
    EXPECT_EQ(Read(copy), before[file]) << qPrintable(file);
    // Drawn the same again, byte for byte.
    EXPECT_EQ(Read(out.filePath(file)), before[file]) << qPrintable(file);
  }
}

TEST(SkinGen, FailsWhenAPictureCannotBeWritten) {
  QTemporaryDir out;
  ASSERT_TRUE(out.isValid());
  ASSERT_EQ(SkinGen({out.path()}).Code, 0);
  // The skin folder taken away and a plain file in its place.
  ASSERT_TRUE(QDir(out.filePath(QStringLiteral("skin"))).removeRecursively());
  QFile blocker(out.filePath(QStringLiteral("skin")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const TRun run = SkinGen({out.path()});
  EXPECT_EQ(run.Code, 1);
  EXPECT_TRUE(run.Errors.contains(QStringLiteral("cannot write"))) << qPrintable(run.Errors);
  EXPECT_TRUE(run.Errors.contains(QStringLiteral("titlebar01.bmp"))) << qPrintable(run.Errors);
}

TEST(SkinGen, UsageErrors) {
  const struct {
    QStringList Args;
  } cases[] = {{{}}, {{QStringLiteral("--bogus")}}, {{QStringLiteral("a"), QStringLiteral("b")}}};
  for (const auto& c : cases) {
    const TRun run = SkinGen(c.Args);
    EXPECT_EQ(run.Code, 2) << qPrintable(c.Args.join(' '));
    EXPECT_TRUE(run.Errors.contains(QStringLiteral("usage: skingen"))) << qPrintable(run.Errors);
  }
}

}  // namespace
