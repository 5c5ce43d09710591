#include "alerts/VoiceAlert.h"

#include <gst/gst.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "alerts/ShowAlert.h"
#include "media/GstSupport.h"
#include "platform/Cp949.h"
#include "platform/Folders.h"
#include "platform/Paths.h"
#include "waitdisplay/WQConfig.h"

namespace {

QPointer<TfrmVoiceAlert>& TheVoiceAlert() {
  static QPointer<TfrmVoiceAlert> instance;
  return instance;
}

QString& WaveFolderOverride() {
  static QString folder;
  return folder;
}

// Where the bus sync handler of one pipeline posts its notices.
struct TGraphNotice {
  TfrmVoiceAlert* Target;
  quint64 GraphId;
  std::function<void(quint64)> Notify;
};

// Runs on whichever thread posts the message (usually a streaming thread):
// end of stream and errors are forwarded to the GUI thread, every message is
// dropped so that none pile up on the bus.
GstBusSyncReply BusSyncHandler(GstBus*, GstMessage* message, gpointer data) {
  const auto* notice = static_cast<const TGraphNotice*>(data);
  const GstMessageType type = GST_MESSAGE_TYPE(message);
  if (type == GST_MESSAGE_ERROR) {
    GError* error = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &error, &debug);
    qWarning("VoiceAlert: playback error: %s", error ? error->message : "unknown");
    if (error) g_error_free(error);
    g_free(debug);
  }
  if (type == GST_MESSAGE_EOS || type == GST_MESSAGE_ERROR) {
    const quint64 id = notice->GraphId;
    auto notify = notice->Notify;
    QMetaObject::invokeMethod(
        notice->Target, [notify, id] { notify(id); }, Qt::QueuedConnection);
  }
  gst_message_unref(message);
  return GST_BUS_DROP;
}

void FreeGraphNotice(gpointer data) { delete static_cast<TGraphNotice*>(data); }

}  // namespace

TfrmVoiceAlert::TfrmVoiceAlert(int callVolume, QObject* parent)
    : QObject(parent), FCallVolume(callVolume) {
  setObjectName(QStringLiteral("frmVoiceAlert"));
  Timer.setInterval(1000);
  connect(&Timer, &QTimer::timeout, this, &TfrmVoiceAlert::TimerTimer);

  // Without GStreamer every file counts as ended at once: calls are still
  // shown and the queue goes on.
  FGstReady = GstSupport::Ready();
}

TfrmVoiceAlert::~TfrmVoiceAlert() { ReleaseGraph(); }

TfrmVoiceAlert& TfrmVoiceAlert::VoiceAlert(QWidget* owner, int callVolume) {
  QPointer<TfrmVoiceAlert>& instance = TheVoiceAlert();
  if (!instance) {
    QObject* parent = owner ? static_cast<QObject*>(owner) : QCoreApplication::instance();
    instance = new TfrmVoiceAlert(callVolume, parent);
  }
  return *instance;
}

TfrmVoiceAlert* TfrmVoiceAlert::Instance() { return TheVoiceAlert().data(); }

void TfrmVoiceAlert::AnnounceCall(const QString& patientName, const QString& room,
                                  const QString& soundFile, bool speakName, int showSeconds,
                                  int popupWidth, int popupHeight, int phraseIndex,
                                  QWidget* owner, IMediaVolume* media, int callVolume,
                                  int bkContentsVolume) {
  TAlertInfo call;
  call.PatientName = patientName;
  call.RoomName = room;
  call.SoundFile = soundFile;
  call.SpeakName = speakName;
  call.ShowSeconds = showSeconds;
  call.PopupWidth = popupWidth;
  call.PopupHeight = popupHeight;
  call.Owner = owner;
  call.PhraseIndex = phraseIndex;
  call.Media = media;
  call.BkContentsVolume = bkContentsVolume;
  VoiceAlert(owner, callVolume).Enqueue(call);
}

void TfrmVoiceAlert::Enqueue(const TAlertInfo& call) {
  FCallQueue.append(call);
  TimerTimer();
  if (!Timer.isActive()) Timer.start();
}

