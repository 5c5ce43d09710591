#include "media/ZnDVDPlayer.h"

#include <gst/gst.h>
#include <gst/video/navigation.h>

#include <QFile>
#include <QImage>
#include <QLocale>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "media/GstSupport.h"
#include "media/ZnUtil.h"
#include "media/ZnVideoOutput.h"
#include "platform/ErrorBox.h"

// The disc's streams as the DVD source announces them to its demuxer, and
// the user's choices, which the source's own announcements must not undo.
struct TZnDVDPlayer::TStreams {
  struct TStream {
    int Physical = 0;
    QString Language;  // ISO 639-1 code; empty when the disc names none
  };
  std::mutex Mutex;
  std::vector<TStream> Audio;
  std::vector<TStream> Subtitles;
  int AudioPlaying = -1;    // the logical stream the demuxer plays
  int AudioChosen = -1;     // the user's stream; -1: the disc's own choice
  bool SubtitleChosen = false;
  int SubtitleShown = -1;   // the user's stream; -1: off (forced subpictures only)
};

namespace {

// How long Open waits for a disc to preroll; a drive that spins up slower
// goes on prerolling after Open.
constexpr int kPrerollMs = 8000;

// Index -> rate; 0..4 backward, 5..9 forward. An index above 9 reads entry 5.
constexpr double kSpeeds[10] = {16, 8, 4, 2, 1, 1, 2, 4, 8, 16};

double SpeedOf(std::uint8_t index) { return kSpeeds[index > 9 ? 5 : index]; }

using TStreamsRef = std::shared_ptr<TZnDVDPlayer::TStreams>;

bool IsDvdEvent(const GstStructure* s, const char* name) {
  return s && gst_structure_has_name(s, "application/x-gst-dvd") &&
         g_strcmp0(gst_structure_get_string(s, "event"), name) == 0;
}

// The source's list of streams: "audio-<n>-stream" (physical id) and
// "audio-<n>-language", the same for "subpicture". A disc without subtitles
// still gets one subpicture entry named "MENU" (for menu buttons).
std::vector<TZnDVDPlayer::TStreams::TStream> ReadStreams(const GstStructure* s, const char* kind, int most) {
  std::vector<TZnDVDPlayer::TStreams::TStream> streams;
  for (int i = 0; i < most; ++i) {
    const QByteArray stream = QByteArray(kind) + '-' + QByteArray::number(i) + "-stream";
    const QByteArray language = QByteArray(kind) + '-' + QByteArray::number(i) + "-language";
    int physical = 0;
    if (!gst_structure_get_int(s, stream.constData(), &physical)) continue;
    const char* code = gst_structure_get_string(s, language.constData());
    streams.push_back({physical, code && g_strcmp0(code, "MENU") != 0 ? QString::fromLatin1(code) : QString()});
  }
  return streams;
}

// On the DVD source's pad (streaming thread): learns the streams and keeps
// the user's audio and subtitle choice in the source's stream selections.
GstPadProbeReturn OnSourceEvent(GstPad*, GstPadProbeInfo* info, gpointer data) {
  GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
  if (GST_EVENT_TYPE(event) != GST_EVENT_CUSTOM_DOWNSTREAM) return GST_PAD_PROBE_OK;
  const GstStructure* s = gst_event_get_structure(event);
  TZnDVDPlayer::TStreams& streams = **static_cast<TStreamsRef*>(data);
  try {
    std::lock_guard<std::mutex> lock(streams.Mutex);
    if (IsDvdEvent(s, "dvd-lang-codes")) {
      streams.Audio = ReadStreams(s, "audio", 8);
      auto subtitles = ReadStreams(s, "subpicture", 32);
      // The lone unnamed entry of a disc without subtitles is not a stream.
      if (subtitles.size() == 1 && subtitles[0].Language.isEmpty()) subtitles.clear();
      streams.Subtitles = std::move(subtitles);
    } else if (IsDvdEvent(s, "dvd-set-audio-track")) {
      int logical = 0;
      gst_structure_get_int(s, "logical-id", &logical);
      const int chosen = streams.AudioChosen;
      if (chosen >= 0 && chosen < int(streams.Audio.size()) && chosen != logical) {
        GstStructure* replaced = gst_structure_new("application/x-gst-dvd", "event", G_TYPE_STRING,
                                                   "dvd-set-audio-track", "logical-id", G_TYPE_INT, chosen,
                                                   "physical-id", G_TYPE_INT, streams.Audio[chosen].Physical, nullptr);
        gst_event_unref(event);
        GST_PAD_PROBE_INFO_DATA(info) = gst_event_new_custom(GST_EVENT_CUSTOM_DOWNSTREAM, replaced);
        logical = chosen;
      }
      streams.AudioPlaying = logical;
    } else if (IsDvdEvent(s, "dvd-set-subpicture-track") && streams.SubtitleChosen) {
      // Off keeps the disc's stream for forced subpictures (menus) only.
      const int shown = streams.SubtitleShown;
      int logical = 0, physical = 0;
      gst_structure_get_int(s, "logical-id", &logical);
      gst_structure_get_int(s, "physical-id", &physical);
      if (shown >= 0 && shown < int(streams.Subtitles.size())) {
        logical = shown;
        physical = streams.Subtitles[shown].Physical;
      }
      GstStructure* replaced = gst_structure_new("application/x-gst-dvd", "event", G_TYPE_STRING,
                                                 "dvd-set-subpicture-track", "logical-id", G_TYPE_INT, logical,
                                                 "physical-id", G_TYPE_INT, physical, "forced-only", G_TYPE_BOOLEAN,
                                                 shown < 0 ? TRUE : FALSE, nullptr);
      gst_event_unref(event);
      GST_PAD_PROBE_INFO_DATA(info) = gst_event_new_custom(GST_EVENT_CUSTOM_DOWNSTREAM, replaced);
    }
  } catch (...) {
    // Nothing may leave a streaming thread's callback; the event goes on as it is.
  }
  return GST_PAD_PROBE_OK;
}

void FreeStreams(gpointer data) { delete static_cast<TStreamsRef*>(data); }

// rsndvdbin's pads appear while it prerolls: the picture and the
// subpictures into the subpicture overlay, the sound into the audio chain.
void OnDvdPadAdded(GstElement*, GstPad* pad, gpointer data) {
  GstBin* pipeline = GST_BIN(data);
  gchar* name = gst_pad_get_name(pad);
  const char* target = nullptr;
  const char* targetPad = "sink";
  if (g_strcmp0(name, "video") == 0) {
    target = "znspu";
    targetPad = "video";
  } else if (g_strcmp0(name, "subpicture") == 0) {
    target = "znspu";
    targetPad = "subpicture";
  } else if (g_strcmp0(name, "audio") == 0) {
    target = "znaudioconvert";
  }
  g_free(name);
  if (!target) return;
  GstElement* element = gst_bin_get_by_name(pipeline, target);
  if (!element) return;
  GstPad* sink = gst_element_get_static_pad(element, targetPad);
  if (sink && !gst_pad_is_linked(sink)) gst_pad_link(pad, sink);
  if (sink) gst_object_unref(sink);
  gst_object_unref(element);
}

// The name a viewer knows a language by (its own name for itself).
QString LanguageName(const QString& code) {
  if (code.isEmpty()) return {};
  const QLocale locale(code);
  if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage) return code;
  return locale.nativeLanguageName();
}

}  // namespace

