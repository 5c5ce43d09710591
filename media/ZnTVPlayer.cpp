#include "media/ZnTVPlayer.h"

#include <gst/gst.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QEvent>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <cmath>

#include "devices/ZnConfig.h"
#include "media/GstSupport.h"
#include "media/ZnChannelPlan.h"
#include "media/ZnUtil.h"
#include "media/ZnVideoOutput.h"
#include "platform/ErrorBox.h"

namespace {

// The test card's picture: a pattern of the test source and its colour.
struct TTestPicture {
  int Pattern;
  guint Colour;
};

void SetTestPicture(GstElement* source, const TTestPicture& picture) {
  g_object_set(source, "pattern", picture.Pattern, "foreground-color", picture.Colour, nullptr);
}

// How long a capture may take to deliver its first frame before its start
// counts as failed.
constexpr int kStartMs = 5000;

// The receiver's channel range.
constexpr int kReceiverMin = 4;
constexpr int kReceiverMax = 51;

// The error box of the TV player's open and format messages.
const QString& ErrorOperation() {
  static const QString operation = QStringLiteral("TV 장치");
  return operation;
}

const QString& ActivateFailedText() {
  static const QString text = QStringLiteral("선택된 비디오 장치를 활성화 하는데 실패하였습니다");
  return text;
}

const QString& RenderFailedText() {
  static const QString text = QStringLiteral("선택된 장치를 렌더링 하는데 실패하였습니다");
  return text;
}

// The caps of a capture format; empty for a name GStreamer has no format for.
QString CapsOf(const QString& subTypeName, int width, int height) {
  const QString size = QStringLiteral(",width=%1,height=%2").arg(width).arg(height);
  if (subTypeName == QLatin1String("MJPG")) return QStringLiteral("image/jpeg") + size;
  const QString format = RawVideoFormat(subTypeName);
  if (format.isEmpty()) return {};
  return QStringLiteral("video/x-raw,format=") + format + size;
}

GstElement* Make(const char* factory, const char* name = nullptr) {
  GstElement* element = gst_element_factory_make(factory, name);
  if (!element) qWarning("media: TV capture needs the GStreamer element %s", factory);
  return element;
}

}  // namespace

TZnTVPlayer::TZnTVPlayer(QObject* parent) : TZnMediaPlayer(parent) {
  PinCategory = pcPreview;
  State = 0;
}

TZnTVPlayer::~TZnTVPlayer() {
  StopCapture();
  device_.reset();
}

bool TZnTVPlayer::UsesReceiver() const { return receiver_ && Config && Config->UseHDTV; }

bool TZnTVPlayer::Open(QWidget* videoOwner) {
  TZnMediaPlayer::Open(videoOwner);
  if (UsesReceiver()) {
    // The receiver draws into the media area itself: no capture pipeline.
    if (!receiver_->Start(videoOwner)) return false;
    receiverRunning_ = true;
    State = 1;
    NotifyStarted();
    // The receiver's own window shows the picture; the surface of the
    // capture path would only cover it.
    if (TZnVideoOutput* output = Output()) output->hide();
    return true;
  }
  // The capture devices, looked for when the card is used (not with the
  // receiver), so that a card plugged in since the last open is found.
  VideoDevices.FillFromCategory(dcVideoInput);
  AudioDevices.FillFromCategory(dcAudioInput);
  if (!BindDevice(Config ? Config->VideoDevice : QString(), VideoDevices)) {
    ShowOpenError(ActivateFailedText());
    return false;
  }
  ChoosePinCategory();
  captureCaps_.clear();
  if (Config && Config->UseResolution)
    SetResolution(Config->SubType, PinCategory, Config->InputHeight, Config->InputWidth);
  // Input, channel and picture values before the capture starts: no input
  // switch has to wait for a running capture.
  FindDeviceControls();
  if (!StartCapture()) {
    ShowOpenError(RenderFailedText());
    return false;
  }
  ErrorBoxes::Succeeded(ErrorOperation());
  State = 1;
  ApplyVolume();
  MeasureVideoSize();
  NotifyStarted();
  return true;
}

void TZnTVPlayer::ShowOpenError(const QString& text) {
  // Nothing of a failed open stays held: no pipeline, the device node closed.
  tuner_ = nullptr;
  procAmp_ = nullptr;
  Sources.Clear();
  StopCapture();
  device_.reset();
  DeviceName.clear();
  State = 0;
  if (TZnVideoOutput* output = Output()) output->ShowImage(QImage());
  qWarning("media: TV: %s", qPrintable(text));
  ErrorBoxes::Failed(ErrorOperation(), text);
}

