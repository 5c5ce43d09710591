#include "media/GstSupport.h"

#include <gst/gst.h>

#include <QByteArray>
#include <QtGlobal>

namespace GstSupport {

bool Ready() {
  static const bool ready = [] {
    GError* error = nullptr;
    const bool ok = gst_init_check(nullptr, nullptr, &error);
    if (!ok) qWarning("media: GStreamer unavailable: %s", error ? error->message : "unknown");
    if (error) g_error_free(error);
    return ok;
  }();
  return ready;
}

namespace {

GstElement* ParseAudioSink(const char* who, const QByteArray& prefix) {
  QByteArray description = qgetenv("ZN_AUDIO_SINK").trimmed();
  if (description.isEmpty()) description = "autoaudiosink";
  description.prepend(prefix);
  GError* error = nullptr;
  GstElement* sink = gst_parse_bin_from_description(description.constData(), TRUE, &error);
  if (error) {
    qWarning("%s: audio sink \"%s\": %s", who, description.constData(), error->message);
    g_error_free(error);
    if (sink) gst_object_unref(sink);
    return nullptr;
  }
  return sink;
}

}  // namespace

GstElement* MakeAudioSink(const char* who) { return ParseAudioSink(who, QByteArray()); }

GstElement* MakeAudioSinkWithVolume(const char* who) {
  return ParseAudioSink(who, QByteArray("volume name=") + kVolumeName + " ! ");
}

QSize PadVideoSize(GstPad* pad) {
  if (!pad) return {};
  QSize size;
  if (GstCaps* caps = gst_pad_get_current_caps(pad)) {
    const GstStructure* s = gst_caps_get_structure(caps, 0);
    int width = 0, height = 0;
    if (gst_structure_get_int(s, "width", &width) && gst_structure_get_int(s, "height", &height) && width > 0 &&
        height > 0)
      size = QSize(width, height);
    gst_caps_unref(caps);
  }
  return size;
}

}  // namespace GstSupport