TZnDVDPlayer::TZnDVDPlayer(QObject* parent) : TZnMediaPlayer(parent) {}

TZnDVDPlayer::~TZnDVDPlayer() {
  Pipeline.Release();
  if (source_) gst_object_unref(source_);
}

const QString& TZnDVDPlayer::DvdErrorCaption() {
  static const QString caption = QStringLiteral("DVD 읽기 오류");
  return caption;
}

QString TZnDVDPlayer::DvdErrorText(std::uint32_t code) {
  static const struct {
    std::uint32_t Code;
    const char* Detail;
  } kDetails[] = {
      {kDvdRenderFail,
       "VFW_E_DVD_RENDERFAIL\r\nSome basic error occurred in building the graph.\r\rPossibilities include the DVD "
       "Navigator filter or the video\r\nor audio renderer not instantiating, a trivial connection or\r\npin "
       "enumeration failing, or none of the streams rendering."},
      {kDvdDecNotEnough,
       "VFW_E_DVD_DECNOTENOUGH\r\nAM_DVD_HWDEC_ONLYor AM_DVD_SWDEC_ONLY was specified\r\nand there weren't enough "
       "hardware or software decoders\r\nto decode all streams."},
      {kDvdInvalidArg, "E_INVALIDARG\r\nThe dwFlags parameter specifies \r\nconflicting options, or pStatus is a bad pointer."},
      {kDvdSFalse,
       "S_FALSE\r\nGraph has been built, but not perfectly.\r\nThe pStatus parameter provides details of the problems."},
  };
  const char* detail = "UNKNOWN Error";
  for (const auto& row : kDetails)
    if (row.Code == code) detail = row.Detail;
  return QStringLiteral(
             "DVD장치의 설정이 올바르지 않습니다.\r\n또는 DVD와 함께 배포되는 플레이어 프로그램이 설치되어 있지 "
             "않습니다\r\n자세한 에러코드는 다음과 같습니다\r\n") +
         QString(67, QLatin1Char('-')) + QStringLiteral("\r\n") + QString::fromLatin1(detail);
}

