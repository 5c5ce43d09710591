#pragma once
/* The receiver library's C interface (libNorvel.Framework.Media.so): twenty
 * entry points with C linkage. Integers are 32-bit; a window handle is the
 * native window id (an X11 window) passed pointer-wide; texts are
 * NUL-terminated CP949 (Korean ANSI). Results are 0 (or the value asked for)
 * on success and negative on failure; no call ever throws.
 *
 * Source codes: 0 digital TV by antenna (ATSC 8VSB), 5 digital TV by cable
 * (QAM-256), 6 analog cable TV (the V4L2 tuner), 1 composite, 2 S-video,
 * 3 component (V4L2 inputs).
 *
 * Test mode: with ZN_RECEIVER_TEST=1 in the environment the library lists
 * test devices instead of the machine's own and every source plays test
 * pictures; a device name beginning with "Test" selects the test pictures
 * too. A test channel is a solid colour (a table by channel number), a test
 * input one colour per input. */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZN_MEDIA_API __attribute__((visibility("default")))

enum {
  ZN_SOURCE_DIGITAL_ANTENNA = 0,
  ZN_SOURCE_COMPOSITE = 1,
  ZN_SOURCE_SVIDEO = 2,
  ZN_SOURCE_COMPONENT = 3,
  ZN_SOURCE_DIGITAL_CABLE = 5,
  ZN_SOURCE_ANALOG_CABLE = 6,
};

/* The window the receiver draws into; stops what was playing. */
ZN_MEDIA_API int32_t ZnMediaInitialize(uintptr_t window);
/* Stops and forgets the window. */
ZN_MEDIA_API int32_t ZnMediaUninitialize(void);
/* Every device of every source. */
ZN_MEDIA_API int32_t ZnMediaGetDeviceCount(void);
/* Returns the device's name (library-owned, valid until the next call of
 * this thread); info (infoSize bytes, always terminated) receives its path. */
ZN_MEDIA_API const char* ZnMediaGetDeviceInfoA(int32_t index, char* info, int32_t infoSize);
ZN_MEDIA_API int32_t ZnMediaGetDeviceCountFromSource(int32_t source);
ZN_MEDIA_API const char* ZnMediaGetDeviceInfoFromSourceA(uint8_t source, int32_t index, char* info, int32_t infoSize);
/* Chooses the source and its device by name (or by path); -2 when no such
 * device exists. Takes effect at the next start. */
ZN_MEDIA_API int32_t ZnMediaSetSourceA(uint8_t source, const char* deviceName);
ZN_MEDIA_API int32_t ZnMediaStart(void);
ZN_MEDIA_API int32_t ZnMediaPause(void);
ZN_MEDIA_API int32_t ZnMediaStop(void);
/* Volume 0..100. */
ZN_MEDIA_API int32_t ZnMediaGetVolume(void);
ZN_MEDIA_API int32_t ZnMediaSetVolume(int32_t volume);
/* Tunes the tuner sources to a channel of the source's channel plan (kept
 * for the next start when not playing); -2 for a channel outside the plan. */
ZN_MEDIA_API int32_t ZnMediaChangeChannel(int32_t channel);
/* The channel last tuned; 0 before any. */
ZN_MEDIA_API int32_t ZnMediaGetCurrentChannel(void);
/* The next or previous channel: of the scanned list when there is one, of
 * the channel plan otherwise (with wrap-around). Returns the channel. */
ZN_MEDIA_API int32_t ZnMediaChannelUp(void);
ZN_MEDIA_API int32_t ZnMediaChannelDown(void);
/* Looks for channels carrying a signal from first to last (-1: the plan's
 * ends) and keeps those found as the channel list; flags 1 adds to the list
 * instead of replacing it. Returns the number found. */
ZN_MEDIA_API int32_t ZnMediaScanChannel(uint8_t source, int32_t first, int32_t last, int32_t flags);
ZN_MEDIA_API int32_t ZnMediaGetChannelCount(void);
/* Returns the channel number of list entry index (and stores it in
 * *channel when given); name (nameSize bytes) receives its name. */
ZN_MEDIA_API int32_t ZnMediaGetChannelInfoA(int32_t index, int32_t* channel, char* name, int32_t nameSize);
/* The picture follows the window's size (after the window was resized); a
 * different window than the initialised one is taken as the new window. */
ZN_MEDIA_API int32_t ZnMediaResizeFromWindow(uintptr_t window);

#ifdef __cplusplus
}
#endif
