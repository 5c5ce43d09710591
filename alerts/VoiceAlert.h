#pragma once
// Voice call: every patient call shows the call popup and is heard, either as
// a spoken announcement assembled from recorded voice files (one per Hangul
// syllable of the name, then the destination phrase) or as the single call
// sound file. Calls that arrive while another is heard wait in a queue.
//
// The files of a call are played in turn by a TSoundQueue, on GStreamer, one
// pipeline (playbin) per sound file. The audio sink is the gst-launch style
// description in $ZN_AUDIO_SINK ("fakesink sync=true" in tests, "alsasink
// device=hw:1" on a clinic PC), by default "autoaudiosink"; when it cannot be
// opened, a silent sink that keeps time stands in (GstSupport), so the call
// still takes as long as if it were heard and nothing is written per file.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "alerts/SoundQueue.h"

// The media volume of the main window (media controller scale 0 to 30).
class IMediaVolume {
 public:
  virtual ~IMediaVolume() = default;
  // False while there is no media area: nothing is lowered then.
  virtual bool HasMediaArea() const = 0;
  virtual int MediaVolume() const = 0;
  virtual void SetMediaVolume(int volume) = 0;
};

// One call, from its arrival until its announcement has ended.
struct TAlertInfo {
  QString PatientName;
  QString RoomName;
  QString SoundFile;    // "TELL SOUNDFILE", a full path
  bool SpeakName = false;  // "TELL SOUND"
  int ShowSeconds = 0;     // "TELL TIME"
  int PopupWidth = 0;      // "TELL WIDTH"
  int PopupHeight = 0;     // "TELL HEIGHT"
  QPointer<QWidget> Owner;  // the main window; owner of the popup
  int PhraseIndex = 0;      // the calling room's call phrase index (0 to 30)
  // The main window's media volume access (may be null) and the
  // "BK CONTENTS VOLUME" percentage the media is lowered to during the call.
  IMediaVolume* Media = nullptr;
  int BkContentsVolume = 100;
};

// The window that owns the call queue, receives the playback notices and
// holds the one-second timer. It is never shown, so it is a plain QObject.
class TfrmVoiceAlert : public QObject {
  Q_OBJECT

 public:
  // callVolume: "CALL PATIENT VOLUME" (0 to 100), read once at creation.
  explicit TfrmVoiceAlert(int callVolume, QObject* parent = nullptr);
  ~TfrmVoiceAlert() override;

  // The one voice window of the program, created on the first call with the
  // given callVolume and made a child of owner (of the application object
  // when owner is null), so it lives as long as the main window. When the
  // owner is destroyed the window goes with it; the next use creates a new one.
  static TfrmVoiceAlert& VoiceAlert(QWidget* owner, int callVolume);
  // The voice window when it exists, else null.
  static TfrmVoiceAlert* Instance();

  // Enqueues one call on the voice window (created on first use, see
  // VoiceAlert). media may be null; bkContentsVolume is "BK CONTENTS VOLUME".
  static void AnnounceCall(const QString& patientName, const QString& room,
                           const QString& soundFile, bool speakName, int showSeconds,
                           int popupWidth, int popupHeight, int phraseIndex, QWidget* owner,
                           IMediaVolume* media, int callVolume, int bkContentsVolume);

  // Appends a call to CallQueue, runs the timer step at once and enables Timer.
  void Enqueue(const TAlertInfo& call);

  // Folder of the voice files with a trailing slash: the one set by
  // SetWaveFolder, else Folders::Executable() + "/Wave/". Read when a call
  // starts. An empty folder restores the default.
  static QString WaveFolder();
  static void SetWaveFolder(const QString& folder);

  // The files that speak patientName (blanks removed, CP949 bytes), each
  // waveFolder + file name: "start.wav", the syllable and "Blank.wav" files,
  // "B4D004.wav" when phraseIndex >= 16, the phrase file of
  // CallPhrases()[phraseIndex] when phraseIndex is 0 to 30. Empty when the name
  // holds nothing that can be spoken. Names are not resolved on disk here.
  static QStringList BuildPlayList(const QString& patientName, int phraseIndex,
                                   const QString& waveFolder);
  // Volume percentage 0 to 100 (clamped) -> hundredths of a decibel,
  // -10000 to 0: floor(1000 * log10(x + (v / 100) * (1 - x))), x = 1e-10.
  static int VolumeToAttenuation(int percent);
  // Hundredths of a decibel -> linear amplitude factor for the volume element.
  static double AttenuationToFactor(int hundredthsOfDb);

  int QueueCount() const { return static_cast<int>(FCallQueue.size()); }
  const QList<TAlertInfo>& CallQueue() const { return FCallQueue; }
  // The files of the current call not started yet.
  const QStringList& PlayList() const { return FPlayer.Pending(); }
  bool Busy() const { return FBusy; }
  int CallVolume() const { return FCallVolume; }
  bool TimerEnabled() const { return Timer.isActive(); }
  // The linear volume of the playing pipeline; -1 between files.
  double GraphVolume() const { return FPlayer.Volume(); }

  // Observers for tests and benchmarks. OnFilePlaying gets the play list
  // entry (as built, before case-insensitive resolution) once its pipeline
  // has been started; files that are missing or fail to start are not reported.
  std::function<void(const QString& file)> OnFilePlaying;
  // After the call's popup was created (and shown when its time is not 0).
  std::function<void(const TAlertInfo& call)> OnCallStarted;
  // After the call has been removed from the queue and the volume restored.
  std::function<void(const TAlertInfo& call)> OnCallEnded;

 private:
  void TimerTimer();
  void StartCall(const TAlertInfo& call);
  void BuildPlayList(const TAlertInfo& call);
  // The play list has run out: the call has ended.
  void EndCall();

  QTimer Timer;
  QList<TAlertInfo> FCallQueue;
  bool FBusy = false;
  int FCallVolume = 0;
  int FSavedMediaVolume = 0;
  // The media object lowered by the current call (restored at its end).
  IMediaVolume* FLoweredMedia = nullptr;
  TSoundQueue FPlayer{"VoiceAlert"};
};
