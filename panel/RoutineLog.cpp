/*
 * Throttles a repeating log line: Note writes it at once and starts a single-shot interval, later
 * Notes in that interval only count and keep the latest text, and Summarise writes one count line
 * and restarts, or stays quiet so the next Note is written in full.
 */
#include "panel/RoutineLog.h"

TRoutineLog::TRoutineLog() {
  bool ok = false;
  const int seconds = qEnvironmentVariableIntValue("ZN_LOG_SUMMARY_SECONDS", &ok);
  // A missing, unparsable or negative value falls back to 60.
  intervalSeconds_ = ok && seconds >= 0 ? seconds : 60;
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] { Summarise(); });
}

void TRoutineLog::Note(const QString& line) {
  if (intervalSeconds_ == 0 || !timer_.isActive()) {
    if (OnLine) OnLine(line);
    if (intervalSeconds_ > 0) timer_.start(intervalSeconds_ * 1000);
    return;
  }
  ++count_;
  last_ = line;
}

void TRoutineLog::Summarise() {
  if (count_ == 0) return;  // quiet: the next event is written in full
  if (OnLine) OnLine(QStringLiteral("%1 (%2 times in the last %3 s)").arg(last_).arg(count_).arg(intervalSeconds_));
  count_ = 0;
  timer_.start(intervalSeconds_ * 1000);
}
