// A constants module for the tests: fills the two candidate logins with
// texts scrambled by the key StartKey=4660, Multiplier=40503, Addend=12345.
// Login 0 is a user that does not exist; login 1 is "mod_user" / "mod:pw;1".
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

struct Rec {
  unsigned char user[256];
  unsigned char password[256];
};

void Scramble(const char* plain, unsigned char* out) {
  std::uint16_t key = 4660;
  char digits[256] = {0};
  std::size_t n = 0;
  for (const char* p = plain; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p) ^ (key >> 8);
    key = static_cast<std::uint16_t>((c + key) * 40503u + 12345u);
    n += std::snprintf(digits + n, sizeof digits - n, "%03u", c);
  }
  out[0] = static_cast<unsigned char>(n);
  std::memcpy(out + 1, digits, n);
}

}  // namespace

extern "C" void GetALLDBConstData(Rec* table, int highIndex) {
  if (highIndex < 1) return;
  Scramble("nobody_here", table[0].user);
  Scramble("wrong", table[0].password);
  Scramble("mod_user", table[1].user);
  Scramble("mod:pw;1", table[1].password);
}