void TZnTVPlayer::Close() {
  if (receiverRunning_) {
    const int channel = receiver_ ? receiver_->CurrentChannel() : -1;
    if (channel > 0 && Config) Config->LastChannel = channel;
    if (receiver_) receiver_->Stop();
    receiverRunning_ = false;
  }
  if (State != 0) {
    ReleaseDeviceControls();
    StopCapture();
    device_.reset();
    DeviceName.clear();
    if (TZnVideoOutput* output = Output()) output->ShowImage(QImage());
    State = 0;
  }
  TZnMediaPlayer::Close();
}

void TZnTVPlayer::HandleGraphEvent(int code) {
  try {
    // A capture that fails while running (the card unplugged, taken by
    // another program) lets go of the card as a failed open does.
    if (code == geErrorAbort && starting_) {
      startFailed_ = true;
    } else if (code == geErrorAbort && State == 1 && device_) {
      SaveTVState();
      ShowOpenError(RenderFailedText());
    }
    TZnMediaPlayer::HandleGraphEvent(code);
  } catch (...) {
    qWarning("media: TV: an event of the capture could not be handled");
  }
}

bool TZnTVPlayer::BindDevice(const QString& name, const TZnDeviceList& devices) {
  device_.reset();
  DeviceName.clear();
  if (name.trimmed().isEmpty()) return false;
  QString error;
  if (DeviceFactory) {
    device_ = DeviceFactory(name);
    if (device_) DeviceName = name;
    return device_ != nullptr;
  }
  // A listed device is reached through the node GStreamer knows it by.
  if (const int index = devices.IndexOfName(name); index >= 0 && !name.startsWith(QLatin1String("test:"))) {
    if (GstElement* element = devices.Items(index).CreateElement()) {
      gst_object_ref_sink(element);
      gchar* path = nullptr;
      if (g_object_class_find_property(G_OBJECT_GET_CLASS(element), "device"))
        g_object_get(element, "device", &path, nullptr);
      if (path) device_ = OpenTVDevice(QString::fromUtf8(path), &error);
      g_free(path);
      gst_object_unref(element);
    }
  }
  if (!device_) device_ = OpenTVDevice(name, &error);
  if (!device_) {
    qWarning("media: TV: %s", qPrintable(error));
    return false;
  }
  DeviceName = name;
  return true;
}

void TZnTVPlayer::ChoosePinCategory() {
  PinCategory = device_ && !device_->Formats().empty() ? pcPreview : pcCapture;
}

bool TZnTVPlayer::SetResolution(const QString& subTypeName, int category, int height, int width) {
  // Without formats to choose from there is nothing to set, and nothing to say.
  if (!device_ || category != pcPreview) return false;
  const std::vector<TZnCaptureFormat> formats = device_->Formats();
  const bool offered = std::any_of(formats.begin(), formats.end(), [&](const TZnCaptureFormat& f) {
    return f.Name == subTypeName && (!f.Size.isValid() || f.Size == QSize(width, height));
  });
  const QString caps = offered ? CapsOf(subTypeName, width, height) : QString();
  if (!caps.isEmpty()) {
    captureCaps_ = caps;
    return true;
  }
  TZnCaptureFormat current;
  if (device_->CurrentFormat(current))
    ErrorBoxes::Failed(ErrorOperation(), QStringLiteral("선택한 해상도로 조절하는데 실패하였습니다\r\n- 시도한 해상도 : ") +
                                             subTypeName + QLatin1Char(',') + QString::number(width) +
                                             QLatin1Char('x') + QString::number(height) + QStringLiteral("\r\n") +
                                             QStringLiteral("- 설정된 해상도 : ") + current.Name + QLatin1Char(',') +
                                             QString::number(current.Size.width()) + QLatin1Char('x') +
                                             QString::number(current.Size.height()));
  return false;
}

void TZnTVPlayer::FindDeviceControls() {
  ReleaseDeviceControls();
  if (!device_) return;
  tuner_ = device_->HasTuner() ? device_.get() : nullptr;
  Sources.Router = [this](int input) { return RouteInput(input); };
  Sources.FillFromCrossbar(device_.get());
  Sources.EnsureDefault();
  for (int p = 0; p < kPictureProperties && !procAmp_; ++p) {
    TZnPictureRange range;
    if (device_->GetRange(p, range)) procAmp_ = device_.get();
  }
  RestoreTVState();
}

