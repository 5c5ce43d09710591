/*
 * Finds this process's connected stream sockets through /proc/self/fd. A background thread,
 * started by the first Arm, shuts a call's sockets down when Disarm does not come before the
 * deadline. Arm, Disarm and the thread share the armed state, the deadline and the socket list
 * under one mutex, and the destructor stops and joins the thread.
 */
#include "platform/SocketWatchdog.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <utility>
#include <cstdlib>
#include <sys/socket.h>
#include <sys/stat.h>

namespace Sockets {

namespace {

// The socket behind a descriptor, or nothing (not a connected stream socket).
bool Identify(int fd, TSocketId& id) {
  struct stat st {};
  // Non-sockets, datagram sockets and sockets without a peer (listening or unconnected) are all
  // rejected.
  if (::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
  int type = 0;
  socklen_t typeLength = sizeof type;
  if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeLength) != 0 || type != SOCK_STREAM) return false;
  sockaddr_storage peer {};
  socklen_t peerLength = sizeof peer;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0) return false;
  id = {fd, static_cast<unsigned long>(st.st_ino), peer.ss_family};
  return true;
}

}  // namespace

std::vector<TSocketId> Connected() {
  std::vector<TSocketId> result;
  const QStringList entries = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    bool ok = false;
    const int fd = entry.toInt(&ok);
    TSocketId id;
    // Descriptors closed since the listing fail fstat and are skipped.
    if (ok && Identify(fd, id)) result.push_back(id);
  }
  return result;
}

std::vector<TSocketId> OpenedSince(const std::vector<TSocketId>& before) {
  std::vector<TSocketId> network, local;
  for (const TSocketId& id : Connected()) {
    if (std::find(before.begin(), before.end(), id) != before.end()) continue;
    (id.Family == AF_UNIX ? local : network).push_back(id);
  }
  // Network sockets are preferred, so a local connection opened during the call is watched only
  // when no network socket appeared.
  return network.empty() ? local : network;
}

bool Shutdown(const TSocketId& socket) {
  TSocketId now;
  // The inode check refuses a descriptor number that was closed and reused for another socket.
  if (!Identify(socket.Fd, now) || now.Inode != socket.Inode) return false;
  return ::shutdown(socket.Fd, SHUT_RDWR) == 0;
}

}  // namespace Sockets

TSocketWatchdog::~TSocketWatchdog() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void TSocketWatchdog::Arm(const std::vector<Sockets::TSocketId>& sockets, int timeoutMs) {
  if (timeoutMs <= 0 || sockets.empty()) return;
  {
    std::lock_guard lock(mutex_);
    // Re-arming replaces the sockets and the deadline and clears an earlier fired result.
    sockets_ = sockets;
    deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    armed_ = true;
    fired_ = false;
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  changed_.notify_all();
}

bool TSocketWatchdog::Disarm() {
  std::lock_guard lock(mutex_);
  armed_ = false;
  // Reads and clears fired_ together, so each firing is reported to one Disarm only.
  return std::exchange(fired_, false);
}

void TSocketWatchdog::Run() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    if (!armed_) {
      changed_.wait(lock);
      continue;
    }
    // The armed and time checks guard against spurious wakeups and against a re-arm that moved the
    // deadline later during the wait.
    if (changed_.wait_until(lock, deadline_) == std::cv_status::timeout && armed_ &&
        std::chrono::steady_clock::now() >= deadline_) {
      // Under the lock: the caller cannot disarm and reuse the descriptors
      // meanwhile.
      for (const Sockets::TSocketId& socket : sockets_) Sockets::Shutdown(socket);
      armed_ = false;
      fired_ = true;
    }
  }
}
