#pragma once
// GStreamer for the media area: initialised once; when it cannot be, the
// media area reports it once and stays empty.
namespace GstSupport {

// Initialises GStreamer the first time; whether it is usable.
bool Ready();

}  // namespace GstSupport