void TZnTVPlayer::ReleaseDeviceControls() {
  SaveTVState();
  tuner_ = nullptr;
  procAmp_ = nullptr;
  Sources.Clear();
}

void TZnTVPlayer::RestoreTVState() {
  if (!Config) return;
  SelectSourceByName(Config->LastVideoSource);
  // The plan first: a cable channel such as 95 has no antenna frequency.
  SetInputType(Config->AntennaInput ? tiAntenna : tiCable);
  SetChannel(Config->LastChannel);
}

void TZnTVPlayer::SaveTVState() {
  if (!Config) return;
  if (tuner_) {
    Config->LastChannel = GetChannel();
    Config->AntennaInput = GetInputType() == tiAntenna;
  }
  if (Sources.SelectedSource()) Config->LastVideoSource = SelectedSourceName();
}

void TZnTVPlayer::SetChannel(int number) {
  if (tuner_) {
    const int kHz = ChannelFrequency(number, tuner_->TunerInput());
    if (kHz <= 0 || !tuner_->SetFrequency(kHz)) {
      qWarning("media: TV: channel %d cannot be tuned", number);
      return;
    }
    channel_ = number;
    UpdateSimulatedPicture();
    emit ChannelChanged();
  } else if (UsesReceiver()) {
    receiver_->ChangeChannel(number);
    emit ChannelChanged();
  }
}

int TZnTVPlayer::GetChannel() const {
  if (tuner_) {
    if (channel_ >= 0) return channel_;
    return ChannelOfFrequency(tuner_->Frequency(), tuner_->TunerInput());
  }
  if (UsesReceiver()) return receiver_->CurrentChannel();
  return -1;
}

int TZnTVPlayer::StepChannel(int direction) const {
  const int current = GetChannel();
  int min = 0, max = 0;
  if (tuner_) {
    if (!ChannelRange(min, max)) return current;
  } else if (UsesReceiver()) {
    min = kReceiverMin;
    max = kReceiverMax;
  } else {
    return current;
  }
  if (Config && Config->Channels.Count() > 0) {
    // The list is kept sorted by number.
    const TZnChannelList& list = Config->Channels;
    if (direction > 0) {
      for (const TZnChannel& channel : list)
        if (channel.Number > current) return channel.Number;
      return list.ChannelAt(0).Number;
    }
    for (int i = list.Count() - 1; i >= 0; --i)
      if (list.ChannelAt(i).Number < current) return list.ChannelAt(i).Number;
    return list.ChannelAt(list.Count() - 1).Number;
  }
  if (direction > 0) return current + 1 > max ? min : current + 1;
  return current - 1 < min ? max : current - 1;
}

int TZnTVPlayer::NextChannel() const { return StepChannel(+1); }

int TZnTVPlayer::PrevChannel() const { return StepChannel(-1); }

int TZnTVPlayer::ChannelEntryState(const QString& digits) const {
  if (digits.isEmpty() || digits.size() > 9) return 0;
  for (const QChar c : digits)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return 0;
  int min = 0, max = 0;
  if (tuner_) {
    if (!ChannelRange(min, max)) return 0;
  } else if (UsesReceiver()) {
    min = kReceiverMin;
    max = kReceiverMax;
  } else {
    return 0;
  }
  const int value = digits.toInt();
  const int length = static_cast<int>(QString::number(max).size());
  if (digits.size() == length) return value >= min && value <= max ? 2 : 0;
  if (digits.size() > length) return 0;
  // No further digit can follow once the number exceeds max div 10.
  return value > max / 10 ? 2 : 1;
}

bool TZnTVPlayer::ChannelRange(int& min, int& max) const {
  if (!tuner_) return false;
  ChannelPlanRange(tuner_->TunerInput(), min, max);
  return true;
}

bool TZnTVPlayer::AutoTune(int channel) {
  if (!tuner_) return false;
  const int kHz = ChannelFrequency(channel, tuner_->TunerInput());
  if (kHz <= 0) return false;
  const bool found = tuner_->AutoTune(kHz);
  // The tuner stays on the channel searched, as a tuner's own search leaves it.
  channel_ = channel;
  UpdateSimulatedPicture();
  return found;
}

void TZnTVPlayer::GetSourceNames(QStringList& strings) const { Sources.GetNames(strings); }

void TZnTVPlayer::SelectSourceByName(const QString& name) {
  routeFailed_ = false;
  Sources.SelectByName(name);
  if (routeFailed_) {
    routeFailed_ = false;
    ShowOpenError(RenderFailedText());
    return;
  }
  UpdateSimulatedPicture();
  if (procAmp_) ApplyPictureSettings(name);
  emit SourceChanged();
}

