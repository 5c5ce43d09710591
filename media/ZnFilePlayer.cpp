#include "media/ZnFilePlayer.h"

#include <gst/gst.h>

#include <QFileInfo>
#include <QImageReader>
#include <QMovie>
#include <QUrl>
#include <QWidget>

#include "media/GstSupport.h"
#include "media/ZnUtil.h"
#include "media/ZnVideoOutput.h"

namespace {

// How long Open waits for a file to preroll before it goes on; the rest of
// a slow start arrives as events.
constexpr int kPrerollMs = 3000;

// playbin's flags: video and audio; the volume is an element of our audio sink.
constexpr int kPlayFlags = 0x1 | 0x2;

}  // namespace

TZnFilePlayer::TZnFilePlayer(QObject* parent) : TZnMediaPlayer(parent) {
  // Said once per file and missing piece: a clip without its decoder would
  // otherwise play sound over a black area, or fail, with nothing said why.
  connect(&Pipeline, &TZnPipeline::MissingPlugin, this, [this](const QString& what, const QString& package) {
    const QString key = attempted_ + QLatin1Char('|') + what;
    if (missingReported_.contains(key)) return;
    missingReported_.insert(key);
    qWarning("media: %s: GStreamer has no %s%s", qPrintable(QFileInfo(attempted_).fileName()), qPrintable(what),
             package.isEmpty() ? "" : qPrintable(QStringLiteral(" (Debian package %1)").arg(package)));
  });
}

TZnFilePlayer::~TZnFilePlayer() { Pipeline.Release(); }

bool TZnFilePlayer::IsPictureFile(const QString& name) {
  const QString suffix = QFileInfo(name).suffix().toLower();
  return suffix == QLatin1String("bmp") || suffix == QLatin1String("gif") || suffix == QLatin1String("jpg") ||
         suffix == QLatin1String("jpeg") || suffix == QLatin1String("png");
}

bool TZnFilePlayer::Open(QWidget* videoOwner) {
  TZnMediaPlayer::Open(videoOwner);
  if (FileName.isEmpty() || !QFileInfo(FileName).isFile()) return false;
  if (!RenderMediaFile(FileName)) return false;
  LastFileName = FileName;
  ApplyVolume();
  MeasureVideoSize();
  emit FileOpened(FileName, Duration());
  State = 2;
  NotifyStarted();
  return true;
}

bool TZnFilePlayer::RenderMediaFile(const QString& name) {
  attempted_ = name;
  picture_ = IsPictureFile(name);
  if (picture_) {
    QImageReader reader(name);
    reader.setAutoTransform(true);
    still_ = reader.read();
    if (still_.isNull()) {
      Fail(name, reader.errorString());
      return false;
    }
    if (TZnVideoOutput* output = Output()) output->ShowImage(still_);
    // An animated GIF moves while it is on (its first frame shows at once).
    if (reader.supportsAnimation() && reader.imageCount() != 1) {
      animation_ = std::make_unique<QMovie>(name);
      connect(animation_.get(), &QMovie::frameChanged, this, [this] {
        if (!animation_) return;
        still_ = animation_->currentImage();
        if (TZnVideoOutput* output = Output()) output->ShowImage(still_);
      });
    }
    return true;
  }

  if (!GstSupport::Ready()) {
    Fail(name, QStringLiteral("GStreamer unavailable"));
    return false;
  }
  GstElement* playbin = gst_element_factory_make("playbin", nullptr);
  if (!playbin) {
    Fail(name, QStringLiteral("no playbin"));
    return false;
  }
  Pipeline.Adopt(playbin);
  g_object_set(playbin, "uri", QUrl::fromLocalFile(QFileInfo(name).absoluteFilePath()).toEncoded().constData(),
               "flags", kPlayFlags, nullptr);
  // Never a sink of GStreamer's choosing: without a window the video goes nowhere.
  GstElement* sink = MakeVideoSink();
  g_object_set(playbin, "video-sink", sink, nullptr);
  gst_object_unref(sink);
  if (GstElement* audio = MakeAudioSink()) g_object_set(playbin, "audio-sink", audio, nullptr);
  ApplyVolume();
  // Stopped at the start, as the bars expect after Open.
  if (!Pipeline.SetState(GST_STATE_PAUSED)) {
    Fail(name, QStringLiteral("the pipeline does not start"));
    return false;
  }
  const GstStateChangeReturn result = gst_element_get_state(playbin, nullptr, nullptr, kPrerollMs * GST_MSECOND);
  if (result == GST_STATE_CHANGE_FAILURE) {
    Fail(name, QStringLiteral("not a playable file"));
    return false;
  }
  return true;
}

