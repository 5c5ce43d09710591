// The web service module for the tests: answers 40 + the mode and writes the
// folder it was given to a file named in ZN_TEST_WEB_RECORD.
#include <cstdio>
#include <cstdlib>

extern "C" int MngURL_GetWebService(const char* mode, const char* folder) {
  if (const char* record = std::getenv("ZN_TEST_WEB_RECORD")) {
    if (FILE* f = std::fopen(record, "w")) {
      std::fputs(folder, f);
      std::fclose(f);
    }
  }
  return 40 + std::atoi(mode);
}
