#include "media/GstSupport.h"

#include <gst/gst.h>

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

}  // namespace GstSupport
