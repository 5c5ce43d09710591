#pragma once
// A program of the project run for real by a test: its output collected,
// every wait bounded.
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTcpServer>

#include <csignal>

inline int FreePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

class Program {
 public:
  Program(const QString& binary, const QStringList& args, const QProcessEnvironment& env) {
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(binary, args);
    process_.waitForStarted(10000);
  }
  ~Program() { Stop(); }
  bool WaitFor(const QString& text, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (!Output().contains(text) && t.elapsed() < ms && process_.state() != QProcess::NotRunning)
      process_.waitForReadyRead(100);
    return Output().contains(text);
  }
  // Waits until a whole line holding text has arrived and gives it, trimmed
  // (empty when none came within ms).
  QString WaitForLine(const QString& text, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    for (;;) {
      const QString out = Output();
      const qsizetype at = out.indexOf(text);
      const qsizetype end = at >= 0 ? out.indexOf(QLatin1Char('\n'), at) : -1;
      if (end >= 0) {
        const qsizetype start = out.lastIndexOf(QLatin1Char('\n'), at) + 1;
        return out.mid(start, end - start).trimmed();
      }
      if (t.elapsed() >= ms || process_.state() == QProcess::NotRunning) return QString();
      process_.waitForReadyRead(100);
    }
  }
  // Waits until text appears again after what has been seen so far.
  bool WaitForNew(const QString& text, int ms = 20000) { return WaitForAfter(text, Output().size(), ms); }
  // Waits until text appears after position from of the output.
  bool WaitForAfter(const QString& text, qsizetype from, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (Output().indexOf(text, from) < 0 && t.elapsed() < ms && process_.state() != QProcess::NotRunning)
      process_.waitForReadyRead(100);
    return Output().indexOf(text, from) >= 0;
  }
  QString Output() {
    out_ += QString::fromUtf8(process_.readAll());
    return out_;
  }
  bool Running() const { return process_.state() != QProcess::NotRunning; }
  qint64 Pid() const { return process_.processId(); }
  // True when the program ended by itself within ms.
  bool WaitForEnd(int ms = 20000) {
    const bool ended = process_.state() == QProcess::NotRunning || process_.waitForFinished(ms);
    Output();
    return ended;
  }
  // Sends SIGTERM; true when the program ended within ms.
  bool Terminate(int ms = 10000) {
    if (!Running()) return true;
    ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
    const bool ended = process_.waitForFinished(ms);
    Output();
    return ended;
  }
  int ExitCode() const { return process_.exitCode(); }
  QProcess::ExitStatus ExitStatus() const { return process_.exitStatus(); }
  void Stop() {
    if (process_.state() == QProcess::NotRunning) return;
    if (!Terminate()) process_.kill();
    process_.waitForFinished();
  }
  void Kill() {
    process_.kill();
    process_.waitForFinished();
  }

 private:
  QProcess process_;
  QString out_;
};

inline int RunProgram(const QString& binary, const QStringList& args, int ms = 20000) {
  QProcess p;
  p.start(binary, args);
  p.waitForFinished(ms);
  return p.exitCode();
}

// A picture of the X display of env (zngrab), kept as file.
inline QImage GrabScreen(const QString& zngrab, const QProcessEnvironment& env, const QString& file) {
  QProcess grab;
  grab.setProcessEnvironment(env);
  grab.start(zngrab, {file});
  grab.waitForFinished(20000);
  return QImage(file);
}