void TZnDVDPlayer::ShowDvdError(std::uint32_t code) {
  // Not modal: the waiting room goes on behind the box.
  ErrorBoxes::Failed(DvdErrorCaption(), DvdErrorText(code));
}

bool TZnDVDPlayer::Open(QWidget* videoOwner) {
  TZnMediaPlayer::Open(videoOwner);
  if (!BuildPipeline()) {
    // Nothing of a disc that cannot be read stays behind.
    Pipeline.Release();
    if (source_) gst_object_unref(source_);
    source_ = nullptr;
    streams_.reset();
    State = 0;
    qWarning("media: DVD \"%s\" cannot be played", qPrintable(Device));
    ShowDvdError(kDvdRenderFail);
    return false;
  }
  ErrorBoxes::Succeeded(DvdErrorCaption());
  State = 2;
  SpeedIndex = 5;
  rate_ = 1;
  subtitle_ = -1;
  ApplyVolume();
  MeasureVideoSize();
  NotifyStarted();
  return true;
}

bool TZnDVDPlayer::BuildPipeline() {
  if (!GstSupport::Ready()) return false;
  GstElement* pipeline = gst_pipeline_new("dvd");
  if (!pipeline) return false;
  Pipeline.Adopt(pipeline);
  GstElement* dvd = gst_element_factory_make("rsndvdbin", "zndvd");
  GstElement* spu = gst_element_factory_make("dvdspu", "znspu");
  GstElement* convert = gst_element_factory_make("audioconvert", "znaudioconvert");
  GstElement* resample = gst_element_factory_make("audioresample", nullptr);
  if (!dvd || !spu || !convert || !resample) {
    qWarning("media: DVD playback needs rsndvdbin and dvdspu (gstreamer1.0-plugins-bad)");
    for (GstElement* e : {dvd, spu, convert, resample})
      if (e) gst_object_unref(gst_object_ref_sink(e));
    return false;
  }
  gst_bin_add_many(GST_BIN(pipeline), dvd, spu, convert, resample, nullptr);
  g_object_set(dvd, "device", QFile::encodeName(Device).constData(), nullptr);

  // The picture goes where the file player's goes: the owner's video surface.
  GstElement* videoSink = MakeVideoSink();
  gst_bin_add(GST_BIN(pipeline), videoSink);
  const bool videoLinked = gst_element_link(spu, videoSink);
  gst_object_unref(videoSink);

  GstElement* audioSink = MakeAudioSink();
  if (!audioSink) audioSink = gst_element_factory_make("fakesink", nullptr);
  gst_bin_add(GST_BIN(pipeline), audioSink);
  if (!videoLinked || !gst_element_link_many(convert, resample, audioSink, nullptr)) return false;
  g_signal_connect(dvd, "pad-added", G_CALLBACK(OnDvdPadAdded), pipeline);

  // The source exists from READY on; its stream announcements are watched
  // before it reads anything.
  if (!Pipeline.SetState(GST_STATE_READY)) return false;
  source_ = gst_bin_get_by_name(GST_BIN(dvd), "dvdsrc");
  if (!source_) return false;
  streams_ = std::make_shared<TStreams>();
  if (GstPad* pad = gst_element_get_static_pad(source_, "src")) {
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, OnSourceEvent, new TStreamsRef(streams_),
                      FreeStreams);
    gst_object_unref(pad);
  }
  ApplyVolume();
  // A disc that cannot be opened fails here: the source opens it on the way to PAUSED.
  if (!Pipeline.SetState(GST_STATE_PAUSED)) return false;
  return gst_element_get_state(pipeline, nullptr, nullptr, kPrerollMs * GST_MSECOND) != GST_STATE_CHANGE_FAILURE;
}

