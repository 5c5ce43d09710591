/*
 * Checks when TAContent::LoadFromFolder accepts a folder and what fields it derives from the
 * folder name. MakeFolder builds each case folder under one temporary root. The cases show that a
 * load needs a 10-character name, start.swf, and a NAME key in TITLE.ini. After a failed load,
 * Path is left empty.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "configtool/data/AContent.h"

namespace {

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A folder under root with the given files; TITLE.ini gets the text.
QString MakeFolder(const QTemporaryDir& root, const QString& name, bool swf, const QByteArray& titleIni,
                   bool avi = false) {
  const QString path = root.path() + "/" + name;
  QDir().mkpath(path);
  if (swf) WriteFile(path + "/start.swf", "FWS");
  // A null array skips TITLE.ini entirely, while a non-null one writes the file even if it is
  // empty.
  if (!titleIni.isNull()) WriteFile(path + "/TITLE.ini", titleIni);
  if (avi) WriteFile(path + "/start.avi", "RIFF");
  return path;
}

}  // namespace

TEST(AContentTest, ContentFoldersAreRecognised) {
  QTemporaryDir root;
  struct Case {
    const char* what;
    QString name;
    bool swf;
    QByteArray ini;
    bool ok;
  };
  const std::vector<Case> cases = {
      {"good", "1010020205", true, "[TITLE]\nNAME=Healthy teeth\n", true},
      {"9 characters", "101002020", true, "[TITLE]\nNAME=x\n", false},
      {"11 characters", "10100202050", true, "[TITLE]\nNAME=x\n", false},
      {"no start.swf", "1010030205", false, "[TITLE]\nNAME=x\n", false},
      {"no NAME", "1010040205", true, "[TITLE]\nOTHER=x\n", false},
      {"no TITLE.ini", "1010050205", true, QByteArray(), false},
      {"letters in the time", "10100602x5", true, "[TITLE]\nNAME=x\n", false},
  };
  for (const Case& c : cases) {
    TAContent content;
    EXPECT_EQ(content.LoadFromFolder(MakeFolder(root, c.name, c.swf, c.ini)), c.ok) << c.what;
    if (!c.ok) {
      EXPECT_TRUE(content.Path.isEmpty()) << c.what;
    }
  }
  TAContent none;
  EXPECT_FALSE(none.LoadFromFolder("1010020205"));  // no folder separator
}

TEST(AContentTest, FieldsFromTheFolderName) {
  QTemporaryDir root;
  const QString path = MakeFolder(root, "2030150905", true, "[TITLE]\nNAME=Flu season\n", true);
  TAContent c;
  c.CheckMatched = true;
  ASSERT_TRUE(c.LoadFromFolder(path));
  EXPECT_EQ(c.Path, path);
  EXPECT_EQ(c.Title, "Flu season");
  // Worked from "2030150905": class is the 1st character, category the first 3, content code the
  // first 6, serial "015" gives 15, minutes "09" gives 9, and seconds "05" gives 5.
  EXPECT_EQ(c.ClassCode, "2");
  EXPECT_EQ(c.CategoryCode, "203");
  EXPECT_EQ(c.ContentCode, "203015");
  EXPECT_EQ(c.SerialNumber, 15);
  EXPECT_EQ(c.Minutes, 9);
  EXPECT_EQ(c.Seconds, 5);
  // LoadFromFolder resets CheckMatched, which was set true before the load.
  EXPECT_FALSE(c.CheckMatched);
  EXPECT_TRUE(c.HasVideo);
  EXPECT_EQ(c.GetRunTimeText(), "09:05");
  EXPECT_EQ(c.StoredPath(), "KOVA\\2030150905");
  EXPECT_EQ(c.GetMovieFile(), path + "/start.swf");
  // The description path is returned although con01.txt was never written.
  EXPECT_EQ(c.GetDescriptionFile(), path + "/con01.txt");
  // With no img.jpg present, the given default is returned unchanged.
  EXPECT_EQ(c.GetThumbnailFile("default.jpg"), "default.jpg");
  WriteFile(path + "/img.jpg", "JPEG");
  EXPECT_EQ(c.GetThumbnailFile("default.jpg"), path + "/img.jpg");

  // Without a folder the stored value stands; Windows paths give the same.
  TAContent stored;
  stored.SetStoredPath("KOVA\\1111110101");
  EXPECT_EQ(stored.StoredPath(), "KOVA\\1111110101");
  // Once Path is set it decides StoredPath, overriding the value from SetStoredPath.
  stored.Path = "D:\\Share\\KOVA\\2222220202";
  EXPECT_EQ(stored.StoredPath(), "KOVA\\2222220202");
}
