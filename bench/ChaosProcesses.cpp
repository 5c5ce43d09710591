// The programs of a chaos run and the relay between the panel and znmsgd.
#include "ChaosProcesses.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace chaos {

// Stdout and stderr go merged into one log opened for appending; the start is awaited for up to 10
// s, and the pid is read only after that wait.
TChild::TChild(const QString& binary, const QStringList& args, const QProcessEnvironment& env, const QString& dir,
               const QString& log)
    : log_(log) {
  log_.open(QIODevice::WriteOnly | QIODevice::Append);
  process_.setProcessEnvironment(env);
  process_.setWorkingDirectory(dir);
  process_.setProcessChannelMode(QProcess::MergedChannels);
  process_.start(binary, args);
  process_.waitForStarted(10000);
  pid_ = process_.processId();
}

// Characters beyond 4 M in out_ are cut back to the last 2 M. For example, at 4,200,000 chars,
// 2,102,848 are dropped and added to trimmed_, so positions from Size() and Has() stay counted
// from the program's first output. written_ counts bytes, not characters.
void TChild::Pump() {
  // Bounded: a program that writes without pause must not hold the run.
  for (int i = 0; i < 64 && process_.state() != QProcess::NotRunning && process_.waitForReadyRead(0); ++i) {
  }
  const QByteArray bytes = process_.readAll();
  if (bytes.isEmpty()) return;
  log_.write(bytes);
  log_.flush();
  written_ += bytes.size();
  out_ += QString::fromUtf8(bytes);
  if (out_.size() > 4 * 1024 * 1024) {
    const qsizetype cut = out_.size() - 2 * 1024 * 1024;
    out_.remove(0, cut);
    trimmed_ += cut;
  }
}

// Returns false when bind or listen fails on the loopback port, and then no thread is started.
bool TRelay::Start(int listenPort, int upstreamPort) {
  upstream_ = upstreamPort;
  // Close-on-exec: a program started later must not hold the relay's
  // sockets open after the relay closes them.
  listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a = Address(listenPort);
  if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 16) != 0) return false;
  thread_ = std::thread([this] { Run(); });
  return true;
}

// The pairs are closed only after the join, so Run never polls a closed descriptor. The join waits
// at most about one 50 ms poll.
void TRelay::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  for (const auto& [down, up] : pairs_) {
    ::close(down);
    ::close(up);
  }
  pairs_.clear();
  if (listen_ >= 0) ::close(listen_);
  listen_ = -1;
}

sockaddr_in TRelay::Address(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// A send of zero or less ends with false; MSG_NOSIGNAL turns a closed peer into that error rather
// than SIGPIPE. Bytewise, 1000 bytes take at least 1.5 s.
bool TRelay::SendAll(int fd, const char* data, ssize_t size, bool bytewise) {
  for (ssize_t done = 0; done < size;) {
    const ssize_t n = ::send(fd, data + done, bytewise ? 1 : static_cast<size_t>(size - done), MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += n;
    if (bytewise) ::usleep(1500);
  }
  return true;
}

void TRelay::Run() {
  char buffer[16384];
  while (!stop_) {
    // The poll set is rebuilt each turn: the listener at 0, then pair i's panel side at 1+2i and
    // znmsgd side at 2+2i.
    std::vector<pollfd> fds{{listen_, POLLIN, 0}};
    for (const auto& [down, up] : pairs_) {
      fds.push_back({down, POLLIN, 0});
      fds.push_back({up, POLLIN, 0});
    }
    if (::poll(fds.data(), fds.size(), 50) <= 0) continue;
    // Only the pairs polled above; one accepted now waits for the next poll.
    const size_t polled = pairs_.size();
    if (fds[0].revents & POLLIN) {
      const int down = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      const int up = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in a = Address(upstream_);
      // The upstream connect blocks, so a refused connection shows at once.
      if (down >= 0 && ::connect(up, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        pairs_.push_back({down, up});
      } else {
        // No server behind: the panel's connection is reset at once.
        if (down >= 0) {
          // Linger on with zero time makes close send a reset instead of an orderly end.
          const linger reset{1, 0};
          ::setsockopt(down, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
          ::close(down);
        }
        ::close(up);
      }
    }
    std::vector<size_t> closed;
    for (size_t i = 0; i < polled; ++i) {
      const auto [down, up] = pairs_[i];
      bool ok = true;
      for (const int from : {down, up}) {
        // Pair 2's panel side is read from fds[5], its znmsgd side from fds[6].
        const short events = fds[1 + 2 * i + (from == up ? 1 : 0)].revents;
        if (!ok || !(events & (POLLIN | POLLHUP | POLLERR))) continue;
        const ssize_t n = ::recv(from, buffer, sizeof buffer, MSG_DONTWAIT);
        // A read of zero (peer closed) or an error sets ok false, which also skips the other
        // direction and closes the pair.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        ok = n > 0 && SendAll(from == down ? up : down, buffer, n, from == up && Bytewise);
      }
      if (!ok) closed.push_back(i);
    }
    // Erased from the highest index down, so the indices still to erase stay valid.
    for (auto it = closed.rbegin(); it != closed.rend(); ++it) {
      ::close(pairs_[*it].first);
      ::close(pairs_[*it].second);
      pairs_.erase(pairs_.begin() + static_cast<std::ptrdiff_t>(*it));
    }
  }
}

}  // namespace chaos
