#pragma once
// TSoundQueue: sound files played one after another, each through a
// GStreamer pipeline of its own (playbin, audio only, the program's audio
// sink with a volume element in front); the next file starts when the last
// one's stream ended or failed. Names are resolved case-insensitively; a file
// that is missing or cannot be started is skipped with a warning, so the queue
// never waits for a notice that cannot come. Without GStreamer every file
// counts as ended at once. End of stream and errors are taken from the bus by
// a sync handler, which posts a queued call to the queue, so they are handled
// on the queue's (GUI) thread.
#include <QObject>
#include <QStringList>
#include <functional>

struct _GstElement;

class TSoundQueue : public QObject {
 public:
  // who names the player in warnings and in the audio sink's messages.
  explicit TSoundQueue(const char* who, QObject* parent = nullptr);
  ~TSoundQueue() override;

  // Drops what plays and plays files in turn, each at gain (a linear factor
  // of the volume element). When none of them can be played, OnFinished is
  // called before Play returns.
  void Play(const QStringList& files, double gain);
  // Drops what plays and what waits, without OnFinished.
  void Stop();

  // The files not started yet (as given).
  const QStringList& Pending() const { return pending_; }
  // The volume of the playing pipeline; -1 between files.
  double Volume() const;

  // Told with the entry (as given, before resolution) once its pipeline has
  // been started.
  std::function<void(const QString& file)> OnFilePlaying;
  // Told when the last file has ended (or none could be played).
  std::function<void()> OnFinished;

 private:
  // A playback notice (end of stream or error) of pipeline id.
  void Ended(quint64 id);
  // Starts the next file that can be played, else tells OnFinished.
  void Next();
  // Builds and starts the pipeline of one existing file; false when it cannot
  // be built or refuses to start.
  bool Start(const QString& path);
  void Release();

  const char* who_;
  QStringList pending_;
  double gain_ = 1.0;
  _GstElement* graph_ = nullptr;
  _GstElement* volume_ = nullptr;  // the volume element of graph_'s sink
  quint64 id_ = 0;
};
