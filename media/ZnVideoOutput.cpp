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
  // Frames are scaled to this window's size by GStreamer on its streaming
  // thread (before the colour conversion, while they are still small) and
  // painted here as they are. A letter box is scaled and converted in one
  // pass where GStreamer has the element for it: its bars are then drawn in
  // the painted format, black, where scaling in the source's format gives a
  // full-range source (MJPEG) grey bars of studio black. The one pass costs
  // about a third more, so it is kept to the letter box.
  GstElement* appsink = gst_element_factory_make("appsink", nullptr);
  GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
  GstElement* scaler = keepAspect ? gst_element_factory_make("videoconvertscale", nullptr) : nullptr;
  const bool onePass = scaler != nullptr;
  GstElement* convert = nullptr;
  if (!onePass) {
    scaler = gst_element_factory_make("videoscale", nullptr);
    convert = gst_element_factory_make("videoconvert", nullptr);
  }
  if (!appsink || !scaler || !filter || (!onePass && !convert)) {
    for (GstElement* e : {appsink, scaler, filter, convert})
      if (e) gst_object_unref(gst_object_ref_sink(e));
    return nullptr;
  }
  GstElement* bin = gst_bin_new(nullptr);
  gst_bin_add_many(GST_BIN(bin), scaler, filter, appsink, nullptr);
  if (!onePass) {
    gst_bin_add(GST_BIN(bin), convert);
    gst_element_link_many(scaler, filter, convert, appsink, nullptr);
  } else {
    gst_element_link_many(scaler, filter, appsink, nullptr);
  }
  GstPad* target = gst_element_get_static_pad(scaler, "sink");
  gst_element_add_pad(bin, gst_ghost_pad_new("sink", target));
  gst_object_unref(target);
  GstCaps* format = gst_caps_from_string("video/x-raw,format=BGRx");
  g_object_set(appsink, "caps", format, nullptr);
  gst_caps_unref(format);
  // Shown as they come, at the pace of the clock.
  g_object_set(appsink, "sync", TRUE, "max-buffers", 2, "drop", TRUE, nullptr);
  ReleaseScaler();
  scaler_ = GST_ELEMENT(gst_object_ref(scaler));
  filter_ = GST_ELEMENT(gst_object_ref(filter));
  scaledTo_ = QSize();
  ApplyScale();
  pipeline.WatchAppSink(appsink);
  connect(&pipeline, &TZnPipeline::FrameReady, this, &TZnVideoOutput::ShowImage, Qt::UniqueConnection);
  videoOn_ = false;
  return GST_ELEMENT(gst_object_ref_sink(bin));
}

TZnVideoOutput::~TZnVideoOutput() { ReleaseScaler(); }

void TZnVideoOutput::ReleaseScaler() {
  if (scaler_) gst_object_unref(scaler_);
  if (filter_) gst_object_unref(filter_);
  scaler_ = filter_ = nullptr;
}

void TZnVideoOutput::ApplyScale(bool force) {
  if (!filter_) return;
  const QSize size = (QSizeF(this->size()) * devicePixelRatioF()).toSize().expandedTo(QSize(2, 2));
  if (size == scaledTo_ && !force) return;
  scaledTo_ = size;
  // Square pixels keep the ratio (the scaler adds black borders); any
  // pixel shape fills the window, and the pixels are painted as they are.
  GstCaps* caps = gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, size.width(), "height", G_TYPE_INT,
                                      size.height(), nullptr);
  if (keepAspect_)
    gst_caps_set_simple(caps, "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
  else
    gst_caps_set_simple(caps, "pixel-aspect-ratio", GST_TYPE_FRACTION_RANGE, 1, 1000, 1000, 1, nullptr);
  g_object_set(filter_, "caps", caps, nullptr);
  gst_caps_unref(caps);
}

void TZnVideoOutput::resizeEvent(QResizeEvent*) { ApplyScale(); }

void TZnVideoOutput::ShowImage(const QImage& image) {
  image_ = image;
  // A picture replaces what an overlay sink drew.
  videoOn_ = false;
  update();
}

void TZnVideoOutput::SetKeepAspect(bool keep) {
  if (keep != keepAspect_) {
    keepAspect_ = keep;
    ApplyScale(true);
  }
  update();
}

void TZnVideoOutput::paintEvent(QPaintEvent*) {
  if (videoOn_) return;
  QPainter painter(this);
  QRect target = rect();
  if (!image_.isNull() && keepAspect_) {
    QSize size = image_.size();
    size.scale(target.size(), Qt::KeepAspectRatio);
    target = QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
  }
  // Black only where the frame leaves room: a frame scaled to the area
  // (borders included) covers it, and is written once.
  if (image_.isNull() || target != rect()) painter.fillRect(rect(), Qt::black);
  if (image_.isNull()) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, image_);
}
