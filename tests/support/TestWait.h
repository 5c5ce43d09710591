#pragma once
// Runs the event loop until a condition holds; the bound only keeps a
// failing run from hanging.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <functional>

inline bool WaitUntil(const std::function<bool()>& condition, int boundMs = 10000) {
  QDeadlineTimer deadline(boundMs);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QThread::msleep(2);
  }
  return true;
}
