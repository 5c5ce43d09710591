#pragma once
// Helpers shared by the platform tests.
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QThread>

#include <functional>

// Sets (or unsets) an environment variable for one scope.
class EnvGuard {
 public:
  EnvGuard(const char* name, const QByteArray& value) : name_(name) { Save(); qputenv(name, value); }
  explicit EnvGuard(const char* name) : name_(name) { Save(); qunsetenv(name); }
  ~EnvGuard() {
    if (wasSet_) qputenv(name_, old_);
    else qunsetenv(name_);
  }
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;

 private:
  void Save() {
    wasSet_ = qEnvironmentVariableIsSet(name_);
    old_ = qgetenv(name_);
  }
  const char* name_;
  bool wasSet_ = false;
  QByteArray old_;
};

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  return file.write(bytes) == bytes.size();
}

inline QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  return file.readAll();
}

// Runs the event loop until condition holds or the bound passes; the bound is
// only there so that a failure does not hang the run.
inline bool WaitUntil(const std::function<bool()>& condition, int boundMs = 5000) {
  QDeadlineTimer deadline(boundMs);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QThread::msleep(5);
  }
  return true;
}
