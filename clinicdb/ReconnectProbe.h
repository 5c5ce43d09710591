#pragma once
// While the database server cannot be reached, statements fail at once with
// the reason instead of waiting in the driver, and a thread of this probe
// tries to connect every couple of seconds with the settings of the last good
// connection. Once the probe gets through, the next statement reconnects for
// real on the program's own thread.
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class TReconnectProbe {
 public:
  TReconnectProbe() = default;
  ~TReconnectProbe();
  TReconnectProbe(const TReconnectProbe&) = delete;
  TReconnectProbe& operator=(const TReconnectProbe&) = delete;

  // One connection attempt, closed again at once; runs on the probe's
  // thread, so it must not touch the program's own connection.
  using TAttempt = std::function<bool()>;
  // An attempt through the ODBC driver manager with this connection string
  // (with its password).
  static TAttempt OdbcAttempt(const QString& connectionString, int loginTimeoutSec);

  // The server stopped answering: run attempt every intervalMs until it
  // connects. Without an attempt every statement tries by itself.
  void Begin(TAttempt attempt, const QString& reason, int intervalMs = 2000);
  void Begin(const QString& connectionString, int loginTimeoutSec, const QString& reason, int intervalMs = 2000) {
    Begin(connectionString.isEmpty() ? TAttempt() : OdbcAttempt(connectionString, loginTimeoutSec), reason,
          intervalMs);
  }
  // The program is connected again: the probe stops.
  void End();
  // An outage is on and the probe has not got through yet.
  bool Blocking() const { return active_ && !reachable_; }
  bool Active() const { return active_; }
  const QString& Reason() const { return reason_; }
  // Attempts made since Begin (for tests).
  int Attempts() const { return attempts_; }

 private:
  void Stop();
  void Run(TAttempt attempt, int intervalMs);

  bool active_ = false;
  QString reason_;
  std::atomic<bool> reachable_{false};
  std::atomic<int> attempts_{0};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};
