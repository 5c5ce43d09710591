#include "media/ZnVideoOutput.h"

#include <gst/gst.h>

#include <QGuiApplication>
#include <QPainter>

#include "media/ZnPipeline.h"

namespace {

// XVideo, where the X server has it: the card scales the video to the
// window. Plain X images are not scaled by their sink, so without XVideo the
// frames are painted here instead.
GstElement* MakeOverlaySink() {
  // Whether the X server has XVideo is asked once, with the first sink.
  static int works = -1;
  if (works == 0) return nullptr;
  GstElement* sink = gst_element_factory_make("xvimagesink", nullptr);
  if (!sink) return nullptr;
  gst_object_ref_sink(sink);
  if (works < 0) {
    works = gst_element_set_state(sink, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE ? 1 : 0;
    gst_element_set_state(sink, GST_STATE_NULL);
  }
  if (works == 1) return sink;
  gst_object_unref(sink);
  return nullptr;
}

}  // namespace

TZnVideoOutput::TZnVideoOutput(QWidget* owner) : QWidget(owner) {
  setObjectName(QStringLiteral("ZnVideoOutput"));
  overlay_ = QGuiApplication::platformName() == QLatin1String("xcb");
  if (overlay_) {
    // The sink paints the native window; Qt must not paint over it.
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_DontCreateNativeAncestors);
  }
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Clicks and keys belong to the owner (the controller).
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

GstElement* TZnVideoOutput::MakeSink(TZnPipeline& pipeline, bool keepAspect) {
  keepAspect_ = keepAspect;
  GstElement* sink = overlay_ ? MakeOverlaySink() : nullptr;
  if (sink) {
    g_object_set(sink, "force-aspect-ratio", keepAspect ? TRUE : FALSE, nullptr);
    pipeline.SetWindowHandle(static_cast<quintptr>(winId()));
    image_ = QImage();
    videoOn_ = true;
    return sink;
  }
  sink = gst_element_factory_make("appsink", nullptr);
  if (!sink) return nullptr;
  GstCaps* caps = gst_caps_from_string("video/x-raw,format=BGRx");
  // Frames are shown as they come, at the pace of the clock.
  g_object_set(sink, "caps", caps, "sync", TRUE, "max-buffers", 2, "drop", TRUE, nullptr);
  gst_caps_unref(caps);
  gst_object_ref_sink(sink);
  connect(&pipeline, &TZnPipeline::FrameReady, this, &TZnVideoOutput::ShowImage, Qt::UniqueConnection);
  videoOn_ = false;
  return sink;
}

void TZnVideoOutput::ShowImage(const QImage& image) {
  image_ = image;
  // A picture replaces what an overlay sink drew.
  videoOn_ = false;
  update();
}

void TZnVideoOutput::SetKeepAspect(bool keep) {
  keepAspect_ = keep;
  update();
}

void TZnVideoOutput::paintEvent(QPaintEvent*) {
  if (videoOn_) return;
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (image_.isNull()) return;
  QRect target = rect();
  if (keepAspect_) {
    QSize size = image_.size();
    size.scale(target.size(), Qt::KeepAspectRatio);
    target = QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, image_);
}
