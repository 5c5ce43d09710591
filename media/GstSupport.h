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
// sink pad; a floating reference. Null (with a warning naming who) when the
// description is wrong.
GstElement* MakeAudioSink(const char* who);
// The same with a volume element named kVolumeName in front, for players
// that set their own volume (playbin's soft volume leaks one volume element
// per pipeline in GStreamer 1.22 when the sink has no volume of its own).
GstElement* MakeAudioSinkWithVolume(const char* who);
inline constexpr const char* kVolumeName = "znvolume";
// The width and height of the video negotiated on pad (null: none); invalid
// when not known yet or not positive. The pad stays the caller's.
QSize PadVideoSize(GstPad* pad);

}  // namespace GstSupport
