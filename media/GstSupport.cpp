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

GstElement* MakeAudioSink(const char* who) {
  QByteArray description = qgetenv("ZN_AUDIO_SINK").trimmed();
  if (description.isEmpty()) description = "autoaudiosink";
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

}  // namespace GstSupport