void TZnDVDPlayer::Close() {
  if (State != 0) {
    Pipeline.Release();
    if (source_) gst_object_unref(source_);
    source_ = nullptr;
    streams_.reset();
    if (TZnVideoOutput* output = Output()) output->ShowImage(QImage());
    Status(QString());
    State = 0;
  }
  TZnMediaPlayer::Close();
}

void TZnDVDPlayer::Status(const QString& text) { emit StatusText(text); }

void TZnDVDPlayer::Command(int kind, int arg) {
  if (kind == dcPlay && State == 0 && VideoOwner()) Open(VideoOwner());
  if (State == 0 || !source_) return;
  Status(QString());
  switch (kind) {
    case dcPlay:
      SetCaptions(false);
      if (arg >= 0) PlayChapter(arg);
      ApplyRate(1);
      Pipeline.SetState(GST_STATE_PLAYING);
      SpeedIndex = 5;
      State = 1;
      break;
    case dcStop:
      // Stopped at the start of the disc's title, as a player's stop does.
      Pipeline.SetState(GST_STATE_PAUSED);
      SeekDvd("title", 1);
      ApplyRate(1);
      SpeedIndex = 5;
      State = 2;
      break;
    case dcPauseResume:
      if (State == 3) {
        Pipeline.SetState(GST_STATE_PLAYING);
        State = 1;
      } else if (State == 1) {
        Pipeline.SetState(GST_STATE_PAUSED);
        State = 3;
      }
      break;
    case dcMenuLeft:
      SendNavigation(gst_navigation_event_new_command(GST_NAVIGATION_COMMAND_LEFT));
      break;
    case dcMenuRight:
      SendNavigation(gst_navigation_event_new_command(GST_NAVIGATION_COMMAND_RIGHT));
      break;
    case dcMenuUp:
      SendNavigation(gst_navigation_event_new_command(GST_NAVIGATION_COMMAND_UP));
      break;
    case dcMenuDown:
      SendNavigation(gst_navigation_event_new_command(GST_NAVIGATION_COMMAND_DOWN));
      break;
    case dcMenuActivate:
      SendNavigation(gst_navigation_event_new_command(GST_NAVIGATION_COMMAND_ACTIVATE));
      break;
    case dcPrevChapter:
      // From the first chapter this starts it again.
      if (const int chapter = Chapter(); chapter > 0) SeekDvd("chapter", chapter - 1);
      break;
    case dcNextChapter:
      if (const int chapter = Chapter(); chapter > 0 && chapter < ChapterCount()) SeekDvd("chapter", chapter + 1);
      break;
    case dcFaster:
      ApplyRate(FasterForwardRate());
      break;
    case dcFasterBackward:
      // The DVD source reads forwards only: the ladder and its text, at normal speed.
      FasterBackwardRate();
      ApplyRate(1);
      break;
    case dcRootMenu:
      SendNavigation(gst_navigation_event_new_command(GST_NAVIGATION_COMMAND_DVD_ROOT_MENU));
      break;
    case dcTitleMenu:
      SendNavigation(gst_navigation_event_new_command(GST_NAVIGATION_COMMAND_DVD_TITLE_MENU));
      break;
    case dcSubtitle:
      CycleSubtitle();
      Status(SubtitleText());
      break;
    case dcAudio:
      CycleAudio();
      Status(AudioText());
      break;
    default:
      break;
  }
}

void TZnDVDPlayer::PlayChapter(int chapter) {
  if (chapter < 1) return;  // chapters count from 1
  gint64 title = 0;
  const GstFormat titleFormat = gst_format_get_by_nick("title");
  // Out of title 1 (a menu, another title) the title is entered first.
  if (!gst_element_query_position(source_, titleFormat, &title) || title != 1) SeekDvd("title", 1);
  if (chapter != Chapter()) SeekDvd("chapter", chapter);
}

