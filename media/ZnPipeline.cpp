#include "media/ZnPipeline.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/pbutils/missing-plugins.h>
#include <gst/video/video.h>
#include <gst/video/videooverlay.h>

#include <QMetaObject>
#include <mutex>

#include "media/GstSupport.h"

// What the streaming threads may touch: the owner to post to (cleared when
// the pipeline is released), the overlay handle. Kept alive by the bus
// handler and the app sink callbacks until GStreamer lets go of them.
struct TZnPipeline::TBusContext {
  TZnPipeline* Owner;
  GstElement* Pipeline;
  std::atomic<bool> Live{true};
  // The newest frame of the app sink that the GUI thread has not taken yet:
  // one at a time, so that a GUI thread that falls behind skips frames
  // instead of queueing them.
  std::mutex FrameMutex;
  QImage PendingFrame;
  bool FramePosted = false;
  std::atomic<quint64> Frames{0}, FramesSkipped{0};

  // Runs fn on the GUI thread, unless the pipeline has been released by then.
  template <typename F>
  void Post(F fn, const std::shared_ptr<TBusContext>& self) {
    if (!Live) return;
    QMetaObject::invokeMethod(
        Owner,
        [self, fn = std::move(fn)] {
          if (self->Live) fn(self->Owner);
        },
        Qt::QueuedConnection);
  }
};

namespace {

using TContextRef = std::shared_ptr<TZnPipeline::TBusContext>;

// The Debian package that provides what an installer detail of a missing
// plugin message asks for ("gstreamer|1.0|app|desc|decoder-video/x-h264,
// ..."): the formats a clinic's old files come in. Empty when not known.
QString PackageProviding(const QString& detail) {
  static const struct {
    const char* Caps;
    const char* Package;
  } kPackages[] = {
      {"video/x-h264", "gstreamer1.0-libav"},    {"video/x-h265", "gstreamer1.0-libav"},
      {"video/x-wmv", "gstreamer1.0-libav"},     {"audio/x-wma", "gstreamer1.0-libav"},
      {"video/x-divx", "gstreamer1.0-libav"},    {"video/x-msmpeg", "gstreamer1.0-libav"},
      {"video/x-xvid", "gstreamer1.0-libav"},    {"video/x-cinepak", "gstreamer1.0-libav"},
      {"video/mpeg", "gstreamer1.0-libav"},      {"audio/x-ac3", "gstreamer1.0-libav"},
      {"video/x-ms-asf", "gstreamer1.0-plugins-ugly"}, {"video/x-msvideo", "gstreamer1.0-plugins-good"},
      {"video/quicktime", "gstreamer1.0-plugins-good"}, {"video/x-matroska", "gstreamer1.0-plugins-good"},
      {"image/jpeg", "gstreamer1.0-plugins-good"}, {"audio/mpeg", "gstreamer1.0-plugins-good"},
      {"audio/x-flac", "gstreamer1.0-plugins-good"},
  };
  const QString what = detail.section(QLatin1Char('|'), 4);
  const QString caps = what.section(QLatin1Char('-'), 1).section(QLatin1Char(','), 0, 0).trimmed();
  for (const auto& entry : kPackages)
    if (caps == QLatin1String(entry.Caps)) return QString::fromLatin1(entry.Package);
  return {};
}

// Runs on the thread that posts the message. Errors, the end and a finished
// preroll go to the GUI thread. Every message is dropped, so that none pile
// up on the bus.
GstBusSyncReply OnBusMessage(GstBus*, GstMessage* message, gpointer data) {
  const TContextRef& context = *static_cast<TContextRef*>(data);
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
      context->Post([](TZnPipeline* owner) { emit owner->Ended(); }, context);
      break;
    case GST_MESSAGE_ERROR: {
      GError* error = nullptr;
      gst_message_parse_error(message, &error, nullptr);
      const QString text = QString::fromUtf8(error ? error->message : "unknown error");
      if (error) g_error_free(error);
      context->Post([text](TZnPipeline* owner) { emit owner->Failed(text); }, context);
      break;
    }
    case GST_MESSAGE_ELEMENT:
      if (gst_is_missing_plugin_message(message)) {
        gchar* description = gst_missing_plugin_message_get_description(message);
        gchar* detail = gst_missing_plugin_message_get_installer_detail(message);
        const QString text = QString::fromUtf8(description ? description : "a plugin");
        const QString package = PackageProviding(QString::fromUtf8(detail ? detail : ""));
        g_free(description);
        g_free(detail);
        // Delivered also when the pipeline has been released meanwhile (a
        // file that failed for want of it): the owner still wants to say so.
        if (context->Live)
          QMetaObject::invokeMethod(
            context->Owner, [owner = context->Owner, text, package] { emit owner->MissingPlugin(text, package); },
            Qt::QueuedConnection);
      }
      break;
    case GST_MESSAGE_ASYNC_DONE:
      if (GST_MESSAGE_SRC(message) == GST_OBJECT(context->Pipeline))
        context->Post([](TZnPipeline* owner) { emit owner->AsyncDone(); }, context);
      break;
    default:
      break;
  }
  gst_message_unref(message);
  return GST_BUS_DROP;
}

