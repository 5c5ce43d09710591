#pragma once
// TToolSoundTest: the screen editor's sound and voice tests. A queue of files
// played one at a time, each through a pipeline of its own; the next starts
// when the last one ended. Missing files are skipped.
#include <gst/gst.h>

#include <QObject>
#include <QStringList>

class TToolSoundTest : public QObject {
 public:
  explicit TToolSoundTest(QObject* parent) : QObject(parent) {}
  ~TToolSoundTest() override { Stop(); }

  // Drops what plays and plays files in turn at volumePercent (0 to 100).
  void Play(const QStringList& files, int volumePercent);
  void Stop();

 private:
  struct TNotice;
  static GstBusSyncReply BusSync(GstBus*, GstMessage* message, gpointer data);
  static void FreeNotice(gpointer data);

  void Ended(quint64 id);
  // Plays the next existing file of the queue; missing ones are skipped.
  void Next();
  bool Start(const QString& path);
  void Release();

  QStringList queue_;
  double gain_ = 1.0;
  GstElement* graph_ = nullptr;
  quint64 id_ = 0;
};
