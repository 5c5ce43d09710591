#pragma once
// The programs of a chaos run, each with its output logged and searchable,
// and the relay between the panel and znmsgd.
#include <sys/types.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <thread>
#include <utility>
#include <vector>

struct sockaddr_in;

namespace chaos {

// A program of the run: output read as it comes, so that no pipe fills,
// written to a log file, and its last 4 MB kept for the searches.
class TChild {
 public:
  TChild(const QString& binary, const QStringList& args, const QProcessEnvironment& env, const QString& dir,
         const QString& log);
  ~TChild() { Kill(); }
  void Pump();
  // Positions count everything the program wrote.
  qsizetype Size() const { return trimmed_ + out_.size(); }
  bool Has(const QString& text, qsizetype from) const {
    return out_.indexOf(text, std::max<qsizetype>(0, from - trimmed_)) >= 0;
  }
  QString Tail(int chars) const { return out_.right(chars); }
  qint64 Written() const { return written_; }
  QString LogPath() const { return log_.fileName(); }
  bool Running() const { return process_.state() != QProcess::NotRunning; }
  qint64 Pid() const { return pid_; }
  void Signal(int signal) const {
    if (Running()) ::kill(static_cast<pid_t>(pid_), signal);
  }
  // True when the program ended within ms.
  bool WaitEnd(int ms) {
    const bool ended = !Running() || process_.waitForFinished(ms);
    Pump();
    return ended;
  }
  void Kill() {
    if (!Running()) return;
    process_.kill();
    process_.waitForFinished(10000);
    Pump();
  }
  QProcess::ExitStatus Status() const { return process_.exitStatus(); }
  int Code() const { return process_.exitCode(); }

 private:
  QFile log_;
  QProcess process_;
  QString out_;
  qsizetype trimmed_ = 0;
  qint64 written_ = 0;
  qint64 pid_ = 0;
};

// A TCP relay between the panel and znmsgd. Bytewise: what znmsgd sends
// reaches the panel one byte at a time, a few milliseconds apart.
class TRelay {
 public:
  ~TRelay() { Stop(); }
  bool Start(int listenPort, int upstreamPort);
  void Stop();
  std::atomic<bool> Bytewise{false};

 private:
  static sockaddr_in Address(int port);
  static bool SendAll(int fd, const char* data, ssize_t size, bool bytewise);
  void Run();
  int listen_ = -1, upstream_ = 0;
  std::vector<std::pair<int, int>> pairs_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
};

}  // namespace chaos