bool TZnDVDPlayer::SeekDvd(const char* format, std::int64_t value) {
  if (!source_) return false;
  const GstFormat seekFormat = gst_format_get_by_nick(format);
  if (seekFormat == GST_FORMAT_UNDEFINED) return false;
  // To the source itself: through the sinks it would arrive once per sink.
  const bool done = gst_element_seek(source_, 1.0, seekFormat, GST_SEEK_FLAG_FLUSH, GST_SEEK_TYPE_SET, value,
                                     GST_SEEK_TYPE_NONE, -1);
  return done;
}

bool TZnDVDPlayer::SendNavigation(GstEvent* event) {
  GstPad* pad = source_ ? gst_element_get_static_pad(source_, "src") : nullptr;
  if (!pad) {
    gst_event_unref(event);
    return false;
  }
  const bool handled = gst_pad_send_event(pad, event);
  gst_object_unref(pad);
  return handled;
}

void TZnDVDPlayer::ApplyRate(double rate) {
  // The source has no playback rate. An instant rate change at the sinks
  // made the pipeline answer from a streaming thread with an event that waits
  // for the state lock, and closing the player while it travelled hung the
  // program; the ladder's rate is kept for its texts and the disc plays on
  // at normal speed.
  rate_ = rate;
}

double TZnDVDPlayer::FasterForwardRate() {
  SpeedIndex = SpeedIndex > 4 ? static_cast<std::uint8_t>((SpeedIndex + 1) % 10) : 5;
  const double rate = SpeedOf(SpeedIndex);
  Status(QString::number(std::lround(rate)) + QStringLiteral("배속"));
  return rate;
}

double TZnDVDPlayer::FasterBackwardRate() {
  // From index 0 this leaves the table (255), which reads as entry 5.
  SpeedIndex = SpeedIndex < 5 ? static_cast<std::uint8_t>(SpeedIndex - 1) : 4;
  const double rate = SpeedOf(SpeedIndex);
  Status(QString::number(std::lround(rate)) + QStringLiteral("배뒤로"));
  return rate;
}

void TZnDVDPlayer::SetCaptions(bool) {
  // No closed-caption decoder exists on this platform.
}

int TZnDVDPlayer::Chapter() const {
  gint64 chapter = 0;
  if (!source_ || !gst_element_query_position(source_, gst_format_get_by_nick("chapter"), &chapter)) return 0;
  return std::max<int>(0, static_cast<int>(chapter));
}

int TZnDVDPlayer::ChapterCount() const {
  gint64 chapters = 0;
  if (!source_ || !gst_element_query_duration(source_, gst_format_get_by_nick("chapter"), &chapters)) return 0;
  return std::max<int>(0, static_cast<int>(chapters));
}

int TZnDVDPlayer::AudioStream() const {
  if (!streams_) return -1;
  std::lock_guard<std::mutex> lock(streams_->Mutex);
  return streams_->AudioChosen >= 0 ? streams_->AudioChosen : streams_->AudioPlaying;
}

int TZnDVDPlayer::AudioCount() const {
  if (!streams_) return 0;
  std::lock_guard<std::mutex> lock(streams_->Mutex);
  return static_cast<int>(streams_->Audio.size());
}

int TZnDVDPlayer::SubtitleCount() const {
  if (!streams_) return 0;
  std::lock_guard<std::mutex> lock(streams_->Mutex);
  return static_cast<int>(streams_->Subtitles.size());
}

void TZnDVDPlayer::CycleAudio() {
  const int count = AudioCount();
  if (count <= 0 || !streams_) return;
  const int current = AudioStream();
  const int next = current >= 0 && current < count - 1 ? current + 1 : 0;
  {
    std::lock_guard<std::mutex> lock(streams_->Mutex);
    streams_->AudioChosen = next;
  }
  // The source switches on its keys "1".."8"; its announcement is corrected
  // to the stream's own id on the way (OnSourceEvent).
  if (next < 8)
    SendNavigation(gst_navigation_event_new_key_press(QByteArray::number(next + 1).constData(),
                                                      GST_NAVIGATION_MODIFIER_NONE));
}

QString TZnDVDPlayer::AudioText() const {
  if (!streams_) return {};
  const int current = AudioStream();
  std::lock_guard<std::mutex> lock(streams_->Mutex);
  const int count = static_cast<int>(streams_->Audio.size());
  const QString language = current >= 0 && current < count ? LanguageName(streams_->Audio[current].Language) : QString();
  return language + QStringLiteral("(%1/%2)").arg(std::max(current, 0) + 1).arg(count);
}

