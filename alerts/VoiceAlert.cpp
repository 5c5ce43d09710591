#include "alerts/VoiceAlert.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "alerts/ShowAlert.h"
#include "media/GstSupport.h"
#include "platform/Cp949.h"
#include "platform/Folders.h"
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

}  // namespace

TfrmVoiceAlert::TfrmVoiceAlert(int callVolume, QObject* parent)
    : QObject(parent), FCallVolume(callVolume) {
  setObjectName(QStringLiteral("frmVoiceAlert"));
  Timer.setInterval(1000);
  connect(&Timer, &QTimer::timeout, this, &TfrmVoiceAlert::TimerTimer);
  // GStreamer is set up with the window. Without it every file counts as
  // ended at once (TSoundQueue): calls are still shown and the queue goes on.
  GstSupport::Ready();
  FPlayer.OnFilePlaying = [this](const QString& file) {
    if (OnFilePlaying) OnFilePlaying(file);
  };
  FPlayer.OnFinished = [this] { EndCall(); };
}

TfrmVoiceAlert::~TfrmVoiceAlert() = default;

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
  QStringList files;
  if (!call.SpeakName) {
    files.append(call.SoundFile);
  } else {
    FBusy = true;
    files = BuildPlayList(call.PatientName, call.PhraseIndex, WaveFolder());
  }
  FPlayer.Play(files, AttenuationToFactor(VolumeToAttenuation(FCallVolume)));
}

void TfrmVoiceAlert::EndCall() {
  FBusy = false;
  if (FLoweredMedia) {
    FLoweredMedia->SetMediaVolume(FSavedMediaVolume);
    FLoweredMedia = nullptr;
  }
  if (FCallQueue.isEmpty()) return;
  const TAlertInfo ended = FCallQueue.takeFirst();
  if (OnCallEnded) OnCallEnded(ended);
}