QString TfrmVoiceAlert::WaveFolder() {
  QString folder = WaveFolderOverride();
  if (folder.isEmpty()) folder = Folders::Executable() + QStringLiteral("/Wave/");
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

void TfrmVoiceAlert::SetWaveFolder(const QString& folder) { WaveFolderOverride() = folder; }

QStringList TfrmVoiceAlert::BuildPlayList(const QString& patientName, int phraseIndex,
                                          const QString& waveFolder) {
  QByteArray name = Cp949::Encode(patientName);
  name.replace(' ', QByteArray());
  const auto byteAt = [&name](int p) { return static_cast<unsigned char>(name[p - 1]); };

  QStringList files;
  const int n = static_cast<int>(name.size());
  int p = 1;
  while (p < n) {
    const unsigned char first = byteAt(p);
    const unsigned char second = byteAt(p + 1);
    if (first > 0xA0 && first < 0xFF && (second <= 0x30 || second >= 0x80)) {
      // Four hex digits h1 h2 h3 h4 give the file h1 h2 h3 "00" h4 ".wav".
      const QString hex = QStringLiteral("%1%2")
                              .arg(uint(first), 2, 16, QLatin1Char('0'))
                              .arg(uint(second), 2, 16, QLatin1Char('0'))
                              .toUpper();
      files.append(waveFolder + hex.left(3) + QStringLiteral("00") + hex.right(1) +
                   QStringLiteral(".wav"));
      p += 2;
    } else {
      files.append(waveFolder + QStringLiteral("Blank.wav"));
      p += 1;
    }
  }
  if (files.isEmpty()) return files;

  files.prepend(waveFolder + QStringLiteral("start.wav"));
  // B4D004.wav is the syllable "님", said before the phrases from 16 on.
  if (phraseIndex >= 16) files.append(waveFolder + QStringLiteral("B4D004.wav"));
  const auto& phrases = CallPhrases();
  if (phraseIndex >= 0 && phraseIndex < static_cast<int>(phrases.size()))
    files.append(waveFolder + phrases[static_cast<size_t>(phraseIndex)].SoundFile);
  return files;
}

int TfrmVoiceAlert::VolumeToAttenuation(int percent) {
  const double x = 1e-10;
  const double v = std::clamp(percent, 0, 100);
  return static_cast<int>(std::floor(1000.0 * std::log10(x + (v / 100.0) * (1.0 - x))));
}

double TfrmVoiceAlert::AttenuationToFactor(int hundredthsOfDb) {
  // hundredths of a decibel / 100 = dB; amplitude = 10^(dB / 20).
  return std::pow(10.0, hundredthsOfDb / 2000.0);
}

double TfrmVoiceAlert::GraphVolume() const {
  if (!FGraph) return -1;
  gdouble volume = -1;
  if (FVolume) g_object_get(FVolume, "volume", &volume, nullptr);
  return volume;
}

void TfrmVoiceAlert::TimerTimer() {
  if (FCallQueue.isEmpty()) {
    Timer.stop();
    return;
  }
  if (FBusy) return;
  // A copy: the call may end (and leave the queue) inside these steps. The
  // call counts as busy from here on, so that a call enqueued by an observer
  // while this one starts only waits in the queue.
  const TAlertInfo head = FCallQueue.first();
  FBusy = true;
  StartCall(head);
  BuildPlayList(head);
}

void TfrmVoiceAlert::StartCall(const TAlertInfo& call) {
  FLoweredMedia = nullptr;
  if (call.Media && call.Media->HasMediaArea()) {
    FSavedMediaVolume = call.Media->MediaVolume();
    // Rounded to the nearest integer, halves to even (default rounding mode).
    call.Media->SetMediaVolume(
        static_cast<int>(std::lrint(FSavedMediaVolume * call.BkContentsVolume / 100.0)));
    FLoweredMedia = call.Media;
  }

  // A popup only for a positive time: it frees itself when its time is up.
  // Time 0 shows none, and a negative time (possible through the database)
  // counts as 0 rather than a popup that never closes.
  if (call.ShowSeconds > 0) {
    auto* popup = new TFrmShowAlert(call.Owner.data());
    popup->SetPatientName(call.PatientName);
    popup->SetRoomName(call.RoomName);
    popup->SetTimerInterval(call.ShowSeconds * 1000);
    popup->resize(call.PopupWidth, call.PopupHeight);
    popup->show();
  }
  if (OnCallStarted) OnCallStarted(call);
}

void TfrmVoiceAlert::BuildPlayList(const TAlertInfo& call) {
  FPlayList.clear();
  if (!call.SpeakName) {
    FPlayList.append(call.SoundFile);
  } else {
    FBusy = true;
    FPlayList = BuildPlayList(call.PatientName, call.PhraseIndex, WaveFolder());
  }
  PlayNextFile();
}

void TfrmVoiceAlert::PlayNextFile() {
  // A file that is missing or cannot be started ends at once: the next one
  // is tried, so that the queue never waits for a notice that cannot come.
  while (!FPlayList.isEmpty()) {
    FBusy = true;
    ReleaseGraph();
    const QString file = FPlayList.takeFirst();
    const QString path = Paths::Resolve(file);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
      qWarning("VoiceAlert: missing sound file %s", qPrintable(file));
      continue;
    }
    if (PlayFile(path)) {
      if (OnFilePlaying) OnFilePlaying(file);
      return;
    }
    ReleaseGraph();
  }

  // The play list is empty: the call has ended.
  FBusy = false;
  ReleaseGraph();
  if (FLoweredMedia) {
    FLoweredMedia->SetMediaVolume(FSavedMediaVolume);
    FLoweredMedia = nullptr;
  }
  if (FCallQueue.isEmpty()) return;
  const TAlertInfo ended = FCallQueue.takeFirst();
  if (OnCallEnded) OnCallEnded(ended);
}

