#pragma once
// While the database server cannot be reached, statements fail at once with
// the reason instead of waiting in the driver, and a thread of this probe
// tries to connect every couple of seconds with the settings of the last good
// connection. Once the probe gets through, the next statement reconnects for
// real on the program's own thread.
#include <QString>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class TReconnectProbe {
 public:
  TReconnectProbe() = default;
  ~TReconnectProbe();
  TReconnectProbe(const TReconnectProbe&) = delete;
  TReconnectProbe& operator=(const TReconnectProbe&) = delete;

  // The server stopped answering: probe with this connection string (with
  // its password) every intervalMs until it connects.
  void Begin(const QString& connectionString, int loginTimeoutSec, const QString& reason, int intervalMs = 2000);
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
  void Run(std::string connectionString, int loginTimeoutSec, int intervalMs);

  bool active_ = false;
  QString reason_;
  std::atomic<bool> reachable_{false};
  std::atomic<int> attempts_{0};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};
