#include "configtool/editors/ToolSoundTest.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include "media/GstSupport.h"
#include "media/ZnUtil.h"

struct TToolSoundTest::TNotice {
  QPointer<TToolSoundTest> Target;
  quint64 Id;
};

void TToolSoundTest::Play(const QStringList& files, int volumePercent) {
  Stop();
  queue_ = files;
  gain_ = AttenuationToGain(VolumeToAttenuation(0, 100, volumePercent));
  Next();
}

void TToolSoundTest::Stop() {
  queue_.clear();
  Release();
}

GstBusSyncReply TToolSoundTest::BusSync(GstBus*, GstMessage* message, gpointer data) {
  const auto* notice = static_cast<const TNotice*>(data);
  const GstMessageType type = GST_MESSAGE_TYPE(message);
  if (type == GST_MESSAGE_EOS || type == GST_MESSAGE_ERROR) {
    QPointer<TToolSoundTest> target = notice->Target;
    const quint64 id = notice->Id;
    if (target)
      QMetaObject::invokeMethod(
          target.data(),
          [target, id] {
            if (target) target->Ended(id);
          },
          Qt::QueuedConnection);
  }
  gst_message_unref(message);
  return GST_BUS_DROP;
}

void TToolSoundTest::FreeNotice(gpointer data) { delete static_cast<TNotice*>(data); }

void TToolSoundTest::Ended(quint64 id) {
  if (id != id_ || !graph_) return;
  Release();
  Next();
}

void TToolSoundTest::Next() {
  while (!queue_.isEmpty()) {
    const QString file = queue_.takeFirst();
    if (QFileInfo(file).isFile() && Start(file)) return;
  }
}

bool TToolSoundTest::Start(const QString& path) {
  if (!GstSupport::Ready()) return false;
  gchar* uri = gst_filename_to_uri(QFile::encodeName(path).constData(), nullptr);
  if (!uri) return false;
  GstElement* graph = gst_element_factory_make("playbin", nullptr);
  GstElement* sink = graph ? GstSupport::MakeAudioSinkWithVolume("TfrmView") : nullptr;
  if (!graph || !sink) {
    if (graph) gst_object_unref(graph);
    if (sink) gst_object_unref(sink);
    g_free(uri);
    return false;
  }
  if (GstElement* volume = gst_bin_get_by_name(GST_BIN(sink), GstSupport::kVolumeName)) {
    g_object_set(volume, "volume", gain_, nullptr);
    gst_object_unref(volume);
  }
  g_object_set(graph, "uri", uri, "audio-sink", sink, "flags", 0x2, nullptr);
  g_free(uri);
  graph_ = static_cast<GstElement*>(gst_object_ref_sink(graph));
  GstBus* bus = gst_element_get_bus(graph_);
  gst_bus_set_sync_handler(bus, BusSync, new TNotice{this, ++id_}, FreeNotice);
  gst_object_unref(bus);
  if (gst_element_set_state(graph_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    Release();
    return false;
  }
  return true;
}

void TToolSoundTest::Release() {
  if (!graph_) return;
  GstElement* graph = graph_;
  graph_ = nullptr;
  ++id_;
  gst_element_set_state(graph, GST_STATE_NULL);
  GstBus* bus = gst_element_get_bus(graph);
  gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
  gst_object_unref(bus);
  gst_object_unref(graph);
}
