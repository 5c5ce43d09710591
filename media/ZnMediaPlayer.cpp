/*
 * Implements the part every player shares. The constructor turns the pipeline's end and failure
 * into graph events and re-measures the video when a preroll finishes with a new size. Open binds
 * the player to a video owner, moves the resize filter to it and gives it one TZnVideoOutput child
 * that Output() later finds. Volume is kept as attenuation and turned into gain on each apply.
 * Placement combines the owner's rect, AspectMode and the measured VideoWidth and VideoHeight, and
 * it is redone on every resize of the owner.
 */
#include "media/ZnMediaPlayer.h"

#include <gst/gst.h>

#include <QEvent>
#include <algorithm>
#include <QWidget>

#include "devices/ZnConfig.h"
#include "media/GstSupport.h"
#include "media/ZnUtil.h"
#include "media/ZnVideoOutput.h"

TZnMediaPlayer::TZnMediaPlayer(QObject* parent) : QObject(parent) {
  // Goes through the virtual HandleGraphEvent, so a player's override sees the end before the
  // signal is emitted.
  connect(&Pipeline, &TZnPipeline::Ended, this, [this] { HandleGraphEvent(geComplete); });
  connect(&Pipeline, &TZnPipeline::Failed, this, [this](const QString& text) {
    qWarning("media: playback failed: %s", qPrintable(text));
    emit StatusText(text);
    // StatusText is emitted before geErrorAbort is handled, so the reason is already out when the
    // event arrives.
    HandleGraphEvent(geErrorAbort);
  });
  // The size is known for certain once the stream has prerolled.
  connect(&Pipeline, &TZnPipeline::AsyncDone, this, [this] {
    const QSize size = NativeVideoSize();
    // Re-measures only for a valid size that differs from the stored one, so a repeated preroll at
    // the same size fires no extra VideoSize.
    if (size.isValid() && size != QSize(VideoWidth, VideoHeight)) MeasureVideoSize();
  });
}

TZnMediaPlayer::~TZnMediaPlayer() { Pipeline.Release(); }

GstElement* TZnMediaPlayer::MakeVideoSink() {
  TZnVideoOutput* output = Output();
  GstElement* sink = output ? output->MakeSink(Pipeline, KeepsAspectRatio(AspectMode)) : nullptr;
  // With no owner surface, or when the surface makes no sink, a fakesink stands in;
  // gst_object_ref_sink turns its floating reference into a plain one.
  return sink ? sink : GST_ELEMENT(gst_object_ref_sink(gst_element_factory_make("fakesink", nullptr)));
}

GstElement* TZnMediaPlayer::MakeAudioSink() {
  GstElement* audio = GstSupport::MakeAudioSinkWithVolume("media");
  if (!audio) return nullptr;
  if (GstElement* volume = gst_bin_get_by_name(GST_BIN(audio), GstSupport::kVolumeName)) {
    Pipeline.SetVolumeElement(volume);
    // SetVolumeElement takes its own reference, so the one returned by gst_bin_get_by_name is
    // dropped here.
    gst_object_unref(volume);
  }
  return audio;
}

bool TZnMediaPlayer::Open(QWidget* videoOwner) {
  // Close is virtual, so a player tears down its previous item before the owner changes.
  Close();
  if (owner_ != videoOwner) {
    if (owner_) owner_->removeEventFilter(this);
    owner_ = videoOwner;
    // The video follows the owner's size.
    if (owner_) owner_->installEventFilter(this);
  }
  // Made only when the owner has no such direct child yet, so players opening on the same owner
  // share one surface.
  if (owner_ && !Output()) new TZnVideoOutput(owner_);
  // The settings' ratio from the first frame on (a prerolled frame arrives
  // before the player reports it started).
  if (Config) {
    AspectMode = Config->ScreenRatio;
    if (TZnVideoOutput* output = Output()) output->SetKeepAspect(KeepsAspectRatio(AspectMode));
  }
  return false;
}

void TZnMediaPlayer::HandleGraphEvent(int code) { emit GraphEvent(code); }

TZnVideoOutput* TZnMediaPlayer::Output() const {
  return owner_ ? owner_->findChild<TZnVideoOutput*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void TZnMediaPlayer::SetVolume(int attenuation) {
  Volume = attenuation;
  ApplyVolume();
}

// Levels outside 0..30 are clamped first: 45 becomes 30 and -3 becomes 0.
void TZnMediaPlayer::SetVolumeLevel(int level) { SetVolume(VolumeToAttenuation(0, 30, std::clamp(level, 0, 30))); }

// With no volume element yet this changes nothing, but Volume stays stored for the next apply.
void TZnMediaPlayer::ApplyVolume() { Pipeline.SetVolume(AttenuationToGain(Volume)); }

void TZnMediaPlayer::SetAspectMode(int mode) {
  AspectMode = mode;
  if (TZnVideoOutput* output = Output()) output->SetKeepAspect(KeepsAspectRatio(mode));
  if (owner_) SetVideoPosition(owner_->rect());
}

void TZnMediaPlayer::SetVideoPosition(const QRect& rect) {
  TZnVideoOutput* output = Output();
  if (!output) return;
  const QSize video(VideoWidth, VideoHeight);
  // "Input resolution": the video at its own size in the middle of the area
  // (the owner keeps its place in the window's layout).
  const QRect placed = Config && Config->FixScreenSize && !video.isEmpty()
                           ? QRect(QPoint((rect.width() - video.width()) / 2, (rect.height() - video.height()) / 2), video)
                           : VideoPlacement(rect.size(), AspectMode, video);
  // The placement is relative to rect, so it is shifted by rect's corner into owner coordinates.
  output->setGeometry(placed.translated(rect.topLeft()));
  output->show();
}

QRect TZnMediaPlayer::GetVideoPosition() const {
  const TZnVideoOutput* output = Output();
  return output ? output->geometry() : QRect();
}

void TZnMediaPlayer::MeasureVideoSize() {
  // Starts from the settings' input size, or 640×480 without settings, and takes the stream's size
  // only when both sides are positive.
  VideoWidth = Config ? Config->InputWidth : 640;
  VideoHeight = Config ? Config->InputHeight : 480;
  const QSize size = NativeVideoSize();
  if (size.width() > 0 && size.height() > 0) {
    VideoWidth = size.width();
    VideoHeight = size.height();
  }
  if (owner_) SetVideoPosition(owner_->rect());
  emit VideoSize();
}

void TZnMediaPlayer::NotifyStarted() {
  if (owner_) SetVideoPosition(owner_->rect());
  emit StatusText(QString());
  emit Started();
  // SetAspectMode places the video again, this time in the settings' mode.
  SetAspectMode(Config ? Config->ScreenRatio : AspectMode);
}

bool TZnMediaPlayer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == owner_ && event->type() == QEvent::Resize) SetVideoPosition(owner_->rect());
  // Returns false so the owner still handles its own resize.
  return false;
}
