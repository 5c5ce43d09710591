#pragma once
// TToolSoundTest: the screen editor's sound and voice tests. The files are
// played in turn by the voice call's TSoundQueue at the test's volume; missing
// files are skipped.
#include <QObject>
#include <QStringList>

#include "alerts/SoundQueue.h"

class TToolSoundTest : public QObject {
 public:
  explicit TToolSoundTest(QObject* parent) : QObject(parent) {}

  // Drops what plays and plays files in turn at volumePercent (0 to 100).
  void Play(const QStringList& files, int volumePercent);
  void Stop();

 private:
  TSoundQueue player_{"TfrmView"};
};
