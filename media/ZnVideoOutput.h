#pragma once
// The surface the media area's video and pictures appear on: a child of the
// video owner, placed by the player per aspect mode. On an X display with
// XVideo the video sink draws into its native window through the video
// overlay; elsewhere (no XVideo, offscreen, tests) frames come from an app
// sink, scaled to this window by GStreamer, and are painted here. Pictures
// are always painted here, scaled.
#include <QImage>
#include <QWidget>

typedef struct _GstElement GstElement;
class TZnPipeline;

class TZnVideoOutput : public QWidget {
  Q_OBJECT

 public:
  explicit TZnVideoOutput(QWidget* owner);
  ~TZnVideoOutput() override;

  // A video sink for a pipeline of pipeline, which gets the window or the
  // frames; null when no sink can be made. keepAspect: the sink keeps the
  // video's ratio inside this window (letter box).
  GstElement* MakeSink(TZnPipeline& pipeline, bool keepAspect);
  // Shows a still picture (or a frame); a null image clears to black.
  void ShowImage(const QImage& image);
  void SetKeepAspect(bool keep);
  // What is painted now (tests, screenshots): the last picture or frame.
  const QImage& CurrentImage() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The app sink's frames are scaled to the window's size (letter boxed when
  // the ratio is kept); force: even when the size is unchanged.
  void ApplyScale(bool force = false);
  void ReleaseScaler();
  GstElement* scaler_ = nullptr;
  GstElement* filter_ = nullptr;
  QSize scaledTo_;
  bool overlay_ = false;
  bool keepAspect_ = false;
  bool videoOn_ = false;  // a sink draws into the window: nothing painted over it
  QImage image_;
};
