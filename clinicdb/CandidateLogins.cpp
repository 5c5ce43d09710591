/*
 * Loads the two candidate database logins, after refusing a login file that has any group or other
 * permission bit. If the outside module loads, its exported function fills a two-record table of
 * length-prefixed scrambled strings, and each string is unscrambled with the [Scramble] key from
 * the file and decoded from CP949. If the module does not load, the plain User and Password keys
 * of [Login0] and [Login1] are read instead. UnscrambleBytes is also exported on its own.
 */
#include "clinicdb/CandidateLogins.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>

#include "clinicdb/DbLayer.h"
#include "platform/Cp949.h"
#include "platform/IniFile.h"
#include "platform/OutsideModule.h"
#include "platform/Paths.h"

namespace {

const char* const kModuleName = "RIZURivav";

// The module's platform file name replaces %1 in the given message.
QString ModuleMessage(const char* format) {
  return QString::fromUtf8(format).arg(OutsideModule::FileName(QString::fromLatin1(kModuleName)));
}

// Refuses a login file that anyone but its owner can read.
bool CheckPrivate(const QString& path, QString* error) {
  const QFileInfo info(path);
  if (!info.isFile()) {
    *error = QStringLiteral("데이터베이스 로그인 설정 파일(%1)이 없습니다.").arg(path);
    return false;
  }
  const QFile::Permissions p = info.permissions();
  // Any group or other read or write bit refuses the file: modes 600 and 400 pass, while 640
  // fails.
  if (p & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther)) {
    *error = QStringLiteral("데이터베이스 로그인 설정 파일(%1)을 소유자 외의 사용자도 읽을 수 있어 사용하지 "
                            "않습니다.\r\n'chmod 600 %1' 명령으로 권한을 바로잡아 주시기 바랍니다.")
                 .arg(path);
    return false;
  }
  return true;
}

QByteArray ShortString(const unsigned char* s) {
  // s[0] is the length, at most 255, which the 256-byte fields can always hold after the length
  // byte.
  return QByteArray(reinterpret_cast<const char*>(s + 1), s[0]);
}

bool ReadKey(const TIniFile& ini, TScrambleKey& key, QString* error) {
  const QString section = QStringLiteral("Scramble");
  const QStringList names = {QStringLiteral("StartKey"), QStringLiteral("Multiplier"), QStringLiteral("Addend")};
  std::uint16_t* fields[] = {&key.StartKey, &key.Multiplier, &key.Addend};
  for (int i = 0; i < 3; ++i) {
    // The default of -1 marks a missing key, and any value outside 0..65535 is rejected instead of
    // being truncated.
    const int v = ini.ReadInteger(section, names[i], -1);
    if (v < 0 || v > 0xFFFF) {
      *error = QStringLiteral("데이터베이스 로그인 설정 파일(%1)의 [Scramble] 섹션에 %2 값이 없거나 "
                              "잘못되었습니다.")
                   .arg(ini.FileName(), names[i]);
      return false;
    }
    *fields[i] = static_cast<std::uint16_t>(v);
  }
  return true;
}

}  // namespace

QByteArray UnscrambleBytes(const QByteArray& scrambled, const TScrambleKey& key) {
  QByteArray bytes;
  bytes.reserve(scrambled.size() / 3);
  // A trailing group of fewer than three characters is dropped, so "072101" gives the bytes 72 and
  // 101. Only the low byte is kept, so "300" gives 44.
  for (qsizetype i = 0; i + 3 <= scrambled.size(); i += 3) {
    bool ok = false;
    const int v = scrambled.mid(i, 3).toInt(&ok);
    bytes.append(static_cast<char>(ok ? v & 0xFF : 0));
  }
  QByteArray out;
  out.reserve(bytes.size());
  std::uint16_t running = key.StartKey;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out.append(static_cast<char>(b ^ (running >> 8)));
    // The next key comes from the scrambled byte, not the output byte, so each byte depends on all
    // the bytes before it. For example, with StartKey 0x1234 and b = 0x41, the output is 0x41 ^
    // 0x12 = 0x53.
    running = static_cast<std::uint16_t>((b + running) * key.Multiplier + key.Addend);
  }
  return out;
}

QString DbLoginIniPath() { return Paths::Resolve(GetEtcFolder() + QStringLiteral("dblogin.ini")); }

bool LoadCandidateLogins(std::array<TCandidateLogin, 2>& logins, QString* error) {
  const QString path = DbLoginIniPath();
  if (!CheckPrivate(path, error)) return false;
  const TIniFile ini(path);

  std::unique_ptr<QLibrary> module = OutsideModule::Load(QString::fromLatin1(kModuleName), GetExeFolder());
  // Without the module, loading succeeds as long as at least one of the two user names is
  // non-empty.
  if (!module) {
    for (int j = 0; j < 2; ++j) {
      const QString section = QStringLiteral("Login%1").arg(j);
      logins[j].UserName = ini.ReadString(section, QStringLiteral("User"), QString());
      logins[j].Password = ini.ReadString(section, QStringLiteral("Password"), QString());
    }
    if (logins[0].UserName.isEmpty() && logins[1].UserName.isEmpty()) {
      *error = QStringLiteral("데이터베이스 로그인 설정 파일(%1)에 로그인이 없습니다.\r\n"
                              "[Login0], [Login1] 섹션에 User, Password 키를 적어 주시기 바랍니다.")
                   .arg(path);
      return false;
    }
    return true;
  }

  // The module is freed again right away, whatever happens.
  struct Unload {
    QLibrary& lib;
    ~Unload() { lib.unload(); }
  } unload{*module};
  auto fill = reinterpret_cast<TGetAllDbConstData>(module->resolve("GetALLDBConstData"));
  if (!fill) {
    *error = ModuleMessage("실행모듈(%1)이 잘못되었습니다.\r\n최신 모듈인지 확인해 주시기 바랍니다");
    return false;
  }
  TScrambleKey key;
  if (!ReadKey(ini, key, error)) return false;
  TScrambledLoginRec table[2];
  // Zeroed so that any record the module leaves unfilled reads as an empty string.
  std::memset(table, 0, sizeof table);
  // A highIndex of 1 covers table entries 0 and 1.
  fill(table, 1);
  for (int j = 0; j < 2; ++j) {
    logins[j].UserName = Cp949::Decode(UnscrambleBytes(ShortString(table[j].UserName), key));
    logins[j].Password = Cp949::Decode(UnscrambleBytes(ShortString(table[j].Password), key));
  }
  // Clears the scrambled copies before the table goes out of scope.
  std::memset(table, 0, sizeof table);
  return true;
}
