#pragma once
// The two candidate database logins. When the clinic product's constants
// module (libRIZURivav.so) is installed, its GetALLDBConstData fills two
// scrambled records that are unscrambled with the key of the [Scramble]
// section of Etc/dblogin.ini. Without the module the logins are read from
// [Login0] and [Login1] of Etc/dblogin.ini. That file holds secrets and is
// refused unless only its owner can read it.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

struct TCandidateLogin {
  QString UserName;
  QString Password;
};

// The module's record: two Pascal short strings (length byte + 255 bytes).
struct TScrambledLoginRec {
  unsigned char UserName[256];
  unsigned char Password[256];
};
// extern "C" void GetALLDBConstData(TScrambledLoginRec* table, int highIndex)
using TGetAllDbConstData = void (*)(TScrambledLoginRec* table, int highIndex);

struct TScrambleKey {
  std::uint16_t StartKey = 0;
  std::uint16_t Multiplier = 0;
  std::uint16_t Addend = 0;
};

// Groups of three decimal digits give one byte each (a group that is not a
// number gives 0); each byte is XORed with the high byte of a running key
// that becomes (byte + key) * multiplier + addend modulo 65536.
QByteArray UnscrambleBytes(const QByteArray& scrambled, const TScrambleKey& key);

QString DbLoginIniPath();  // Etc/dblogin.ini of the product folder

// Fills both logins. On failure returns false with the user message in error.
bool LoadCandidateLogins(std::array<TCandidateLogin, 2>& logins, QString* error);