void FreeContext(gpointer data) { delete static_cast<TContextRef*>(data); }

// One frame of the app sink as a QImage (BGRx, the caps the sink asks for)
// over the buffer's own memory, which stays mapped until the image is gone;
// takes the sample. Only the buffer is kept: the app sink fills the same
// sample object again and needs it to be ours alone by then.
QImage FrameOf(GstSample* sample) {
  struct THeld {
    GstBuffer* Buffer;
    GstMapInfo Map;
  };
  GstCaps* caps = gst_sample_get_caps(sample);
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  GstVideoInfo info;
  const bool usable = caps && buffer && gst_video_info_from_caps(&info, caps);
  if (usable) gst_buffer_ref(buffer);
  gst_sample_unref(sample);
  if (!usable) return {};
  auto* held = new THeld{buffer, {}};
  if (!gst_buffer_map(buffer, &held->Map, GST_MAP_READ)) {
    gst_buffer_unref(buffer);
    delete held;
    return {};
  }
  return QImage(
      static_cast<const uchar*>(held->Map.data), GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info), GST_VIDEO_INFO_PLANE_STRIDE(&info, 0),
      QImage::Format_RGB32,
      [](void* data) {
        auto* frame = static_cast<THeld*>(data);
        gst_buffer_unmap(frame->Buffer, &frame->Map);
        gst_buffer_unref(frame->Buffer);
        delete frame;
      },
      held);
}

// Hands a sample of the app sink to the GUI thread as a frame; takes the sample.
void PostFrame(const TContextRef& context, GstSample* sample) {
  if (!sample) return;
  QImage frame = FrameOf(sample);
  if (frame.isNull()) return;
  TZnPipeline::TBusContext* shared = context.get();
  ++shared->Frames;
  {
    std::lock_guard<std::mutex> lock(shared->FrameMutex);
    if (!shared->PendingFrame.isNull()) ++shared->FramesSkipped;
    shared->PendingFrame = std::move(frame);
    if (shared->FramePosted) return;
    shared->FramePosted = true;
  }
  // Post keeps the context alive while this runs.
  context->Post(
      [shared](TZnPipeline* owner) {
        QImage next;
        {
          std::lock_guard<std::mutex> lock(shared->FrameMutex);
          next = std::move(shared->PendingFrame);
          shared->PendingFrame = QImage();
          shared->FramePosted = false;
        }
        if (!next.isNull()) emit owner->FrameReady(next);
      },
      context);
}

}  // namespace

TZnPipeline::TZnPipeline(QObject* parent) : QObject(parent) {}

TZnPipeline::~TZnPipeline() { Release(); }

