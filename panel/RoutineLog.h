#pragma once
// One log line for an event that repeats routinely (a change notice every few
// seconds): the first after a quiet interval in full, the rest counted and
// summed up in one line per interval. The interval is ZN_LOG_SUMMARY_SECONDS
// (default 60); 0 writes every line.
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class TRoutineLog : public QObject {
 public:
  TRoutineLog();
  std::function<void(const QString& line)> OnLine;
  void Note(const QString& line);

 private:
  void Summarise();
  int intervalSeconds_;
  QTimer timer_;
  int count_ = 0;
  QString last_;
};
