#pragma once
// The one owner of a GStreamer pipeline: it adopts the pipeline, watches its
// bus and hands the messages that matter to the GUI thread as signals,
// changes its state, reads its position, and releases it in the safe order
// (bus handler removed, state NULL, unref). A stale message of a pipeline
// already released is never delivered: each adopted pipeline has its own
// generation. Video frames of an app sink arrive as QImages on the GUI thread.
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <atomic>
#include <memory>

typedef struct _GstElement GstElement;

class TZnPipeline : public QObject {
  Q_OBJECT

 public:
  explicit TZnPipeline(QObject* parent = nullptr);
  ~TZnPipeline() override;

  // Takes the pipeline (a floating reference is sunk); the previous one is
  // released first. False, with nothing kept, for null.
  bool Adopt(GstElement* pipeline);
  // Stops and frees the pipeline; nothing of it arrives afterwards.
  void Release();
  bool IsEmpty() const { return pipeline_ == nullptr; }
  GstElement* Element() const { return pipeline_; }

  // Asks for a state (GST_STATE_PLAYING ...); false when the change failed at once.
  bool SetState(int state);
  // Waits at most ms for a pending change to finish; false when it failed or
  // is still pending.
  bool WaitForState(int ms);
  // Seconds; -1 when not known.
  double Position() const;
  double Duration() const;
  bool Seek(double seconds);

  // The element whose "volume" is the pipeline's volume (kept until release).
  void SetVolumeElement(GstElement* volume);
  // Linear gain; false without a volume element.
  bool SetVolume(double gain);
  // The gain set; -1 without a volume element.
  double Volume() const;

  // The window the video overlay of the pipeline's sink draws into (0: none).
  void SetWindowHandle(quintptr handle) { windowHandle_ = handle; }
  // Delivers the frames of an app sink of this pipeline as FrameReady. When
  // the GUI thread is still busy with one frame, the next one replaces the
  // frame waiting behind it (that one is skipped, never queued).
  void WatchAppSink(GstElement* appsink);
  // Frames of the app sink so far, and how many of them were skipped.
  quint64 FramesDelivered() const;
  quint64 FramesSkipped() const;

 signals:
  void Ended();
  void Failed(const QString& text);
  // A state change that was pending has finished (the pipeline prerolled).
  void AsyncDone();
  void FrameReady(const QImage& frame);
  // A stream needs a plugin GStreamer does not have: what is missing, in
  // words ("H.264 (Main Profile) decoder"), and the Debian package that
  // provides it where known (else empty).
  void MissingPlugin(const QString& description, const QString& package);

 public:
  // What the streaming threads of the pipeline share with its owner.
  struct TBusContext;

 private:
  GstElement* pipeline_ = nullptr;
  GstElement* volume_ = nullptr;
  std::shared_ptr<TBusContext> context_;
  std::atomic<quintptr> windowHandle_{0};
};
