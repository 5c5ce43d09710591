/*
 * Tests the Paths helpers. It covers the conversion between backslash and slash separators, and
 * Resolve, which finds an existing path by matching each component without regard to case while
 * preferring an exact name. It also covers ResolveInside, which resolves a stored Windows-style
 * relative path under a base folder and refuses anything that leaves that folder or is not a file.
 * ResolveTest builds a small tree in a temporary folder that includes two names differing only in
 * case.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "TestHelpers.h"
#include "platform/Paths.h"

namespace {

TEST(Paths, WindowsSeparators) {
  struct Case {
    const char* windows;
    const char* native;
  } cases[] = {
      {"KOVA\\clip\\a.mp4", "KOVA/clip/a.mp4"},
      {"C:\\MRO2000\\Exe\\", "C:/MRO2000/Exe/"},
      {"\\\\server\\share\\x.bmp", "//server/share/x.bmp"},
      {"plain", "plain"},
  };
  // Conversion must work in both directions, including a UNC prefix that becomes two slashes and
  // back.
  for (const auto& c : cases) {
    EXPECT_EQ(Paths::FromWindows(c.windows), c.native);
    EXPECT_EQ(Paths::ToWindows(c.native), c.windows);
  }
}

class ResolveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    root_ = dir_.path();
    ASSERT_TRUE(QDir(root_).mkpath("Adv"));
    ASSERT_TRUE(WriteBytes(root_ + "/Adv/Banner_Back.BMP", "bmp"));
    ASSERT_TRUE(QDir(root_).mkpath("Wave"));
    ASSERT_TRUE(WriteBytes(root_ + "/Wave/start.wav", "lower"));
    // Both spellings exist side by side, which needs a case-sensitive file system. They check that
    // an exact name beats a case-insensitive match.
    ASSERT_TRUE(WriteBytes(root_ + "/Wave/START.WAV", "upper"));
    ASSERT_TRUE(QDir(root_).mkpath(QString::fromUtf8("콘텐츠/Clip")));
  }
  QTemporaryDir dir_;
  QString root_;
};

TEST_F(ResolveTest, MatchesEachComponentCaseInsensitively) {
  struct Case {
    QString input;
    QString expected;
  } cases[] = {
      {"/adv/banner_back.bmp", "/Adv/Banner_Back.BMP"},
      {"/ADV/BANNER_BACK.bmp", "/Adv/Banner_Back.BMP"},
      {"/adv", "/Adv"},
      {"/adv/", "/Adv/"},
      {"//adv//banner_back.bmp", "/Adv/Banner_Back.BMP"},
      // An exact name is taken before a case-insensitive one.
      {"/wave/start.wav", "/Wave/start.wav"},
      {"/wave/START.WAV", "/Wave/START.WAV"},
      {QString::fromUtf8("/콘텐츠/clip"), QString::fromUtf8("/콘텐츠/Clip")},
  };
  // Repeated slashes collapse, but a trailing slash is kept, as the "/adv/" and "//adv//..." cases
  // show.
  for (const auto& c : cases)
    EXPECT_EQ(Paths::Resolve(root_ + c.input), root_ + c.expected) << c.input.toStdString();
}

TEST_F(ResolveTest, ExistingAndMissingPathsComeBackUnchanged) {
  const QString cases[] = {
      root_ + "/Adv/Banner_Back.BMP",  // exact
      root_ + "/adv/missing.bmp",      // last component missing
      root_ + "/nothere/banner_back.bmp",
      root_ + "/adv/banner_back.bmp/deeper",
      QString(),
  };
  // When any component cannot be found, Resolve returns its input unchanged rather than a partial
  // rewrite. An empty path stays empty.
  for (const QString& path : cases) EXPECT_EQ(Paths::Resolve(path), path);
}

// Relative input is matched from the current folder, and the result stays relative. The . and ..
// components are kept as written, while the names around them are corrected.
TEST_F(ResolveTest, RelativePathsResolveFromTheCurrentFolderAndStayRelative) {
  const QString old = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(root_));
  const QString resolved = Paths::Resolve("adv/banner_back.bmp");
  const QString dotted = Paths::Resolve("./wave/../ADV/banner_back.bmp");
  // The current folder belongs to the whole process, so it is restored before the expectations
  // run.
  QDir::setCurrent(old);
  EXPECT_EQ(resolved, "Adv/Banner_Back.BMP");
  EXPECT_EQ(dotted, "./Wave/../Adv/Banner_Back.BMP");
}

TEST(Paths, ResolveInsideKeepsStoredPathsInTheirFolder) {
  QTemporaryDir dir;
  const QString share = dir.path() + "/share";
  ASSERT_TRUE(QDir().mkpath(share + "/KOVA/1010010130"));
  ASSERT_TRUE(WriteBytes(share + "/KOVA/1010010130/start.swf", "swf"));
  ASSERT_TRUE(WriteBytes(share + "/감기.mp4", "mp4"));
  ASSERT_TRUE(WriteBytes(dir.path() + "/secret.txt", "outside"));
  // link.txt is a symbolic link inside the share that points to a file outside it.
  ASSERT_TRUE(QFile::link(dir.path() + "/secret.txt", share + "/link.txt"));
  const struct {
    const char* base;  // "S": the share folder
    const char* relative;
    const char* expected;  // relative to the share; null: refused
  } cases[] = {
      {"S", "KOVA\\1010010130\\start.swf", "KOVA/1010010130/start.swf"},
      {"S", "kova\\1010010130\\START.SWF", "KOVA/1010010130/start.swf"},  // as Windows matches
      {"S", "감기.mp4", "감기.mp4"},
      {"S", "..\\secret.txt", nullptr},
      {"S", "KOVA\\..\\..\\secret.txt", nullptr},
      {"S", "/etc/passwd", nullptr},
      {"S", "C:\\x.mp4", nullptr},
      {"S", "KOVA\\1010010130", nullptr},  // a folder
      {"S", "없는.mp4", nullptr},
      {"S", "link.txt", nullptr},  // a link out of the share
      {"S", "", nullptr},
      {"", "감기.mp4", nullptr},  // no share folder: not the root
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relative);
    QString why;
    // An empty base means there is no share folder. The resolver must refuse the path rather than
    // treat it as rooted at /.
    const QString base = QString(c.base) == "S" ? share + "/" : QString();
    const QString found = Paths::ResolveInside(base, QString::fromUtf8(c.relative), &why);
    // Success needs the path under the share and an empty reason. A refusal needs an empty result
    // and a non-empty reason in why.
    if (c.expected) {
      EXPECT_EQ(found, share + "/" + QString::fromUtf8(c.expected));
      EXPECT_TRUE(why.isEmpty());
    } else {
      EXPECT_TRUE(found.isEmpty()) << qPrintable(found);
      EXPECT_FALSE(why.isEmpty());
    }
  }
}

}  // namespace