void TZnTVPlayer::ApplyPictureSettings(const QString& sourceName) {
  const TZnProcValue* entry = Config ? Config->FindPictureSetting(sourceName) : nullptr;
  for (int p = 0; p < kPictureProperties; ++p) {
    TZnPictureRange range;
    if (!procAmp_->GetRange(p, range)) continue;
    // The stored values are differences from the card's default.
    procAmp_->Set(p, entry ? range.Default + entry->Values[static_cast<size_t>(p)] : range.Default);
  }
}

QString TZnTVPlayer::SelectedSourceName() const { return Sources.SelectedName(); }

void TZnTVPlayer::SetInputType(int type) {
  if (!tuner_) return;
  tuner_->SetTunerInput(type);
  // The channel number means another frequency in the other plan.
  if (channel_ >= 0) {
    const int kHz = ChannelFrequency(channel_, tuner_->TunerInput());
    if (kHz > 0) tuner_->SetFrequency(kHz);
    UpdateSimulatedPicture();
  }
}

int TZnTVPlayer::GetInputType() const { return tuner_ ? tuner_->TunerInput() : 0; }

void TZnTVPlayer::GetFormatNames(QStringList& strings) const {
  if (!device_) return;
  for (const TZnCaptureFormat& format : device_->Formats())
    if (!strings.contains(format.Name)) strings << format.Name;
  strings.sort();
}

void TZnTVPlayer::SetReceiverVolume(int level) {
  if (!UsesReceiver()) return;
  receiver_->ChangeVolume(static_cast<int>(std::lround(level * 2 * 3.3)));
  emit VolumeChanged();
}

bool TZnTVPlayer::GetPictureRange(int property, TZnPictureRange& range) const {
  return procAmp_ && procAmp_->GetRange(property, range);
}

bool TZnTVPlayer::GetPictureValue(int property, int& value) const { return procAmp_ && procAmp_->Get(property, value); }

bool TZnTVPlayer::SetPictureValue(int property, int value) { return procAmp_ && procAmp_->Set(property, value); }

int TZnTVPlayer::RouteInput(int input) {
  if (!device_) return ENODEV;
  int result = device_->SelectInput(input);
  if (result == EBUSY && !Pipeline.IsEmpty()) {
    // The card does not switch while it streams: stop, switch, start again.
    StopCapture();
    result = device_->SelectInput(input);
    // A capture that does not start again is let go by the caller, once
    // the source list is no longer being walked.
    if (!StartCapture()) {
      StopCapture();
      routeFailed_ = true;
      return result ? result : EIO;
    }
  }
  return result;
}

void TZnTVPlayer::UpdateSimulatedPicture() {
  if (!device_ || !source_) return;
  const TZnSimulatedPicture picture = device_->SimulatedPicture();
  if (picture.Pattern < 0) return;
  const TTestPicture wanted{picture.Pattern, static_cast<guint>(picture.Colour)};
  GstState state = GST_STATE_NULL;
  gst_element_get_state(source_, &state, nullptr, 0);
  if (state != GST_STATE_PLAYING) {
    SetTestPicture(source_, wanted);
    return;
  }
  // While it runs, the test card's source takes a new pattern on its own
  // streaming thread, between two frames: set from here, the change races
  // with the frame being drawn from its cached pattern (and fails the stream).
  GstPad* pad = gst_element_get_static_pad(source_, "src");
  if (!pad) return;
  gst_pad_add_probe(
      pad, GST_PAD_PROBE_TYPE_BUFFER,
      [](GstPad* probed, GstPadProbeInfo*, gpointer data) {
        if (GstElement* source = gst_pad_get_parent_element(probed)) {
          SetTestPicture(source, *static_cast<const TTestPicture*>(data));
          gst_object_unref(source);
        }
        return GST_PAD_PROBE_REMOVE;
      },
      new TTestPicture(wanted), [](gpointer data) { delete static_cast<TTestPicture*>(data); });
  gst_object_unref(pad);
}

