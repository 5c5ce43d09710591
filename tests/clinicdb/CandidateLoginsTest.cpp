/*
 * Tests how candidate database logins are obtained: read as plain entries from a private login ini
 * under Etc, or filled by a shared module in Exe whose texts are unscrambled with a key from that
 * same ini. Scramble builds scrambled input so UnscrambleBytes can be checked by round trip, and
 * InstallModule places a built module in a test product folder. Each test makes its own
 * TestProductFolder and calls Use before loading anything. The last test also connects to the test
 * server to see which candidate logged in.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "TestClinic.h"
#include "clinicdb/CandidateLogins.h"
#include "clinicdb/DbProvider.h"
#include "clinicdb/PostgreSqlProvider.h"
#include "clinicdb/TsQuery.h"

namespace {

// Holds the same three key values as the TScrambleKey in the round-trip test.
const char* const kScrambleKey = "[Scramble]\nStartKey=4660\nMultiplier=40503\nAddend=12345\n";

// The inverse of the unscrambling, to build inputs.
QByteArray Scramble(const QByteArray& plain, TScrambleKey key) {
  // Each plain byte becomes three decimal digits, e.g. byte 7 as "007" and byte 200 as "200", so
  // the output is three times as long as the input.
  QByteArray out;
  // The running value is fed from the scrambled byte c rather than the plain one, so the
  // unscrambler can rebuild it from the digits it reads.
  std::uint16_t running = key.StartKey;
  for (char ch : plain) {
    const unsigned char c = static_cast<unsigned char>(ch) ^ (running >> 8);
    // The cast keeps the running value in 16 bits, i.e. it wraps modulo 65536.
    running = static_cast<std::uint16_t>((c + running) * key.Multiplier + key.Addend);
    out += QByteArray::number(c).rightJustified(3, '0');
  }
  return out;
}

void InstallModule(const TestProductFolder& folder, const char* buildDir) {
  // The Exe directory is created first because QFile::copy does not create missing directories.
  QDir().mkpath(folder.Base() + "/Exe");
  ASSERT_TRUE(QFile::copy(QString(buildDir) + "/libRIZURivav.so", folder.Base() + "/Exe/libRIZURivav.so"));
}

}  // namespace

TEST(CandidateLogins, UnscrambleReversesTheScramble) {
  const TScrambleKey key{4660, 40503, 12345};
  // The two-byte input has its high bits set, checking that bytes above 127 survive the round
  // trip.
  for (const QByteArray& plain : {QByteArray("mro"), QByteArray("p@ss;word}"), QByteArray("\xC8\xAB", 2)})
    EXPECT_EQ(UnscrambleBytes(Scramble(plain, key), key), plain);
  EXPECT_EQ(UnscrambleBytes("", key), QByteArray());
  // A group that is not a number counts as the byte 0.
  EXPECT_EQ(UnscrambleBytes("abc", key), QByteArray(1, static_cast<char>(0 ^ (4660 >> 8))));
  // A trailing partial group is ignored.
  EXPECT_EQ(UnscrambleBytes(Scramble("ab", key) + "12", key), QByteArray("ab"));
}

TEST(CandidateLogins, ReadFromPrivateLoginFile) {
  TestProductFolder folder;
  // The ';' in the first password must be kept as text, and the second login's empty password must
  // come back empty.
  folder.WriteLogins("first", "pw;1", "second", "");
  folder.Use();
  std::array<TCandidateLogin, 2> logins;
  QString error;
  ASSERT_TRUE(LoadCandidateLogins(logins, &error)) << error.toStdString();
  EXPECT_EQ(logins[0].UserName, "first");
  EXPECT_EQ(logins[0].Password, "pw;1");
  EXPECT_EQ(logins[1].UserName, "second");
  EXPECT_EQ(logins[1].Password, "");
}

TEST(CandidateLogins, RefusesFilesOthersCanReadAndMissingOnes) {
  TestProductFolder folder;
  folder.Use();
  const QString path = folder.Base() + "/Etc/dblogin.ini";
  std::array<TCandidateLogin, 2> logins;
  QString error;

  // No login ini exists yet, so loading fails and the error names the expected path.
  EXPECT_FALSE(LoadCandidateLogins(logins, &error));
  EXPECT_TRUE(error.contains(path)) << error.toStdString();

  // Each of these modes lets the group or others read the file.
  for (int mode : {0644, 0640, 0604}) {
    folder.WriteLoginIni("[Login0]\nUser=a\nPassword=b\n", mode);
    error.clear();
    EXPECT_FALSE(LoadCandidateLogins(logins, &error)) << std::oct << mode;
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_TRUE(error.contains("chmod 600")) << error.toStdString();
    EXPECT_FALSE(error.contains("Password")) << "the message names the fix, never the secret";
  }

  // A file with only a comment line holds no logins and is refused as well.
  folder.WriteLoginIni("; no logins yet\n", 0600);
  EXPECT_FALSE(LoadCandidateLogins(logins, &error));
  EXPECT_TRUE(error.contains(path));
}

TEST(CandidateLogins, ModuleFillsScrambledLogins) {
  TestProductFolder folder;
  InstallModule(folder, ZN_TEST_MODULE_DIR);
  folder.WriteLoginIni(kScrambleKey);
  folder.Use();
  std::array<TCandidateLogin, 2> logins;
  QString error;
  ASSERT_TRUE(LoadCandidateLogins(logins, &error)) << error.toStdString();
  // The module supplies both candidates; only the second one is checked for a password.
  EXPECT_EQ(logins[0].UserName, "nobody_here");
  EXPECT_EQ(logins[1].UserName, "mod_user");
  EXPECT_EQ(logins[1].Password, "mod:pw;1");

  // Without the key the module's texts cannot be read.
  folder.WriteLoginIni("[Scramble]\nStartKey=4660\n");
  EXPECT_FALSE(LoadCandidateLogins(logins, &error));
  EXPECT_TRUE(error.contains("Multiplier")) << error.toStdString();
}

TEST(CandidateLogins, OutdatedModuleIsReported) {
  TestProductFolder folder;
  InstallModule(folder, ZN_TEST_BAD_MODULE_DIR);
  folder.WriteLoginIni(kScrambleKey);
  folder.Use();
  std::array<TCandidateLogin, 2> logins;
  QString error;
  EXPECT_FALSE(LoadCandidateLogins(logins, &error));
  // The exact message text is expected, naming the module file.
  EXPECT_EQ(error, "실행모듈(libRIZURivav.so)이 잘못되었습니다.\r\n최신 모듈인지 확인해 주시기 바랍니다");
}

TEST(CandidateLogins, ModuleLoginConnectsWithSecondCandidate) {
  REQUIRE_TEST_SERVER();
  // The role is created only when absent, so the test can run again against the same server.
  Psql("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'mod_user') THEN "
       "CREATE ROLE mod_user LOGIN PASSWORD 'mod:pw;1'; END IF; END $$;");
  TestProductFolder folder;
  folder.PointAtTestServer();
  InstallModule(folder, ZN_TEST_MODULE_DIR);
  folder.WriteLoginIni(kScrambleKey);
  folder.Use();

  TtsQuery query;
  ASSERT_TRUE(TtsQuery::Provider()->Connect()) << TtsQuery::Provider()->LastError.toStdString();
  // LoginIndex 1 means the second candidate connected; the query below confirms mod_user is the
  // session user.
  EXPECT_EQ(TtsQuery::Provider()->LoginIndex, 1);
  query.SQL = {"SELECT current_user AS U"};
  query.OpenQuery();
  EXPECT_EQ(query.FieldByName("U").AsString(), "mod_user");
  // No recorded connection attempt may contain the password text.
  for (const QString& attempt : TtsQuery::Provider()->Attempts) EXPECT_FALSE(attempt.contains("mod:pw"));
}
