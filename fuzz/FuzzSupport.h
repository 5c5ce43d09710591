#pragma once
// What the fuzz targets share: the report of a broken invariant, and the
// choices (piece sizes, which connection, when to give up a frame) drawn from
// a seed at the start of an input, so that the fuzzer's mutations of the
// bytes that follow keep the frames in them whole.
#include <cstddef>
#include <cstdint>

namespace Fuzz {

// Reports a broken invariant: by default prints it and aborts, which is how a
// fuzzer learns of it and keeps the input; a test installs a handler that
// records it instead (nullptr restores the default).
using TFailureHandler = void (*)(const char* what);
void SetFailureHandler(TFailureHandler handler);
void Fail(const char* what);

// splitmix64.
class TChoices {
 public:
  explicit TChoices(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 to n - 1.
  uint32_t Below(uint32_t n) { return n == 0 ? 0 : static_cast<uint32_t>(Next() % n); }
  bool OneIn(uint32_t n) { return Below(n) == 0; }
  // The size of the next piece of a byte stream: mostly small, sometimes
  // large, sometimes all that is left.
  size_t PieceSize(size_t left) {
    size_t n = left;
    switch (Below(8)) {
      case 0: case 1: case 2: case 3: case 4: n = 1 + Below(16); break;
      case 5: case 6: n = 1 + Below(512); break;
      default: break;
    }
    return n < left ? n : left;
  }

 private:
  uint64_t state_;
};

// An input: a flags byte, four bytes of seed, then the bytes of the stream.
struct TInput {
  uint8_t Flags = 0;
  uint32_t Seed = 0;
  const char* Bytes = nullptr;
  size_t Size = 0;
};
constexpr size_t kInputHeader = 5;
// Nothing when the input is shorter than its header.
bool ReadInput(const uint8_t* data, size_t size, TInput& input);

}  // namespace Fuzz

#define FUZZ_STRINGIZE2(x) #x
#define FUZZ_STRINGIZE(x) FUZZ_STRINGIZE2(x)
#define FUZZ_CHECK(condition)                                                              \
  do {                                                                                     \
    if (!(condition)) ::Fuzz::Fail(#condition " (" __FILE__ ":" FUZZ_STRINGIZE(__LINE__) ")"); \
  } while (false)
