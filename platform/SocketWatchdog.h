#pragma once
// Time limits for blocking calls on sockets that a library owns (a database
// driver's connection). The sockets a call opened are found by comparing the
// process's connected sockets before and after it; while a later call is
// armed, the watchdog's thread shuts those sockets down once the deadline
// passes, so that the blocked read returns with an error: a hung server or a
// dead network path then ends like a closed connection.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace Sockets {

struct TSocketId {
  int Fd = -1;
  unsigned long Inode = 0;  // tells a reused descriptor from the original
  int Family = 0;           // of the peer: AF_INET, AF_INET6, AF_UNIX
  bool operator==(const TSocketId&) const = default;
};

// The process's connected stream sockets.
std::vector<TSocketId> Connected();
// The sockets of now that were not in before; network sockets when there are
// any, else the local ones.
std::vector<TSocketId> OpenedSince(const std::vector<TSocketId>& before);
// Shuts the socket down for reading and writing, if the descriptor still is
// that socket; true when it did.
bool Shutdown(const TSocketId& socket);

}  // namespace Sockets

class TSocketWatchdog {
 public:
  TSocketWatchdog() = default;
  ~TSocketWatchdog();
  TSocketWatchdog(const TSocketWatchdog&) = delete;
  TSocketWatchdog& operator=(const TSocketWatchdog&) = delete;

  // Shuts the sockets down when Disarm has not been called within timeoutMs.
  // A timeout of 0 or no sockets arm nothing.
  void Arm(const std::vector<Sockets::TSocketId>& sockets, int timeoutMs);
  // True when the deadline passed and the sockets were shut down.
  bool Disarm();

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;
  bool stop_ = false;
  bool armed_ = false;
  bool fired_ = false;
  std::chrono::steady_clock::time_point deadline_;
  std::vector<Sockets::TSocketId> sockets_;
};