bool TZnTVPlayer::StartCapture() {
  StopCapture();
  if (!device_ || !GstSupport::Ready()) return false;
  GstElement* pipeline = gst_pipeline_new("tv");
  if (!pipeline) return false;
  Pipeline.Adopt(pipeline);

  const TZnSimulatedPicture picture = device_->SimulatedPicture();
  GstElement* source = nullptr;
  if (picture.Pattern >= 0) {
    source = Make("videotestsrc", "zntvsrc");
    if (source) g_object_set(source, "is-live", TRUE, nullptr);
  } else {
    source = Make("v4l2src", "zntvsrc");
    if (source) g_object_set(source, "device", QFile::encodeName(device_->NodePath()).constData(), nullptr);
  }
  GstElement* filter = Make("capsfilter");
  GstElement* convert = Make("videoconvert");
  if (!source || !filter || !convert) {
    for (GstElement* e : {source, filter, convert})
      if (e) gst_object_unref(gst_object_ref_sink(e));
    return false;
  }
  QString caps = captureCaps_;
  // The test card's picture has the configured input size.
  if (caps.isEmpty() && picture.Pattern >= 0 && Config)
    caps = QStringLiteral("video/x-raw,width=%1,height=%2").arg(Config->InputWidth).arg(Config->InputHeight);
  if (!caps.isEmpty()) {
    GstCaps* parsed = gst_caps_from_string(caps.toUtf8().constData());
    g_object_set(filter, "caps", parsed, nullptr);
    if (parsed) gst_caps_unref(parsed);
  }
  gst_bin_add_many(GST_BIN(pipeline), source, filter, nullptr);
  source_ = GST_ELEMENT(gst_object_ref(source));
  bool linked = gst_element_link(source, filter);
  GstElement* last = filter;
  if (caps.startsWith(QLatin1String("image/jpeg"))) {
    GstElement* decoder = Make("jpegdec");
    if (!decoder) return false;
    gst_bin_add(GST_BIN(pipeline), decoder);
    linked = linked && gst_element_link(last, decoder);
    last = decoder;
  }
  gst_bin_add(GST_BIN(pipeline), convert);
  linked = linked && gst_element_link(last, convert);

  // The picture goes where the file player's goes: the owner's video surface.
  GstElement* videoSink = MakeVideoSink();
  gst_bin_add(GST_BIN(pipeline), videoSink);
  linked = linked && gst_element_link(convert, videoSink);
  gst_object_unref(videoSink);
  if (!linked) return false;

  // Sound from the configured audio capture device, when there is one.
  const int audioIndex = Config && !Config->AudioDevice.isEmpty() ? AudioDevices.IndexOfName(Config->AudioDevice) : -1;
  if (audioIndex >= 0) {
    GstElement* audioSource = AudioDevices.Items(audioIndex).CreateElement();
    GstElement* audioConvert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* resample = gst_element_factory_make("audioresample", nullptr);
    GstElement* audioSink = MakeAudioSink();
    if (audioSource && audioConvert && resample && audioSink) {
      gst_bin_add_many(GST_BIN(pipeline), audioSource, audioConvert, resample, audioSink, nullptr);
      if (!gst_element_link_many(audioSource, audioConvert, resample, audioSink, nullptr)) {
        qWarning("media: TV: the sound of \"%s\" cannot be played", qPrintable(Config->AudioDevice));
      }
    } else {
      for (GstElement* e : {audioSource, audioConvert, resample, audioSink})
        if (e) gst_object_unref(gst_object_ref_sink(e));
    }
  }

  UpdateSimulatedPicture();
  device_->StreamingChanged(true);
  if (!Pipeline.SetState(GST_STATE_PLAYING)) return false;
  // Started once the first frame reached the sink. An error of the source
  // (a busy card, a format it refuses) arrives as the pipeline's event,
  // which is taken here and nothing else.
  starting_ = true;
  startFailed_ = false;
  QElapsedTimer elapsed;
  elapsed.start();
  bool started = false;
  while (!startFailed_ && elapsed.elapsed() < kStartMs) {
    GstState current = GST_STATE_NULL;
    const GstStateChangeReturn result = gst_element_get_state(pipeline, &current, nullptr, 10 * GST_MSECOND);
    if (result == GST_STATE_CHANGE_FAILURE) break;
    if (result == GST_STATE_CHANGE_SUCCESS && current == GST_STATE_PLAYING) {
      started = true;
      break;
    }
    QCoreApplication::sendPostedEvents(&Pipeline, QEvent::MetaCall);
  }
  starting_ = false;
  return started && !startFailed_;
}

void TZnTVPlayer::StopCapture() {
  Pipeline.Release();
  if (source_) gst_object_unref(source_);
  source_ = nullptr;
  if (device_) device_->StreamingChanged(false);
}

QSize TZnTVPlayer::NativeVideoSize() const {
  if (!source_) return {};
  GstPad* pad = gst_element_get_static_pad(source_, "src");
  const QSize size = GstSupport::PadVideoSize(pad);
  if (pad) gst_object_unref(pad);
  return size;
}