bool TZnPipeline::Adopt(GstElement* pipeline) {
  Release();
  if (!pipeline) return false;
  pipeline_ = GST_ELEMENT(gst_object_ref_sink(pipeline));
  context_ = std::make_shared<TBusContext>();
  context_->Owner = this;
  context_->Pipeline = pipeline_;
  GstBus* bus = gst_element_get_bus(pipeline_);
  gst_bus_set_sync_handler(
      bus,
      [](GstBus* b, GstMessage* message, gpointer data) -> GstBusSyncReply {
        const TContextRef& context = *static_cast<TContextRef*>(data);
        // The overlay asks for its window from a streaming thread, before
        // the first frame: answered here, never through the GUI thread.
        if (context->Live && gst_is_video_overlay_prepare_window_handle_message(message)) {
          const quintptr handle = context->Owner->windowHandle_;
          if (handle) gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(GST_MESSAGE_SRC(message)), handle);
        }
        return OnBusMessage(b, message, data);
      },
      new TContextRef(context_), FreeContext);
  gst_object_unref(bus);
  return true;
}

quint64 TZnPipeline::FramesDelivered() const { return context_ ? context_->Frames.load() : 0; }

quint64 TZnPipeline::FramesSkipped() const { return context_ ? context_->FramesSkipped.load() : 0; }

void TZnPipeline::Release() {
  if (!pipeline_) return;
  // Nothing already posted is delivered any more.
  context_->Live = false;
  GstBus* bus = gst_element_get_bus(pipeline_);
  gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
  gst_object_unref(bus);
  gst_element_set_state(pipeline_, GST_STATE_NULL);
  if (volume_) gst_object_unref(volume_);
  volume_ = nullptr;
  gst_object_unref(pipeline_);
  pipeline_ = nullptr;
  context_.reset();
}

void TZnPipeline::SetVolumeElement(GstElement* volume) {
  if (volume_) gst_object_unref(volume_);
  volume_ = volume ? GST_ELEMENT(gst_object_ref(volume)) : nullptr;
}

bool TZnPipeline::SetVolume(double gain) {
  if (!volume_) return false;
  g_object_set(volume_, "volume", gain, nullptr);
  return true;
}

double TZnPipeline::Volume() const {
  gdouble gain = -1;
  if (volume_) g_object_get(volume_, "volume", &gain, nullptr);
  return gain;
}

bool TZnPipeline::SetState(int state) {
  return pipeline_ && gst_element_set_state(pipeline_, static_cast<GstState>(state)) != GST_STATE_CHANGE_FAILURE;
}

bool TZnPipeline::WaitForState(int ms) {
  if (!pipeline_) return false;
  const GstStateChangeReturn result =
      gst_element_get_state(pipeline_, nullptr, nullptr, static_cast<GstClockTime>(ms) * GST_MSECOND);
  return result == GST_STATE_CHANGE_SUCCESS || result == GST_STATE_CHANGE_NO_PREROLL;
}

double TZnPipeline::Position() const {
  gint64 position = 0;
  if (!pipeline_ || !gst_element_query_position(pipeline_, GST_FORMAT_TIME, &position)) return -1;
  return static_cast<double>(position) / GST_SECOND;
}

double TZnPipeline::Duration() const {
  gint64 duration = 0;
  if (!pipeline_ || !gst_element_query_duration(pipeline_, GST_FORMAT_TIME, &duration) || duration < 0) return -1;
  return static_cast<double>(duration) / GST_SECOND;
}

bool TZnPipeline::Seek(double seconds) {
  if (!pipeline_) return false;
  return gst_element_seek_simple(pipeline_, GST_FORMAT_TIME,
                                 static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT),
                                 static_cast<gint64>(seconds * GST_SECOND));
}

void TZnPipeline::WatchAppSink(GstElement* appsink) {
  if (!appsink || !context_) return;
  GstAppSinkCallbacks callbacks{};
  callbacks.new_sample = [](GstAppSink* sink, gpointer data) -> GstFlowReturn {
    PostFrame(*static_cast<TContextRef*>(data), gst_app_sink_pull_sample(sink));
    return GST_FLOW_OK;
  };
  // The preroll frame is shown too: a paused video shows its first picture.
  callbacks.new_preroll = [](GstAppSink* sink, gpointer data) -> GstFlowReturn {
    PostFrame(*static_cast<TContextRef*>(data), gst_app_sink_pull_preroll(sink));
    return GST_FLOW_OK;
  };
  gst_app_sink_set_callbacks(GST_APP_SINK(appsink), &callbacks, new TContextRef(context_), FreeContext);
}
