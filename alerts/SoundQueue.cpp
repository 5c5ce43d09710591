#include "alerts/SoundQueue.h"

#include <gst/gst.h>

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include "media/GstSupport.h"
#include "platform/Paths.h"

namespace {

// Where the bus sync handler of one pipeline posts its notices.
struct TNotice {
  TSoundQueue* Target;
  quint64 Id;
  const char* Who;
  std::function<void(quint64)> Notify;
};

// Runs on whichever thread posts the message (usually a streaming thread):
// end of stream and errors are forwarded to the queue's thread, every message
// is dropped so that none pile up on the bus. A notice for a queue that is
// gone meanwhile is dropped with it.
GstBusSyncReply BusSyncHandler(GstBus*, GstMessage* message, gpointer data) {
  const auto* notice = static_cast<const TNotice*>(data);
  const GstMessageType type = GST_MESSAGE_TYPE(message);
  if (type == GST_MESSAGE_ERROR) {
    GError* error = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &error, &debug);
    qWarning("%s: playback error: %s", notice->Who, error ? error->message : "unknown");
    if (error) g_error_free(error);
    g_free(debug);
  }
  if (type == GST_MESSAGE_EOS || type == GST_MESSAGE_ERROR) {
    const quint64 id = notice->Id;
    auto notify = notice->Notify;
    QMetaObject::invokeMethod(
        notice->Target, [notify, id] { notify(id); }, Qt::QueuedConnection);
  }
  gst_message_unref(message);
  return GST_BUS_DROP;
}

void FreeNotice(gpointer data) { delete static_cast<TNotice*>(data); }

}  // namespace

TSoundQueue::TSoundQueue(const char* who, QObject* parent) : QObject(parent), who_(who) {}

TSoundQueue::~TSoundQueue() { Stop(); }

void TSoundQueue::Play(const QStringList& files, double gain) {
  Stop();
  pending_ = files;
  gain_ = gain;
  Next();
}

void TSoundQueue::Stop() {
  pending_.clear();
  Release();
}

double TSoundQueue::Volume() const {
  if (!graph_) return -1;
  gdouble volume = -1;
  if (volume_) g_object_get(volume_, "volume", &volume, nullptr);
  return volume;
}

void TSoundQueue::Ended(quint64 id) {
  // Only the first notice of the current pipeline counts.
  if (!graph_ || id != id_) return;
  Release();
  Next();
}

void TSoundQueue::Next() {
  while (!pending_.isEmpty()) {
    Release();
    const QString file = pending_.takeFirst();
    const QString path = Paths::Resolve(file);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
      qWarning("%s: missing sound file %s", who_, qPrintable(file));
      continue;
    }
    if (Start(path)) {
      if (OnFilePlaying) OnFilePlaying(file);
      return;
    }
    Release();
  }
  Release();
  if (OnFinished) OnFinished();
}

bool TSoundQueue::Start(const QString& path) {
  if (!GstSupport::Ready()) return false;
  GError* error = nullptr;
  gchar* uri = gst_filename_to_uri(QFile::encodeName(path).constData(), &error);
  if (!uri) {
    qWarning("%s: %s: %s", who_, qPrintable(path), error ? error->message : "no uri");
    if (error) g_error_free(error);
    return false;
  }
  GstElement* graph = gst_element_factory_make("playbin", nullptr);
  // The volume is an element of the sink: playbin's own volume does nothing
  // on a sink without a volume of its own (ALSA) unless soft volume is on.
  GstElement* sink = graph ? GstSupport::MakeAudioSinkWithVolume(who_) : nullptr;
  if (!graph || !sink) {
    qWarning("%s: cannot build the pipeline for %s", who_, qPrintable(path));
    if (graph) gst_object_unref(graph);
    g_free(uri);
    return false;
  }
  volume_ = gst_bin_get_by_name(GST_BIN(sink), GstSupport::kVolumeName);
  if (volume_) g_object_set(volume_, "volume", gain_, nullptr);
  // Audio only (GST_PLAY_FLAG_AUDIO).
  g_object_set(graph, "uri", uri, "audio-sink", sink, "flags", 0x2, nullptr);
  g_free(uri);

  graph_ = static_cast<GstElement*>(gst_object_ref_sink(graph));
  GstBus* bus = gst_element_get_bus(graph_);
  auto* notice = new TNotice{this, ++id_, who_, [this](quint64 id) { Ended(id); }};
  gst_bus_set_sync_handler(bus, BusSyncHandler, notice, FreeNotice);
  gst_object_unref(bus);

  if (gst_element_set_state(graph_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    qWarning("%s: cannot play %s", who_, qPrintable(path));
    return false;
  }
  return true;
}

void TSoundQueue::Release() {
  if (!graph_) return;
  GstElement* graph = graph_;
  graph_ = nullptr;
  if (volume_) gst_object_unref(volume_);
  volume_ = nullptr;
  ++id_;  // notices of the released pipeline still queued are ignored
  // Stopping joins the streaming threads, so the sync handler is not running
  // once the handler is removed.
  gst_element_set_state(graph, GST_STATE_NULL);
  GstBus* bus = gst_element_get_bus(graph);
  gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
  gst_object_unref(bus);
  gst_object_unref(graph);
}