bool TfrmVoiceAlert::PlayFile(const QString& path) {
  if (!FGstReady) return false;
  GError* error = nullptr;
  gchar* uri = gst_filename_to_uri(QFile::encodeName(path).constData(), &error);
  if (!uri) {
    qWarning("VoiceAlert: %s: %s", qPrintable(path), error ? error->message : "no uri");
    if (error) g_error_free(error);
    return false;
  }
  GstElement* graph = gst_element_factory_make("playbin", nullptr);
  // The volume is an element of the sink: playbin's own volume does nothing
  // on a sink without a volume of its own (ALSA) unless soft volume is on.
  GstElement* sink = graph ? GstSupport::MakeAudioSinkWithVolume("VoiceAlert") : nullptr;
  if (!graph || !sink) {
    qWarning("VoiceAlert: cannot build the pipeline for %s", qPrintable(path));
    if (graph) gst_object_unref(graph);
    g_free(uri);
    return false;
  }
  // Audio only (GST_PLAY_FLAG_AUDIO); the volume is a linear factor.
  FVolume = gst_bin_get_by_name(GST_BIN(sink), GstSupport::kVolumeName);
  if (FVolume) g_object_set(FVolume, "volume", AttenuationToFactor(VolumeToAttenuation(FCallVolume)), nullptr);
  g_object_set(graph, "uri", uri, "audio-sink", sink, "flags", 0x2, nullptr);
  g_free(uri);

  FGraph = static_cast<GstElement*>(gst_object_ref_sink(graph));
  const quint64 id = ++FGraphId;
  GstBus* bus = gst_element_get_bus(FGraph);
  auto* notice = new TGraphNotice{this, id, [this](quint64 graphId) { GraphNotify(graphId); }};
  gst_bus_set_sync_handler(bus, BusSyncHandler, notice, FreeGraphNotice);
  gst_object_unref(bus);

  if (gst_element_set_state(FGraph, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    qWarning("VoiceAlert: cannot play %s", qPrintable(path));
    return false;
  }
  return true;
}

void TfrmVoiceAlert::ReleaseGraph() {
  if (!FGraph) return;
  GstElement* graph = FGraph;
  FGraph = nullptr;
  if (FVolume) gst_object_unref(FVolume);
  FVolume = nullptr;
  ++FGraphId;  // notices of the released pipeline still queued are ignored
  // Stopping joins the streaming threads, so the sync handler is not running
  // once the handler is removed.
  gst_element_set_state(graph, GST_STATE_NULL);
  GstBus* bus = gst_element_get_bus(graph);
  gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
  gst_object_unref(bus);
  gst_object_unref(graph);
}

void TfrmVoiceAlert::GraphNotify(quint64 graphId) {
  // Only the first notice of the current pipeline counts.
  if (!FGraph || graphId != FGraphId) return;
  ReleaseGraph();
  PlayNextFile();
}
