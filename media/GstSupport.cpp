#include "media/GstSupport.h"

#include <gst/gst.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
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

// A sink found to open is trusted this long before it is opened on its own again.
constexpr qint64 kTrustOpenedMs = 10000;
const QByteArray kNullSink = "fakesink sync=true";

struct TAudioState {
  QMutex Mutex;
  bool Missing = false;
  bool SaidBusy = false;
  QByteArray Description;  // the sink last tried
  QElapsedTimer TriedAt;   // when
  qint64 RetryMs = kAudioRetrySeconds * 1000;
};

TAudioState& Audio() {
  static TAudioState state;
  return state;
}

QByteArray Description() {
  QByteArray description = qgetenv("ZN_AUDIO_SINK").trimmed();
  if (description.isEmpty()) description = "autoaudiosink";
  return description;
}

// The text of an error or warning message: its message and the last line of
// its details ("Playback open error on device 'hw:1': No such device"); busy
// tells whether it says that the device is in use.
QString MessageText(GstMessage* message, bool* busy) {
  GError* error = nullptr;
  gchar* debug = nullptr;
  if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
    gst_message_parse_error(message, &error, &debug);
  else
    gst_message_parse_warning(message, &error, &debug);
  *busy = error && error->domain == GST_RESOURCE_ERROR && error->code == GST_RESOURCE_ERROR_BUSY;
  QString text = QString::fromUtf8(error ? error->message : "unknown");
  const QString details = QString::fromUtf8(debug).trimmed();
  if (details.contains(QLatin1Char('\n'))) text += QStringLiteral(" (%1)").arg(details.section(QLatin1Char('\n'), -1));
  if (error) g_error_free(error);
  g_free(debug);
  return text;
}

// autoaudiosink puts a fakesink in when none of the sinks it tries opens.
bool HoldsStandIn(GstElement* bin) {
  bool found = false;
  GstIterator* it = gst_bin_iterate_recurse(GST_BIN(bin));
  GValue item = G_VALUE_INIT;
  while (!found && gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
    auto* element = GST_ELEMENT(g_value_get_object(&item));
    GstElementFactory* factory = gst_element_get_factory(element);
    GstObject* parent = gst_object_get_parent(GST_OBJECT(element));
    GstElementFactory* parentFactory =
        parent && GST_IS_ELEMENT(parent) ? gst_element_get_factory(GST_ELEMENT(parent)) : nullptr;
    found = factory && parentFactory && g_strcmp0(GST_OBJECT_NAME(factory), "fakesink") == 0 &&
            g_strcmp0(GST_OBJECT_NAME(parentFactory), "autoaudiosink") == 0;
    if (parent) gst_object_unref(parent);
    g_value_reset(&item);
  }
  g_value_unset(&item);
  gst_iterator_free(it);
  return found;
}

enum class TSinkState { Opened, Busy, Missing };

// Opens the sink of description on its own (to READY, where audio sinks open
// their device or connect to their server) and closes it again. Busy: the
// device is there but another stream holds it (a hw: device while the media
// plays). Otherwise reason says why it cannot be opened.
TSinkState TryOpen(const QByteArray& description, QString* reason) {
  GError* error = nullptr;
  GstElement* sink = gst_parse_bin_from_description(description.constData(), TRUE, &error);
  if (error || !sink) {
    *reason = QString::fromUtf8(error ? error->message : "cannot be made");
    if (error) g_error_free(error);
    if (sink) gst_object_unref(sink);
    return TSinkState::Missing;
  }
  GstElement* pipeline = gst_pipeline_new("znaudioprobe");
  gst_bin_add(GST_BIN(pipeline), sink);
  bool opened = gst_element_set_state(pipeline, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
  bool busy = false;
  GstBus* bus = gst_element_get_bus(pipeline);
  while (GstMessage* message =
             gst_bus_pop_filtered(bus, static_cast<GstMessageType>(GST_MESSAGE_ERROR | GST_MESSAGE_WARNING))) {
    const bool isError = GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR;
    bool saysBusy = false;
    const QString text = MessageText(message, &saysBusy);
    if (isError) {
      opened = false;
      busy = busy || saysBusy;
    }
    if (reason->isEmpty()) *reason = text;
    gst_message_unref(message);
  }
  if (opened && HoldsStandIn(sink)) opened = false;
  if (!opened && reason->isEmpty()) *reason = QStringLiteral("cannot be opened");
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(bus);
  gst_object_unref(pipeline);
  return opened ? TSinkState::Opened : busy ? TSinkState::Busy : TSinkState::Missing;
}

// The sink to use now: the real one when it opens (or opened a moment ago),
// else the null sink. Says once when the real one cannot be opened and once
// when it opens again; a device that is only busy is not missing.
QByteArray ChooseAudioSink() {
  const QByteArray description = Description();
  TAudioState& audio = Audio();
  QMutexLocker lock(&audio.Mutex);
  const bool sameAsTried = audio.TriedAt.isValid() && audio.Description == description;
  if (sameAsTried && audio.Missing && audio.TriedAt.elapsed() < audio.RetryMs) return kNullSink;
  if (sameAsTried && !audio.Missing && audio.TriedAt.elapsed() < kTrustOpenedMs) return description;

  QString reason;
  const TSinkState state = TryOpen(description, &reason);
  if (state == TSinkState::Busy) {
    if (!audio.SaidBusy)
      qWarning("audio: the audio output \"%s\" is in use (%s); sounds that find it so play silently",
               description.constData(), qPrintable(reason));
    audio.SaidBusy = true;
    return kNullSink;
  }
  audio.Description = description;
  audio.TriedAt.start();
  if (state == TSinkState::Opened) {
    if (audio.Missing) qWarning("audio: the audio output \"%s\" works again", description.constData());
    audio.Missing = false;
    audio.SaidBusy = false;
    return description;
  }
  // Said once for each sink that cannot be opened, not for every try.
  if (!audio.Missing || !sameAsTried)
    qWarning("audio: no audio output: \"%s\": %s; calls and media play silently, trying again every %lld s",
             description.constData(), qPrintable(reason), static_cast<long long>(audio.RetryMs / 1000));
  audio.Missing = true;
  return kNullSink;
}

GstElement* ParseAudioSink(const char* who, const QByteArray& prefix) {
  const QByteArray description = prefix + ChooseAudioSink();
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

bool AudioSinkMissing() {
  QMutexLocker lock(&Audio().Mutex);
  return Audio().Missing;
}

void SetAudioRetryInterval(int ms) {
  QMutexLocker lock(&Audio().Mutex);
  Audio().RetryMs = ms < 0 ? kAudioRetrySeconds * 1000 : ms;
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
