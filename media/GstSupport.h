#pragma once
// GStreamer for the media area and the spoken calls: initialised once; when
// it cannot be, that is reported once and the callers go on without sound
// or video.
#include <QSize>

typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;

namespace GstSupport {

// Initialises GStreamer the first time; whether it is usable.
bool Ready();
// The audio sink: $ZN_AUDIO_SINK (a gst-launch description, e.g.
// "alsasink device=hw:1"), by default "autoaudiosink", as a bin with a ghost
// sink pad; a floating reference. Before it is handed out the sink is opened
// once on its own (at most every 10 s). When it cannot be opened (no sound
// card, the sound server not up yet, a wrong description) that is said once
// on standard error and a null sink that keeps time ("fakesink sync=true")
// stands in, so that calls and media take as long as if they were heard;
// the real sink is tried again after AudioRetrySeconds, and when it opens
// again that is said once too. Null only when GStreamer lacks even the null
// sink. who names the caller in messages.
GstElement* MakeAudioSink(const char* who);
// The same with a volume element named kVolumeName in front, for players
// that set their own volume (playbin's soft volume leaks one volume element
// per pipeline in GStreamer 1.22 when the sink has no volume of its own).
GstElement* MakeAudioSinkWithVolume(const char* who);
inline constexpr const char* kVolumeName = "znvolume";
// Seconds between tries of a sink that could not be opened.
inline constexpr int kAudioRetrySeconds = 30;
// True while the null sink stands in for one that could not be opened.
bool AudioSinkMissing();
// The time between tries in milliseconds (tests; negative: the default).
void SetAudioRetryInterval(int ms);
// The width and height of the video negotiated on pad (null: none); invalid
// when not known yet or not positive. The pad stays the caller's.
QSize PadVideoSize(GstPad* pad);

}  // namespace GstSupport
