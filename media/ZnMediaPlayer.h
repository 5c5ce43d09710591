#pragma once
// What every player of the media area shares: one pipeline (through its
// owner), the video owner it shows in, the volume (kept and applied again on
// every open, so that a call's lowering holds across items), the aspect mode
// and the placement of the video, the native size of the video, and the
// events of the pipeline delivered on the GUI thread.
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>

#include "media/ZnPipeline.h"

class QWidget;
class TZnConfig;
class TZnVideoOutput;

// Events of the pipeline, as the bars see them.
enum TZnGraphEvent : int {
  geComplete = 1,    // the end of the stream
  geErrorAbort = 3,  // playback failed
};

typedef struct _GstElement GstElement;

class TZnMediaPlayer : public QObject {
  Q_OBJECT

 public:
  explicit TZnMediaPlayer(QObject* parent = nullptr);
  ~TZnMediaPlayer() override;

  // Base: closes, keeps the owner, false. A player opens after the base.
  virtual bool Open(QWidget* videoOwner);
  // Base: nothing. A player tears down when State is not 0, then calls the base.
  virtual void Close() {}
  // Base: reports the event (GraphEvent).
  virtual void HandleGraphEvent(int code);

  void SetConfig(TZnConfig* config) { Config = config; }
  // Attenuation in 1/100 dB (0 full, -10000 silent); kept and applied.
  void SetVolume(int attenuation);
  // A level of the bars' range 0..30 through the volume curve.
  void SetVolumeLevel(int level);
  // Stores the mode (0..5) and places the video again.
  void SetAspectMode(int mode);
  // Places the video inside rect of the owner per AspectMode, or at its own
  // size in the middle with the settings' FixScreenSize.
  void SetVideoPosition(const QRect& rect);
  // Where the video is, in the owner; empty without a video surface.
  QRect GetVideoPosition() const;
  // VideoWidth and VideoHeight from the settings, then from the stream;
  // places the video again. Fires VideoSize.
  void MeasureVideoSize();
  // Playback is ready: places the video, clears the status text, fires
  // Started and applies the settings' screen ratio.
  void NotifyStarted();

  QWidget* VideoOwner() const { return owner_; }
  // The surface of the owner the video shows on (shared by the players of
  // one owner); null before the first Open.
  TZnVideoOutput* Output() const;

  int Volume = 0;
  int VideoWidth = 0;
  int VideoHeight = 0;
  TZnConfig* Config = nullptr;  // not owned
  // 0 closed; the players use 1 running, 2 opened and stopped, 3 paused.
  std::uint8_t State = 0;
  int AspectMode = 1;

 signals:
  void Started();
  void StatusText(const QString& text);
  void GraphEvent(int code);
  void VideoSize();

 protected:
  // The size of the video of the open stream; invalid when not known.
  virtual QSize NativeVideoSize() const { return {}; }
  // Applies Volume to what plays.
  virtual void ApplyVolume();
  bool eventFilter(QObject* watched, QEvent* event) override;

  // The video sink for Pipeline: the owner's video surface in the aspect
  // mode, or a fake sink without one (never a window of GStreamer's own).
  // A reference of the caller's.
  GstElement* MakeVideoSink();
  // The audio sink with its volume, made the pipeline's volume element; null
  // when none can be made. Floating, as GstSupport gives it.
  GstElement* MakeAudioSink();

  TZnPipeline Pipeline;

 private:
  QPointer<QWidget> owner_;
};