void TZnFilePlayer::Fail(const QString& name, const QString& reason) {
  // Logged and shown in the status line; no box waits on an unattended screen.
  const QString text = QStringLiteral("파일을 플레이 하는데 실패하였습니다 선택한 파일 : ") + name;
  qWarning("media: %s (%s)", qPrintable(text), qPrintable(reason));
  State = 1;  // so that Close tears down what was built
  Close();
  emit StatusText(text);
}

void TZnFilePlayer::Close() {
  if (State != 0) {
    // A screen that could not keep up with the video is worth a line, when
    // a viewer could have seen it: more than one frame in a hundred.
    const quint64 skipped = Pipeline.FramesSkipped();
    if (skipped > 1 && skipped * 100 > Pipeline.FramesDelivered())
      qWarning("media: %s: %llu of %llu frames not drawn in time", qPrintable(QFileInfo(LastFileName).fileName()),
               static_cast<unsigned long long>(skipped), static_cast<unsigned long long>(Pipeline.FramesDelivered()));
    Pipeline.Release();
    picture_ = false;
    animation_.reset();
    still_ = QImage();
    if (TZnVideoOutput* output = Output(); output && !keepPicture_) output->ShowImage(QImage());
    FileName.clear();
    emit FileOpened(QString(), 0);
    State = 0;
  }
  TZnMediaPlayer::Close();
}

void TZnFilePlayer::HandleGraphEvent(int code) {
  // The last frame stays on screen.
  if (code == geComplete || code == geErrorAbort) {
    Pipeline.SetState(GST_STATE_PAUSED);
    State = 2;
  }
  TZnMediaPlayer::HandleGraphEvent(code);
}

void TZnFilePlayer::Command(int kind) {
  if (Busy) return;
  Busy = true;
  struct TClear {
    bool& Flag;
    ~TClear() { Flag = false; }
  } clear{Busy};

  switch (kind) {
    case fcPlay: {
      const QString name = FileName;
      Close();
      FileName = name;
      Open(VideoOwner());
      if (State == 0) return;
      if (!picture_) Pipeline.SetState(GST_STATE_PLAYING);
      if (animation_) animation_->start();
      State = 1;
      break;
    }
    case fcStop:
    case fcStopKeepingPicture:
      if (State == 0) return;
      State = 2;
      keepPicture_ = kind == fcStopKeepingPicture;
      Close();
      keepPicture_ = false;
      break;
    case fcPauseResume:
      if (State == 3) {
        if (!picture_) Pipeline.SetState(GST_STATE_PLAYING);
        if (animation_) animation_->setPaused(false);
        State = 1;
      } else if (State == 1) {
        if (!picture_) Pipeline.SetState(GST_STATE_PAUSED);
        if (animation_) animation_->setPaused(true);
        State = 3;
      }
      break;
    default:
      break;
  }
}

void TZnFilePlayer::ClearPicture() {
  if (State != 1 && State != 3)
    if (TZnVideoOutput* output = Output()) output->ShowImage(QImage());
}

void TZnFilePlayer::SetPosition(double hundredths) {
  if (!picture_) Pipeline.Seek(hundredths / 100);
}

double TZnFilePlayer::Duration() const {
  const double seconds = picture_ ? -1 : Pipeline.Duration();
  return seconds < 0 ? 0 : seconds * 100;
}

double TZnFilePlayer::Position() const {
  const double seconds = picture_ ? -1 : Pipeline.Position();
  return seconds < 0 ? 0 : seconds * 100;
}

QSize TZnFilePlayer::NativeVideoSize() const {
  if (picture_) return still_.size();
  GstElement* playbin = Pipeline.Element();
  if (!playbin) return {};
  GstPad* pad = nullptr;
  g_signal_emit_by_name(playbin, "get-video-pad", 0, &pad);
  const QSize size = GstSupport::PadVideoSize(pad);
  if (pad) gst_object_unref(pad);
  return size;
}
