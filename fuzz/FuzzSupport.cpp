/*
 * Holds the process-wide failure handler that Fail consults, and splits a fuzz input into its
 * flags byte, its seed and the stream bytes after them.
 */
#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>

namespace Fuzz {

namespace {
TFailureHandler handler = nullptr;
}  // namespace

void SetFailureHandler(TFailureHandler h) { handler = h; }

void Fail(const char* what) {
  if (handler) return handler(what);
  std::fprintf(stderr, "broken invariant: %s\n", what);
  std::abort();
}

bool ReadInput(const uint8_t* data, size_t size, TInput& input) {
  if (size < kInputHeader) return false;
  input.Flags = data[0];
  // The seed is read little-endian whatever the host: bytes 01 02 03 04 give 0x04030201.
  input.Seed = static_cast<uint32_t>(data[1]) | static_cast<uint32_t>(data[2]) << 8 |
               static_cast<uint32_t>(data[3]) << 16 | static_cast<uint32_t>(data[4]) << 24;
  input.Bytes = reinterpret_cast<const char*>(data + kInputHeader);
  input.Size = size - kInputHeader;
  return true;
}

}  // namespace Fuzz
