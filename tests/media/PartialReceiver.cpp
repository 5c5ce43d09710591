// A receiver library that lacks one entry point (ZnMediaGetVolume): the
// bridge must answer -1 for it and still call the others.
#include "tools/mediaframework/ZnMediaFramework.h"

namespace {
// Hold the last value each setter was given so the matching getters answer it back; ChannelUp and
// ChannelDown change g_channel before returning it, so 5 followed by ChannelUp returns 6.
int32_t g_volume = 0;
int32_t g_channel = 0;
}

extern "C" {
int32_t ZnMediaInitialize(uintptr_t) { return 0; }
int32_t ZnMediaUninitialize(void) { return 0; }
int32_t ZnMediaGetDeviceCount(void) { return 1; }
// Blanks the caller's buffer only when it is non-null with positive size, then returns a fixed
// name; a zero or negative size leaves the buffer untouched.
const char* ZnMediaGetDeviceInfoA(int32_t, char* info, int32_t size) {
  if (info && size > 0) info[0] = '\0';
  return "Partial";
}
int32_t ZnMediaGetDeviceCountFromSource(int32_t) { return 1; }
const char* ZnMediaGetDeviceInfoFromSourceA(uint8_t, int32_t, char* info, int32_t size) {
  if (info && size > 0) info[0] = '\0';
  return "Partial";
}
int32_t ZnMediaSetSourceA(uint8_t, const char*) { return 0; }
int32_t ZnMediaStart(void) { return 0; }
int32_t ZnMediaPause(void) { return 0; }
int32_t ZnMediaStop(void) { return 0; }
int32_t ZnMediaSetVolume(int32_t volume) {
  g_volume = volume;
  return 0;
}
int32_t ZnMediaChangeChannel(int32_t channel) {
  g_channel = channel;
  return 0;
}
int32_t ZnMediaGetCurrentChannel(void) { return g_channel; }
int32_t ZnMediaChannelUp(void) { return ++g_channel; }
int32_t ZnMediaChannelDown(void) { return --g_channel; }
int32_t ZnMediaScanChannel(uint8_t, int32_t, int32_t, int32_t) { return 0; }
int32_t ZnMediaGetChannelCount(void) { return 0; }
// Fails for every index without writing any out parameter, which agrees with the channel count of
// 0.
int32_t ZnMediaGetChannelInfoA(int32_t, int32_t*, char*, int32_t) { return -1; }
int32_t ZnMediaResizeFromWindow(uintptr_t) { return 0; }
}