void TZnDVDPlayer::CycleSubtitle() {
  const int count = SubtitleCount();
  if (!streams_) return;
  if (subtitle_ < 0)
    subtitle_ = count > 0 ? 0 : -1;
  else if (subtitle_ < count - 1)
    ++subtitle_;
  else
    subtitle_ = -1;
  std::lock_guard<std::mutex> lock(streams_->Mutex);
  streams_->SubtitleChosen = true;
  streams_->SubtitleShown = subtitle_;
}

QString TZnDVDPlayer::SubtitleText() const {
  if (subtitle_ < 0 || !streams_) return QStringLiteral("없음");
  std::lock_guard<std::mutex> lock(streams_->Mutex);
  if (subtitle_ >= int(streams_->Subtitles.size())) return QStringLiteral("없음");
  return LanguageName(streams_->Subtitles[subtitle_].Language);
}

QSize TZnDVDPlayer::CodedVideoSize() const {
  GstElement* pipeline = Pipeline.Element();
  GstElement* spu = pipeline ? gst_bin_get_by_name(GST_BIN(pipeline), "znspu") : nullptr;
  if (!spu) return {};
  GstPad* pad = gst_element_get_static_pad(spu, "src");
  const QSize size = GstSupport::PadVideoSize(pad);
  if (pad) gst_object_unref(pad);
  gst_object_unref(spu);
  return size;
}

QSize TZnDVDPlayer::NativeVideoSize() const {
  const QSize coded = CodedVideoSize();
  if (!coded.isValid()) return {};
  GstElement* spu = gst_bin_get_by_name(GST_BIN(Pipeline.Element()), "znspu");
  int num = 1, den = 1;
  if (GstPad* pad = spu ? gst_element_get_static_pad(spu, "src") : nullptr) {
    if (GstCaps* caps = gst_pad_get_current_caps(pad)) {
      if (!gst_structure_get_fraction(gst_caps_get_structure(caps, 0), "pixel-aspect-ratio", &num, &den) || num <= 0 ||
          den <= 0)
        num = den = 1;
      gst_caps_unref(caps);
    }
    gst_object_unref(pad);
  }
  if (spu) gst_object_unref(spu);
  // DVD pixels are not square: 720 x 480 at 8:9 is a 640 x 480 picture.
  return QSize(static_cast<int>(std::lround(double(coded.width()) * num / den)), coded.height());
}

QPointF TZnDVDPlayer::StreamPoint(const QPoint& at) const {
  const QSize coded = CodedVideoSize();
  const QSize shown = NativeVideoSize();
  QRect picture = GetVideoPosition();
  if (!coded.isValid() || !shown.isValid() || picture.isEmpty()) return {-1, -1};
  // A letter-boxed picture lies centred in the video surface.
  if (KeepsAspectRatio(AspectMode)) {
    const QSize fitted = shown.scaled(picture.size(), Qt::KeepAspectRatio);
    picture = QRect(picture.x() + (picture.width() - fitted.width()) / 2,
                    picture.y() + (picture.height() - fitted.height()) / 2, fitted.width(), fitted.height());
  }
  if (!picture.contains(at)) return {-1, -1};
  return {double(at.x() - picture.x()) * coded.width() / picture.width(),
          double(at.y() - picture.y()) * coded.height() / picture.height()};
}

void TZnDVDPlayer::MouseMove(const QPoint& at) {
  if (State == 0) return;
  const QPointF p = StreamPoint(at);
  if (p.x() >= 0) SendNavigation(gst_navigation_event_new_mouse_move(p.x(), p.y(), GST_NAVIGATION_MODIFIER_NONE));
}

void TZnDVDPlayer::MouseClick(const QPoint& at) {
  if (State == 0) return;
  const QPointF p = StreamPoint(at);
  if (p.x() < 0) return;
  // The source acts on the release; the press comes first as from a real mouse.
  SendNavigation(gst_navigation_event_new_mouse_button_press(1, p.x(), p.y(), GST_NAVIGATION_MODIFIER_NONE));
  SendNavigation(gst_navigation_event_new_mouse_button_release(1, p.x(), p.y(), GST_NAVIGATION_MODIFIER_NONE));
}
