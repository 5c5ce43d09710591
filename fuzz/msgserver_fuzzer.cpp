// libFuzzer program of FuzzMsgServer.
#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return FuzzMsgServer(data, size); }
