/*
 * Exercises TIniFile on files in a per-fixture temporary folder. It covers lookups that ignore
 * case and take the first match, integer and boolean parsing, and edits that keep every other line
 * and the file's line endings. It also checks that a CP949 file stays CP949, that new files are
 * UTF-8, and that a failed save leaves the file as it was. Files are written and read back as raw
 * bytes with WriteBytes and ReadBytes, so every expectation is on exact bytes.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "TestHelpers.h"
#include "platform/Cp949.h"
#include "platform/IniFile.h"

namespace {

class IniFileTest : public ::testing::Test {
 protected:
  // Names a file inside the fixture's temporary folder. That folder goes away with the fixture, so
  // each test starts with no files.
  QString Path(const QString& name) const { return dir_.filePath(name); }
  QTemporaryDir dir_;
};

TEST_F(IniFileTest, LooksUpCaseInsensitivelyAndFirstMatchWins) {
  const QString path = Path("lookup.ini");
  // The file holds a key before any section, duplicate keys differing in case, a repeated section
  // header differing only in case, a comment line and a line without '=', and a header padded with
  // spaces.
  ASSERT_TRUE(WriteBytes(path,
                         "; top comment\n"
                         "orphan=before any section\n"
                         "[General]\n"
                         "Name = Alpha \n"
                         "name=Beta\n"
                         "  Port=  8080\n"
                         ";Skip=1\n"
                         "no equals sign here\n"
                         "[general]\n"
                         "Name=Gamma\n"
                         "Extra=shadowed\n"
                         "\n"
                         "[ Spaced Section ]\n"
                         " Key With Space = v a l \n"
                         "Empty=\n"));
  const TIniFile ini(path);
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"GENERAL", "NAME", "Alpha"},    // first of the duplicate keys, trimmed
      {"general", "port", "8080"},
      {"General", ";Skip", "<def>"},   // comment line is no entry
      {"General", "Skip", "<def>"},
      {"General", "Extra", "<def>"},   // only the first [General] counts
      {"spaced section", "KEY WITH SPACE", "v a l"},
      {"Spaced Section", "Empty", ""},  // present but empty: not the default
      {"Missing", "Name", "<def>"},
      {"", "orphan", "<def>"},
  };
  // Each lookup passes "<def>" as the default. A result of "<def>" therefore means the key was not
  // found, while an empty string means it was found with an empty value.
  for (const auto& c : cases)
    EXPECT_EQ(ini.ReadString(c.section, c.key, "<def>"), QString::fromUtf8(c.expected))
        << c.section << "/" << c.key;

  EXPECT_TRUE(ini.SectionExists("SPACED SECTION"));
  // Existence is checked per section: the empty value sits under the spaced section only. It still
  // counts as present there although it is empty.
  EXPECT_FALSE(ini.ValueExists("general", "empty"));
  EXPECT_TRUE(ini.ValueExists("spaced section", "empty"));
  // Sections come back as the file spells them, trimmed, and the repeated [general] is not listed
  // again. Keys come only from the first block, each listed once.
  EXPECT_EQ(ini.ReadSections(), (QStringList{"General", "Spaced Section"}));
  EXPECT_EQ(ini.ReadSection("GENERAL"), (QStringList{"Name", "Port"}));
}

TEST_F(IniFileTest, MissingFileReadsAsEmpty) {
  const TIniFile ini(Path("absent.ini"));
  EXPECT_EQ(ini.ReadString("A", "B", "def"), "def");
  EXPECT_EQ(ini.ReadInteger("A", "B", 7), 7);
  EXPECT_FALSE(ini.SectionExists("A"));
  EXPECT_TRUE(ini.ReadSections().isEmpty());
}

TEST_F(IniFileTest, ReadIntegerAndBool) {
  // Hex is written with $ or 0x in either case, and a sign may come before $. A hex value fills 32
  // bits as two's complement, so $FFFFFFFF reads as -1, while $100000000 and decimal 2147483648
  // overflow and give the default.
  struct Case {
    const char* text;
    int integer;  // with default -99
    int boolean;  // 1, 0, or -1 for "default" (the default passed is true)
  } cases[] = {
      {"42", 42, 1},
      {" -7 ", -7, 1},
      {"+5", 5, 1},
      {"0", 0, 0},
      {"$1F", 31, 1},
      {"0x1f", 31, 1},
      {"0X10", 16, 1},
      {"-$10", -16, 1},
      {"$FFFFFFFF", -1, 1},
      {"-2147483648", -2147483647 - 1, 1},
      {"2147483648", -99, -1},
      {"99999999999", -99, -1},
      {"$100000000", -99, -1},
      {"12abc", -99, -1},
      {"1.5", -99, -1},
      {"0x", -99, -1},
      {"$", -99, -1},
      {"", -99, -1},
      {"true", -99, -1},
      {"1 2", -99, -1},
  };
  // One file holds every case as k0, k1, ... in table order under [N], so the loop below finds
  // each case again by its index.
  QByteArray content = "[N]\n";
  for (int i = 0; i < int(std::size(cases)); ++i)
    content += "k" + QByteArray::number(i) + "=" + cases[i].text + "\n";
  ASSERT_TRUE(WriteBytes(Path("n.ini"), content));
  const TIniFile ini(Path("n.ini"));
  for (int i = 0; i < int(std::size(cases)); ++i) {
    const QString key = "k" + QString::number(i);
    EXPECT_EQ(ini.ReadInteger("n", key, -99), cases[i].integer) << "'" << cases[i].text << "'";
    // ReadBool should give false only for text that reads as the integer 0 and true for any other
    // integer. Text that is no integer gives the default, true. For example "0" gives false, "42"
    // gives true and "true" gives the default.
    const bool expectedBool = cases[i].boolean < 0 ? true : cases[i].boolean == 1;
    EXPECT_EQ(ini.ReadBool("n", key, true), expectedBool) << "'" << cases[i].text << "'";
  }
  // With no such key, ReadBool returns the default that was passed, here false.
  EXPECT_FALSE(ini.ReadBool("n", "absent", false));
}

TEST_F(IniFileTest, WritesKeepTheRestOfTheFile) {
  // CRLF file with comments and a blank line between sections.
  const QString path = Path("edit.ini");
  // The file uses CRLF. Every edit below must keep CRLF, the comment lines and the blank line
  // between sections.
  ASSERT_TRUE(WriteBytes(path,
                         "; header\r\n"
                         "[A]\r\n"
                         "x=1\r\n"
                         "; note\r\n"
                         "y = 2\r\n"
                         "\r\n"
                         "[B]\r\n"
                         "z=3\r\n"));
  TIniFile ini(path);
  ASSERT_TRUE(ini.WriteString("a", "X", "10"));       // in place, file's key spelling kept
  ASSERT_TRUE(ini.WriteInteger("A", "new", -5));      // after the last line of [A]
  ASSERT_TRUE(ini.WriteString("C", "k", "v"));        // new section at the end
  ASSERT_TRUE(ini.WriteBool("b", "flag", true));      // after z=3
  // A new key goes after the section's last entry, ahead of the blank line that closes the
  // section. A new section is appended after a blank line, and every added line takes the file's
  // CRLF ending.
  EXPECT_EQ(ReadBytes(path),
            QByteArray("; header\r\n"
                       "[A]\r\n"
                       "x=10\r\n"
                       "; note\r\n"
                       "y = 2\r\n"
                       "new=-5\r\n"
                       "\r\n"
                       "[B]\r\n"
                       "z=3\r\n"
                       "flag=1\r\n"
                       "\r\n"
                       "[C]\r\n"
                       "k=v\r\n"));

  // What was written is what a new reader sees.
  const TIniFile reread(path);
  EXPECT_EQ(reread.ReadString("A", "x", ""), "10");
  EXPECT_EQ(reread.ReadInteger("a", "NEW", 0), -5);
  EXPECT_EQ(reread.ReadString("c", "K", ""), "v");

  // DeleteKey matches the key without regard to case and removes only that line, so the "; note"
  // comment stays. EraseSection removes [B] with its entries and the blank line that followed
  // them.
  ASSERT_TRUE(ini.DeleteKey("A", "Y"));
  ASSERT_TRUE(ini.EraseSection("b"));
  // Deleting a key that is not present still returns true and leaves the bytes unchanged.
  ASSERT_TRUE(ini.DeleteKey("A", "absent"));
  EXPECT_EQ(ReadBytes(path),
            QByteArray("; header\r\n"
                       "[A]\r\n"
                       "x=10\r\n"
                       "; note\r\n"
                       "new=-5\r\n"
                       "\r\n"
                       "[C]\r\n"
                       "k=v\r\n"));
}

TEST_F(IniFileTest, EmptySectionGetsItsKeyRightAfterTheHeader) {
  const QString path = Path("empty.ini");
  ASSERT_TRUE(WriteBytes(path, "[A]\n\n[B]\nb=1\n"));
  TIniFile ini(path);
  // An empty section's last line is its header, so the new key goes right after [A] and before the
  // blank line, not after it.
  ASSERT_TRUE(ini.WriteString("A", "a", "1"));
  EXPECT_EQ(ReadBytes(path), QByteArray("[A]\na=1\n\n[B]\nb=1\n"));
}

TEST_F(IniFileTest, Cp949FileStaysCp949) {
  const QString path = Path("kova.ini");
  // The file is written in CP949 bytes. The reader must decode the Korean names, and the added
  // line must be encoded back in CP949. The bytes are compared as hex so that a mismatch shows
  // which bytes differ.
  ASSERT_TRUE(WriteBytes(path, Cp949::Encode(QString::fromUtf8("[환자]\r\n이름=홍길동\r\n"))));
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadString("환자", "이름", ""), QString::fromUtf8("홍길동"));

  ASSERT_TRUE(ini.WriteString(QString::fromUtf8("환자"), QString::fromUtf8("주소"),
                              QString::fromUtf8("서울")));
  const QByteArray expected =
      Cp949::Encode(QString::fromUtf8("[환자]\r\n이름=홍길동\r\n주소=서울\r\n"));
  EXPECT_EQ(ReadBytes(path).toHex(), expected.toHex());
}

TEST_F(IniFileTest, NewFileIsUtf8AndItsFolderIsCreated) {
  const QString path = Path("sub/dir/new.ini");
  // Neither the file nor sub/dir exists yet. The first write creates both. The file is UTF-8 with
  // LF endings, and the second section is set off by a blank line.
  TIniFile ini(path);
  ASSERT_TRUE(ini.WriteString(QString::fromUtf8("섹션"), QString::fromUtf8("키"),
                              QString::fromUtf8("값")));
  ASSERT_TRUE(ini.WriteString("Other", "k", "v"));
  EXPECT_EQ(ReadBytes(path), QByteArray("[섹션]\n키=값\n\n[Other]\nk=v\n"));
}

TEST_F(IniFileTest, WriteFailsWhenTheFolderCannotBeMade) {
  ASSERT_TRUE(WriteBytes(Path("plainfile"), "x"));
  // plainfile is a regular file, so the folder plainfile/sub cannot be created and the write must
  // report failure.
  TIniFile ini(Path("plainfile/sub/a.ini"));
  EXPECT_FALSE(ini.WriteString("A", "k", "v"));
}

// A file system of 64 kB that the test fills: a save that finds the disk full
// leaves the file as it was, and works again once there is room.
TEST_F(IniFileTest, FullDiskLeavesTheFileWhole) {
  const QString mount = Path("small");
  QDir().mkpath(mount);
  if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", mount}) != 0)
    GTEST_SKIP() << "cannot mount a small file system here (needs root)";
  // The guard unmounts lazily whenever the test leaves, including after a failed ASSERT, so no
  // mount is left behind.
  struct Unmount {
    QString path;
    ~Unmount() { QProcess::execute("umount", {"-l", path}); }
  } unmount{mount};

  const QString path = mount + "/znpanel.ini";
  TIniFile ini(path);
  ASSERT_TRUE(ini.WriteString(QString::fromUtf8("정지영상"), QString::fromUtf8("표출 시간"), "3"));
  ASSERT_TRUE(ini.WriteString(QString::fromUtf8("마지막상태"), QString::fromUtf8("미디어 종류"), "3"));
  const QByteArray before = ReadBytes(path);

  // Unbuffered lets each write reach the file system directly, so a short write means the disk is
  // full. Filling in 4096-byte blocks and then single bytes leaves no free byte.
  QFile filler(mount + "/filler");
  ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
  const QByteArray block(4096, 'x');
  while (filler.write(block) == block.size()) {
  }
  while (filler.write("x", 1) == 1) {
  }
  filler.close();

  // A few hundred bytes, less than a write buffer holds.
  EXPECT_FALSE(ini.WriteString("Big", "k", QString(300, QLatin1Char('v'))));
  EXPECT_EQ(ReadBytes(path), before);
  // The directory should hold only the ini file and the filler. A third entry would be a copy left
  // behind by the failed save.
  EXPECT_EQ(QDir(mount).entryList(QDir::Files | QDir::Hidden).size(), 2) << "a temporary copy was left";

  ASSERT_TRUE(QFile::remove(mount + "/filler"));
  // Removing the filler frees space. The reread below expects the 300-character Big entry as well,
  // so the value from the failed write stays with this object and is saved on its next successful
  // write.
  EXPECT_TRUE(ini.WriteString("Small", "k", "v"));
  const TIniFile reread(path);
  EXPECT_EQ(reread.ReadString(QString::fromUtf8("마지막상태"), QString::fromUtf8("미디어 종류"), ""), "3");
  EXPECT_EQ(reread.ReadString("Big", "k", "").size(), 300);
}

}  // namespace
