// A clinic day of faults at random against the real programs: ZnPanel on an
// X server of its own, a PostgreSQL server of its own, znmsgd (reached by the
// panel through a relay of this program, which can hand the panel its frames
// byte by byte), kovaweb and a share folder, while a schedule of a content
// channel, a clip and a TV slot (the receiver's test mode) plays.
//
// A seeded generator picks the faults and their times; after each one ends
// the program checks within 15 s what a viewer sees: the panel runs, a call
// sent now is announced, the waiting area shows its lists and the media area
// moves. Between faults calls go out every 5 to 20 s; a call not announced
// within 2 s there is a hang, one not announced at all is lost.
//
//   ZN_CHAOS_SECONDS  length of the run (default 1800)
//   ZN_CHAOS_SEED     the generator's seed (default: from the clock)
//   ZN_CHAOS_KEEP     1: keep the work folder (logs, cores) also after a clean run
//
// Exit status 0 only without crashes, hangs, lost calls and checks that did
// not recover in time; every failure line carries the seed and the step.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "LivePanel.h"
#include "OwnServer.h"
#include "TestClinic.h"
#include "TestDisplay.h"
#include "TestMedia.h"
#include "TestProgram.h"
#include "XInput.h"
#include "msgclient/MsgFrame.h"
#include "platform/IniFile.h"

namespace {

// The demo clinic's panel and its first room.
const QString kPanelIp = QStringLiteral("192.168.10.50");
const QString kRoom = QStringLiteral("R01");
constexpr int kRecoveryMs = 15000;  // a viewer's patience after a fault
constexpr int kHangMs = 2000;       // a call's announcement in quiet times
constexpr int kScreenW = 1920, kScreenH = 1080;

// Set by SIGINT and SIGTERM: the run ends early and cleans up.
std::atomic<bool> g_stop{false};

// A program of the run: output read as it comes, so that no pipe fills,
// written to a log file, and its last 4 MB kept for the searches.
class TChild {
 public:
  TChild(const QString& binary, const QStringList& args, const QProcessEnvironment& env, const QString& dir,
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
  ~TChild() { Kill(); }
  void Pump() {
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
  bool Start(int listenPort, int upstreamPort) {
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
  void Stop() {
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
  std::atomic<bool> Bytewise{false};

 private:
  static sockaddr_in Address(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
  }
  static bool SendAll(int fd, const char* data, ssize_t size, bool bytewise) {
    for (ssize_t done = 0; done < size;) {
      const ssize_t n = ::send(fd, data + done, bytewise ? 1 : static_cast<size_t>(size - done), MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += n;
      if (bytewise) ::usleep(1500);
    }
    return true;
  }
  void Run() {
    char buffer[16384];
    while (!stop_) {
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
        if (down >= 0 && ::connect(up, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
          pairs_.push_back({down, up});
        } else {
          // No server behind: the panel's connection is reset at once.
          if (down >= 0) {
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
          const short events = fds[1 + 2 * i + (from == up ? 1 : 0)].revents;
          if (!ok || !(events & (POLLIN | POLLHUP | POLLERR))) continue;
          const ssize_t n = ::recv(from, buffer, sizeof buffer, MSG_DONTWAIT);
          if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
          ok = n > 0 && SendAll(from == down ? up : down, buffer, n, from == up && Bytewise);
        }
        if (!ok) closed.push_back(i);
      }
      for (auto it = closed.rbegin(); it != closed.rend(); ++it) {
        ::close(pairs_[*it].first);
        ::close(pairs_[*it].second);
        pairs_.erase(pairs_.begin() + static_cast<std::ptrdiff_t>(*it));
      }
    }
  }
  int listen_ = -1, upstream_ = 0;
  std::vector<std::pair<int, int>> pairs_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
};

// Distinct three-syllable names, so that each announcement can be told apart.
QString PatientName(int n) {
  static const QString first = QStringLiteral("김이박최정강조윤장임한오서신권황안송류홍");
  static const QString second = QStringLiteral("가나다라마바사아자차카타파하거너더러머버");
  return QString(first[n % first.size()]) + second[(n / first.size()) % second.size()] +
         second[(n / first.size() / second.size()) % second.size()];
}

// The panel's process and its descendants that are web engine helpers.
int WebEngineProcesses(qint64 root) {
  std::map<qint64, qint64> parent;
  std::map<qint64, QString> name;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool ok = false;
    const qint64 pid = entry.toLongLong(&ok);
    if (!ok) continue;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray text = stat.readAll();
    const qsizetype open = text.indexOf('('), close = text.lastIndexOf(')');
    if (open < 0 || close < 0) continue;
    name[pid] = QString::fromUtf8(text.mid(open + 1, close - open - 1));
    parent[pid] = text.mid(close + 2).split(' ').value(1).toLongLong();
  }
  int count = 0;
  for (const auto& [pid, comm] : name) {
    if (!comm.contains(QLatin1String("WebEng"))) continue;
    for (qint64 p = parent[pid], hops = 0; p > 1 && hops < 20; p = parent[p], ++hops)
      if (p == root) {
        ++count;
        break;
      }
  }
  return count;
}

struct TFigures {
  double RssMb = 0;
  int Files = 0, Threads = 0, WebEngine = 0;
};

TFigures Measure(qint64 pid) {
  return {ResidentMb(pid), OpenFiles(pid), Threads(pid), WebEngineProcesses(pid)};
}

// A small picture of a region: the mean colour of each cell of a grid.
std::vector<QRgb> Signature(const QImage& image, const QRect& area, int cols, int rows) {
  std::vector<QRgb> cells;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const QRect cell(area.x() + area.width() * c / cols, area.y() + area.height() * r / rows, area.width() / cols,
                       area.height() / rows);
      long long red = 0, green = 0, blue = 0, n = 0;
      for (int y = cell.top(); y <= cell.bottom(); y += 4)
        for (int x = cell.left(); x <= cell.right(); x += 4, ++n) {
          const QRgb p = image.pixel(x, y);
          red += qRed(p);
          green += qGreen(p);
          blue += qBlue(p);
        }
      cells.push_back(n ? qRgb(int(red / n), int(green / n), int(blue / n)) : 0);
    }
  return cells;
}

bool Differs(const std::vector<QRgb>& a, const std::vector<QRgb>& b) {
  if (a.size() != b.size()) return true;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::abs(qRed(a[i]) - qRed(b[i])) > 20 || std::abs(qGreen(a[i]) - qGreen(b[i])) > 20 ||
        std::abs(qBlue(a[i]) - qBlue(b[i])) > 20)
      return true;
  return false;
}

// The waiting lists' text: names and times are drawn in black or dark
// colours on the white of a room's list; the frames, headers and the
// background of the skin are lighter. Counts such pixels (every second one).
int TextPixels(const QImage& image, const QRect& area) {
  int dark = 0;
  for (int y = area.top(); y <= area.bottom(); y += 2)
    for (int x = area.left(); x <= area.right(); x += 2) {
      const QRgb p = image.pixel(x, y);
      if (std::max({qRed(p), qGreen(p), qBlue(p)}) < 90) ++dark;
    }
  return dark;
}

// What the middle of the media area shows: the content channel's movie is
// lime, the receiver's channel 9 yellow, the clip a test pattern.
const char* Seen(QRgb p) {
  const auto near = [p](int r, int g, int b) {
    return std::abs(qRed(p) - r) < 50 && std::abs(qGreen(p) - g) < 50 && std::abs(qBlue(p) - b) < 50;
  };
  if (near(0, 255, 0)) return "lime (channel)";
  if (near(255, 255, 0)) return "yellow (TV 9)";
  if (near(0, 0, 0)) return "black";
  if (near(255, 255, 255)) return "white";
  return "other (clip)";
}

enum class EFault {
  NoticeBurst,
  NoticeBytewise,
  DbStop,
  DbFreeze,
  DbTerminate,
  MsgServerKill,
  KovawebKill,
  ShareAway,
  Settings,
  Input,
  PanelRestart,
  Count
};

const char* FaultName(EFault f) {
  if (f == EFault::Count) return "start";
  static const char* const names[] = {"notice burst",   "notice bytewise", "db stop",    "db freeze",
                                      "db terminate",   "znmsgd kill",     "kovaweb kill", "share away",
                                      "settings",       "keys and mouse",  "panel restart"};
  return names[static_cast<int>(f)];
}

struct TKindStats {
  int Count = 0;
  int Unrecovered = 0;
  qint64 LongestRecoveryMs = 0;
};

class TChaos {
 public:
  TChaos(quint64 seed, int seconds) : seed_(seed), seconds_(seconds), random_(seed), callRandom_(seed + 1), busyRandom_(seed + 2) {}
  int Run();

 private:
  // Set-up.
  bool Prepare();
  QString PanelBinary();
  bool StartPanel();
  bool StartMessageServer();
  void StartKovaweb();
  // Time passes; output is read and the panel watched.
  void Pump();
  void Sleep(int ms);
  bool WaitPanel(const QString& text, qsizetype from, int ms, qint64* elapsed = nullptr);
  bool PanelAlive();
  void PanelEnded(const char* when);
  // Doctors and the tool.
  int Zncall(const QStringList& args);
  bool Notice(const QString& command, const QString& text);
  // A call sent now; its announcement's latency (-1: not within ms).
  qint64 Call(int ms);
  void Sql(const QString& sql);
  void SetOption(const QString& key, const QString& value);
  // The screen.
  QImage Screenshot();
  QRect ListArea() const;
  QRect MediaArea() const;
  // Checks and faults.
  bool Check(EFault kind, const QElapsedTimer& since);
  void Steady(int ms);
  void Inject(EFault kind);
  void Busy(int ms);
  void Fail(const QString& what);
  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  void Report(const TFigures& start, const TFigures& end, qint64 elapsedMs);

  quint64 seed_;
  int seconds_;
  // Faults and their parameters come from one generator, the times of the
  // quiet calls (which depend on how long checks take) from another, so that
  // a seed always gives the same faults in the same order.
  std::mt19937_64 random_;
  std::mt19937_64 callRandom_;
  std::mt19937_64 busyRandom_;
  int step_ = 0;
  QString stage_ = QStringLiteral("start");

  QTemporaryDir work_;
  TestDisplay display_;
  std::unique_ptr<OwnServer> db_;
  TestProductFolder folder_;
  TestMedia media_;
  QString share_;
  QProcessEnvironment env_;
  int relayPort_ = 0, msgPort_ = 0, webPort_ = 0;
  TRelay relay_;
  std::unique_ptr<TChild> panel_, msgd_, web_;
  int panelRuns_ = 0;
  qint64 panelWritten_ = 0;  // bytes of output of the panels that ended
  bool starting_ = false;
  bool leftList_ = false;

  std::map<EFault, TKindStats> kinds_;
  std::map<QString, int> seen_;  // media area screenshots by what they showed
  int calls_ = 0;  // names used
  QStringList faultCalls_;  // sent during a fault, not yet found announced
  int faultSent_ = 0, faultAnnounced_ = 0;
  int quietSent_ = 0, quietAnnounced_ = 0, probeSent_ = 0, probeAnnounced_ = 0;
  qint64 worstQuietLatency_ = 0;
  int crashes_ = 0, hangs_ = 0, lost_ = 0, unrecovered_ = 0, uncleanEnds_ = 0;
  QStringList failures_;
};

void TChaos::Fail(const QString& what) {
  const QString line = QStringLiteral("seed %1 step %2 (%3): %4").arg(seed_).arg(step_).arg(stage_, what);
  failures_ << line;
  std::fprintf(stderr, "CHAOS FAILURE: %s\n", line.toUtf8().constData());
}

void TChaos::Pump() {
  for (TChild* c : {panel_.get(), msgd_.get(), web_.get()})
    if (c) c->Pump();
}

void TChaos::Sleep(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms && !g_stop) {
    Pump();
    if (!PanelAlive()) return;
    // What is left may be gone by now (a panel restarted in between): never
    // a negative time, which as unsigned would sleep for ever.
    const qint64 rest = ms - t.elapsed();
    if (rest <= 0) return;
    QThread::msleep(static_cast<unsigned long>(std::min<qint64>(25, rest)));
  }
}

bool TChaos::WaitPanel(const QString& text, qsizetype from, int ms, qint64* elapsed) {
  QElapsedTimer t;
  t.start();
  for (;;) {
    Pump();
    if (panel_ && panel_->Has(text, from)) {
      if (elapsed) *elapsed = t.elapsed();
      return true;
    }
    if (t.elapsed() >= ms || !PanelAlive() || g_stop) return false;
    QThread::msleep(10);
  }
}

// Saves what a panel wrote, and on a crash its core's backtrace.
void TChaos::PanelEnded(const char* when) {
  panel_->WaitEnd(5000);
  const QString log = panel_->LogPath();
  panelWritten_ += panel_->Written();
  const bool crashed = panel_->Status() == QProcess::CrashExit;
  const bool terminated = QLatin1String(when) == QLatin1String("terminated");
  if (!crashed && panel_->Code() == 0 && terminated) return;
  // A signal, or an end nobody asked for, is a crash; a non-zero exit
  // after SIGTERM an unclean end.
  if (crashed || !terminated)
    ++crashes_;
  else
    ++uncleanEnds_;
  Fail(QStringLiteral("the panel ended %1: %2 %3; its output is in %4")
           .arg(QLatin1String(when), crashed ? QStringLiteral("by signal") : QStringLiteral("with exit code"))
           .arg(panel_->Code())
           .arg(log));
  std::fprintf(stderr, "last output:\n%s\n", panel_->Tail(3000).toUtf8().constData());
  const QFileInfoList cores = QDir(work_.path()).entryInfoList({"core*"}, QDir::Files);
  if (cores.isEmpty())
    std::fputs("no core file (core_pattern must be a plain file name for one to land in the work folder)\n", stderr);
  else if (QStandardPaths::findExecutable(QStringLiteral("gdb")).isEmpty())
    std::fputs("a core file is in the work folder; install gdb for its backtrace\n", stderr);
  for (const QFileInfo& core : cores) {
    QProcess gdb;
    gdb.setProcessChannelMode(QProcess::MergedChannels);
    gdb.start(QStringLiteral("gdb"), {"-batch", "-nx", "-ex", "bt 40", PanelBinary(), core.filePath()});
    gdb.waitForFinished(120000);
    std::fprintf(stderr, "backtrace of %s:\n%s\n", qPrintable(core.fileName()), gdb.readAll().constData());
    QFile::rename(core.filePath(), core.filePath() + QStringLiteral(".step%1").arg(step_));
  }
  work_.setAutoRemove(false);
}

bool TChaos::PanelAlive() {
  if (!panel_) return false;
  if (panel_->Running()) return true;
  PanelEnded("by itself");
  panel_.reset();
  // Started again, as the service manager does (not from inside a start).
  if (!starting_) {
    Sleep(2000);
    StartPanel();
  }
  return false;
}

int TChaos::Zncall(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(ZN_ZNCALL_BINARY), args + QStringList{"--port", QString::number(msgPort_), "--timeout", "3"});
  if (!p.waitForFinished(8000)) {
    p.kill();
    p.waitForFinished();
    return -1;
  }
  return p.exitCode();
}

bool TChaos::Notice(const QString& command, const QString& text) {
  QStringList args{command, "--to", kPanelIp};
  if (!text.isEmpty()) args << text;
  return Zncall(args) == 0;
}

qint64 TChaos::Call(int ms) {
  if (!panel_) return -1;
  const QString patient = PatientName(calls_++);
  const qsizetype from = panel_->Size();
  QElapsedTimer t;
  t.start();
  if (Zncall({"call", "--to", kPanelIp, "--room", kRoom, "--patient", patient}) != 0) return -1;
  const int left = static_cast<int>(std::max<qint64>(0, ms - t.elapsed()));
  if (!WaitPanel(QStringLiteral("call announced: %1 to %2").arg(patient, kRoom), from, left)) return -1;
  return t.elapsed();
}

void TChaos::Sql(const QString& sql) { db_->Sql(sql); }

void TChaos::SetOption(const QString& key, const QString& value) {
  // As the tool writes an option: the old row goes, the new one comes.
  Sql(QStringLiteral("DELETE FROM WQOPTION WHERE SETUPUSER = 'TVPANEL' AND SETUPSECT = '%1';"
                     "INSERT INTO WQOPTION VALUES ('ZADUZU', 'TVPANEL', '%1', '%2')")
          .arg(key, value));
}

QImage TChaos::Screenshot() {
  return GrabScreen(QStringLiteral(ZN_ZNGRAB_BINARY), env_, work_.filePath(QStringLiteral("screen.png")));
}

// The waiting area is 200 wide on its side; the advert strip is at the
// bottom. The regions keep clear of the borders and of the call popup.
QRect TChaos::ListArea() const {
  return leftList_ ? QRect(10, 60, 180, 760) : QRect(kScreenW - 190, 60, 180, 760);
}

QRect TChaos::MediaArea() const {
  return leftList_ ? QRect(240, 30, kScreenW - 280, 300) : QRect(40, 30, kScreenW - 280, 300);
}

QString TChaos::PanelBinary() {
  // A copy of its own, beside its pictures, voice pack, receiver library and
  // a content updater: the build may change under a long run, and the
  // backtrace needs the binary that ran.
  const QString bin = QFileInfo(QStringLiteral(ZN_PANEL_BINARY)).absolutePath();
  const QString own = folder_.Root() + QStringLiteral("/bin");
  if (!QFile::exists(own + QStringLiteral("/ZnPanel"))) {
    QDir().mkpath(own + QStringLiteral("/ContentsUpdate"));
    QFile::copy(QStringLiteral(ZN_PANEL_BINARY), own + QStringLiteral("/ZnPanel"));
    for (const char* sub : {"skin", "adv", "Wave", "KOVA", "ruffle", "ZnFlashHost", "libNorvel.Framework.Media.so"})
      QFile::link(bin + QLatin1Char('/') + QLatin1String(sub), own + QLatin1Char('/') + QLatin1String(sub));
    QFile updater(own + QStringLiteral("/ContentsUpdate/ZnContentsUpdate"));
    if (updater.open(QIODevice::WriteOnly)) updater.write("#!/bin/sh\nexit 0\n");
    updater.close();
    updater.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  return own + QStringLiteral("/ZnPanel");
}

bool TChaos::StartPanel() {
  ++panelRuns_;
  panel_ = std::make_unique<TChild>(PanelBinary(), QStringList{}, env_, work_.path(),
                                    work_.filePath(QStringLiteral("panel-%1.log").arg(panelRuns_)));
  const qsizetype registered = msgd_ ? msgd_->Size() : 0;
  starting_ = true;
  const bool ready = WaitPanel(QStringLiteral("ZnPanel: ready"), 0, 60000);
  starting_ = false;
  if (!ready) {
    if (panel_) Fail(QStringLiteral("the panel did not start within 60 s:\n") + panel_->Tail(3000));
    return false;
  }
  // Registered with the message server under its own address.
  QElapsedTimer t;
  t.start();
  while (msgd_ && !msgd_->Has(QStringLiteral("as ") + kPanelIp, registered) && t.elapsed() < 20000 && !g_stop) Sleep(50);
  return true;
}

bool TChaos::StartMessageServer() {
  msgd_ = std::make_unique<TChild>(QStringLiteral(ZN_ZNMSGD_BINARY),
                                   QStringList{"--listen", "127.0.0.1", "--port", QString::number(msgPort_)}, env_,
                                   work_.path(), work_.filePath(QStringLiteral("znmsgd.log")));
  QElapsedTimer t;
  t.start();
  while (!msgd_->Has(QStringLiteral("listening on"), 0) && msgd_->Running() && t.elapsed() < 10000) Sleep(20);
  return msgd_->Has(QStringLiteral("listening on"), 0);
}

void TChaos::StartKovaweb() {
  web_ = std::make_unique<TChild>(QStringLiteral(ZN_KOVAWEB_BINARY),
                                  QStringList{"--port", QString::number(webPort_), "--content", share_ + "/KOVA", "--quiet"},
                                  env_, work_.path(), work_.filePath(QStringLiteral("kovaweb.log")));
}

bool TChaos::Prepare() {
  if (!display_.Available()) {
    std::fputs("chaos: no Xvfb (scripts/setup)\n", stderr);
    return false;
  }
  if (!TestMedia::Available()) {
    std::fputs("chaos: no ffmpeg (scripts/setup)\n", stderr);
    return false;
  }
  db_ = std::make_unique<OwnServer>();
  if (!db_->Available()) {
    std::fputs("chaos: no PostgreSQL server of its own (scripts/setup)\n", stderr);
    return false;
  }
  relayPort_ = FreePort();
  msgPort_ = FreePort();
  while (msgPort_ == relayPort_) msgPort_ = FreePort();
  webPort_ = FreePort();
  // Short database time limits, so that a hung server shows quickly.
  db_->Point(folder_, 2, 3);

  // The share: a content package (a Flash movie), a clip whose every frame
  // differs (a test pattern) and a picture for the playlist.
  share_ = work_.filePath(QStringLiteral("share"));
  QDir().mkpath(share_ + QStringLiteral("/KOVA/1010010001"));
  QDir().mkpath(share_ + QStringLiteral("/clips"));
  if (!media_.Flash("start.swf", "lime", 6) || !media_.Picture("still.png", "red")) return false;
  QFile::copy(media_.Path("start.swf"), share_ + QStringLiteral("/KOVA/1010010001/start.swf"));
  QFile::copy(media_.Path("still.png"), share_ + QStringLiteral("/clips/still.png"));
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"), {"-y", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=s=320x240:r=25:d=8",
                                          "-c:v", "libx264", "-pix_fmt", "yuv420p", share_ + "/clips/moving.mp4"});
  if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
    std::fprintf(stderr, "chaos: ffmpeg: %s\n", ffmpeg.readAllStandardError().constData());
    return false;
  }
  TIniFile(folder_.System() + QStringLiteral("/registry.ini")).WriteString("SOFTWARE\\Norvel\\KOVA", "ShareDir", share_);
  // The receiver in its test mode for the TV slot.
  TIniFile ini(folder_.System() + QStringLiteral("/znpanel.ini"));
  ini.WriteBool(QStringLiteral("장치설정"), QStringLiteral("HDTV 사용"), true);
  ini.WriteString(QStringLiteral("장치설정"), QStringLiteral("HDTV 장치명"), QStringLiteral("Test Digital Receiver"));
  ini.WriteString(QStringLiteral("장치설정"), QStringLiteral("비디오 장치"), QStringLiteral("Test Video Capture"));

  // One schedule, all day: the content channel, the clip, TV channel 9.
  Sql(QStringLiteral(
          "UPDATE FOPTION SET SETUPVALUE = '%1' WHERE SETUPSECT = 'Live Service Port';"
          "DELETE FROM WQSCHSUB WHERE PCKEY = 'TVPANEL'; DELETE FROM WQSCHMAIN WHERE PCKEY = 'TVPANEL';"
          "DELETE FROM WQLIBSUB WHERE PCKEY = 'TVPANEL'; DELETE FROM WQLIBMAIN WHERE PCKEY = 'TVPANEL';"
          "INSERT INTO WQSCHMAIN VALUES ('TVPANEL', 1, '종일', 1);"
          "INSERT INTO WQSCHSUB VALUES ('TVPANEL', 1, 1, '건강채널', '채널', 0, 0, 6),"
          " ('TVPANEL', 1, 2, 'clips\\moving.mp4', 'FILE', 0, 0, 6), ('TVPANEL', 1, 3, '', 'TV', 9, 0, 6);"
          "INSERT INTO WQLIBMAIN VALUES ('TVPANEL', 3, '건강채널');"
          "INSERT INTO WQLIBSUB (PCKEY, WQLMID, WQLSSEQ, WQLSNAME, WQLSPATH) VALUES"
          " ('TVPANEL', 3, 1, '손 씻기', 'KOVA\\1010010001');")
          .arg(relayPort_));
  SetOption("INTRO ADD TIME", "0");
  SetOption("OUTTO ADD TIME", "0");
  SetOption("ISTUNERDIGITALMODE", "1");
  SetOption("TUNERINPUTTYPE", "1");
  SetOption("TELL TIME", "1");
  SetOption("FILELIST FILE0", share_ + "/clips/still.png");

  env_ = QProcessEnvironment::systemEnvironment();
  env_.insert("MRO2000_HOME", folder_.Base());
  env_.insert("ZN_SYSTEM_DIR", folder_.System());
  env_.insert("XDG_RUNTIME_DIR", folder_.Runtime());
  env_.insert("ZN_HOST_ADDRESSES", kPanelIp);
  env_.insert("ZN_NONINTERACTIVE", "1");
  env_.insert("DISPLAY", display_.Display());
  env_.insert("QT_QPA_PLATFORM", "xcb");
  env_.insert("ZN_AUDIO_SINK", "fakesink sync=true");
  env_.insert("ZN_LOG_SUMMARY_SECONDS", "0");
  env_.insert("ZN_RECEIVER_TEST", "1");
  env_.insert("ZN_RUFFLE_DIR", QFileInfo(QStringLiteral(ZN_PANEL_BINARY)).absolutePath() + "/ruffle");

  if (!relay_.Start(relayPort_, msgPort_)) {
    std::fputs("chaos: the relay cannot listen\n", stderr);
    return false;
  }
  if (!StartMessageServer()) {
    std::fputs("chaos: znmsgd did not start\n", stderr);
    return false;
  }
  StartKovaweb();
  return StartPanel();
}

// What a viewer sees after a fault, within the bound; false when something
// did not come back.
bool TChaos::Check(EFault kind, const QElapsedTimer& since) {
  stage_ = QStringLiteral("check after %1").arg(QLatin1String(FaultName(kind)));
  const auto left = [&] { return static_cast<int>(std::max<qint64>(0, kRecoveryMs - since.elapsed())); };
  // A call sent now is announced (the panel runs, is registered, and its
  // loop answers); one more every 3 s until the bound.
  bool announced = false;
  while (!announced && left() > 0 && !g_stop) {
    ++probeSent_;
    if (Call(std::min(3000, left())) >= 0) {
      announced = true;
      ++probeAnnounced_;
    } else if (left() > 0) {
      Sleep(std::min(500, left()));
    }
  }
  if (g_stop) return true;
  if (!announced) {
    Fail(QStringLiteral("no call announced within %1 s of the fault's end").arg(kRecoveryMs / 1000));
    return false;
  }
  // The waiting area shows its lists.
  bool lists = false;
  do {
    const QImage screen = Screenshot();
    lists = !screen.isNull() && TextPixels(screen, ListArea()) >= 40;
    if (!lists) Sleep(300);
  } while (!lists && left() > 0 && !g_stop);
  if (!lists && !g_stop) {
    Screenshot().save(work_.filePath(QStringLiteral("lists-step%1.png").arg(step_)));
    Fail(QStringLiteral("the waiting area is blank %1 s after the fault").arg(kRecoveryMs / 1000));
    return false;
  }
  // The media area moves: frames change, or the schedule goes on to its
  // next slot (6 s each), within the bound, watched for at least 12 s.
  const int watch = std::max(left(), 12000);
  QElapsedTimer t;
  t.start();
  std::vector<QRgb> first;
  bool moving = false;
  while (!moving && t.elapsed() < watch && PanelAlive() && !g_stop) {
    const QImage screen = Screenshot();
    if (screen.isNull()) continue;
    const std::vector<QRgb> now = Signature(screen, MediaArea(), 16, 4);
    ++seen_[Seen(screen.pixel(MediaArea().center().x(), MediaArea().bottom()))];
    if (first.empty())
      first = now;
    else
      moving = Differs(first, now);
    if (!moving) Sleep(400);
  }
  if (!moving && !g_stop) {
    Screenshot().save(work_.filePath(QStringLiteral("media-step%1.png").arg(step_)));
    Fail(QStringLiteral("the media area stood still for %1 s after the fault").arg(watch / 1000));
    return false;
  }
  return true;
}

// Quiet time: calls every 5 to 20 s, each announced within 2 s.
void TChaos::Steady(int ms) {
  stage_ = QStringLiteral("quiet time");
  static QElapsedTimer sinceCall;
  static int nextCall = 0;
  if (!sinceCall.isValid()) sinceCall.start();
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms && !g_stop) {
    if (sinceCall.elapsed() >= nextCall) {
      ++quietSent_;
      const qint64 latency = Call(kRecoveryMs);
      if (latency < 0) {
        ++lost_;
        Fail(QStringLiteral("call %1 was not announced within %2 s").arg(PatientName(calls_ - 1)).arg(kRecoveryMs / 1000));
      } else {
        ++quietAnnounced_;
        worstQuietLatency_ = std::max(worstQuietLatency_, latency);
        if (latency > kHangMs) {
          ++hangs_;
          Fail(QStringLiteral("the panel took %1 ms to announce a call").arg(latency));
        }
      }
      sinceCall.restart();
      nextCall = std::uniform_int_distribution<int>(5000, 20000)(callRandom_);
    }
    Sleep(static_cast<int>(std::min<qint64>(200, ms - t.elapsed())));
  }
}

// A fault's hold with the clinic going on: change notices, the tool's
// notices, disease requests and calls at random moments. Calls sent here
// are counted apart: while znmsgd is away they cannot arrive.
void TChaos::Busy(int ms) {
  QElapsedTimer t;
  t.start();
  const auto draw = [this](int low, int high) { return std::uniform_int_distribution<int>(low, high)(busyRandom_); };
  while (t.elapsed() < ms && !g_stop) {
    Sleep(std::min<int>(draw(500, 3000), static_cast<int>(std::max<qint64>(0, ms - t.elapsed()))));
    if (t.elapsed() >= ms) break;
    switch (draw(0, 4)) {
      case 0: Notice("changed", {}); break;
      case 1: Notice("notify", "SCREEN REFRESH"); break;
      case 2: Notice("notify", "SCHEDULE REFRESH"); break;
      case 3: Notice("disease", QStringLiteral("0 %1").arg(draw(1, 9))); break;
      default:
        faultCalls_ << PatientName(calls_);
        Zncall({"call", "--to", kPanelIp, "--room", kRoom, "--patient", PatientName(calls_++)});
        break;
    }
  }
}

void TChaos::Inject(EFault kind) {
  stage_ = QLatin1String(FaultName(kind));
  switch (kind) {
    case EFault::NoticeBurst:
    case EFault::NoticeBytewise: {
      relay_.Bytewise = kind == EFault::NoticeBytewise;
      const int n = Uniform(3, kind == EFault::NoticeBytewise ? 6 : 20);
      for (int i = 0; i < n; ++i) {
        switch (Uniform(0, 4)) {
          case 0: Notice("changed", {}); break;
          case 1: Notice("notify", "SCREEN REFRESH"); break;
          case 2: Notice("notify", "SCHEDULE REFRESH"); break;
          case 3: Notice("disease", QStringLiteral("0 %1").arg(Uniform(1, 9))); break;
          default: Zncall({"call", "--to", kPanelIp, "--room", kRoom, "--patient", PatientName(calls_++)}); break;
        }
        Sleep(Uniform(0, 300));
      }
      Sleep(Uniform(500, 3000));
      relay_.Bytewise = false;
      break;
    }
    case EFault::DbStop:
      db_->Stop();
      Busy(Uniform(2000, 15000));
      db_->Start();
      break;
    case EFault::DbFreeze:
      db_->Freeze();
      Busy(Uniform(2000, 15000));
      db_->Thaw();
      break;
    case EFault::DbTerminate:
      // Backends ended while the panel reads its lists after a notice.
      for (int i = Uniform(1, 3); i > 0; --i) {
        Notice("changed", {});
        QThread::msleep(static_cast<unsigned long>(Uniform(0, 60)));
        Sql("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE pid <> pg_backend_pid() "
            "AND datname = current_database()");
        Sleep(Uniform(200, 2000));
      }
      break;
    case EFault::MsgServerKill:
      msgd_->Signal(Uniform(0, 1) ? SIGKILL : SIGTERM);
      msgd_->WaitEnd(5000);
      msgd_->Kill();
      Sleep(Uniform(1000, 10000));
      if (!StartMessageServer()) Fail(QStringLiteral("znmsgd did not start again"));
      break;
    case EFault::KovawebKill:
      web_->Signal(SIGKILL);
      web_->WaitEnd(5000);
      Sleep(Uniform(1000, 5000));
      StartKovaweb();
      break;
    case EFault::ShareAway: {
      const QString away = share_ + QStringLiteral(".away");
      QDir().rename(share_, away);
      Busy(Uniform(3000, 15000));
      QDir().rename(away, share_);
      break;
    }
    case EFault::Settings: {
      // Rows as the tool's editors write them, then the tool's notice.
      bool schedule = false;
      for (int i = Uniform(1, 3); i > 0; --i) {
        switch (Uniform(0, 6)) {
          case 0:
            leftList_ = !leftList_;
            SetOption("W LEFTLIST", leftList_ ? "1" : "0");
            break;
          case 1:
            SetOption("W COL", QString::number(Uniform(1, 3)));
            SetOption("W ROW", QString::number(Uniform(1, 3)));
            break;
          case 2:
            SetOption(Uniform(0, 1) ? "PATILF Size" : "JINF Size", QString::number(Uniform(8, 30)));
            SetOption("PATILF Bold", Uniform(0, 1) ? "1" : "0");
            break;
          case 3: {
            // One to four rooms; the first is always R01.
            const int rooms = Uniform(1, 4);
            Sql("DELETE FROM WQOPTION WHERE SETUPUSER = 'TVPANEL' AND SETUPSECT LIKE 'TVVIEW PCLIST%'");
            for (int r = 0; r < rooms; ++r)
              Sql(QStringLiteral("INSERT INTO WQOPTION VALUES ('ZADUZU', 'TVPANEL', 'TVVIEW PCLIST%1', 'R0%2')")
                      .arg(r)
                      .arg(r + 1));
            break;
          }
          case 4: {
            Sql("DELETE FROM WQOPTION WHERE SETUPUSER = 'TVPANEL' AND SETUPSECT LIKE 'FILELIST FILE%'");
            const QStringList files{share_ + "/clips/still.png", share_ + "/clips/moving.mp4"};
            for (int f = Uniform(1, 2) - 1; f >= 0; --f) SetOption(QStringLiteral("FILELIST FILE%1").arg(f), files[f]);
            break;
          }
          default:
            // The schedule's slots get new lengths (4 to 8 s) and order.
            Sql(QStringLiteral("UPDATE WQSCHSUB SET WQSSSEC = %1 WHERE PCKEY = 'TVPANEL' AND WQSMID = 1")
                    .arg(Uniform(4, 8)));
            schedule = true;
            break;
        }
      }
      Notice("notify", schedule ? "SCHEDULE REFRESH" : "SCREEN REFRESH");
      Sleep(Uniform(500, 3000));
      break;
    }
    case EFault::Input: {
      XInput input(display_.Display());
      if (!input.Available()) break;
      // Keys of the media controller (Tab changes the mode), arrows, the
      // menu's refresh keys, and the pointer over the media area.
      static const unsigned long keys[] = {0xFF09, 0xFF52, 0xFF54, 0xFF51, 0xFF53, 0xFFC2, 0xFFC3, 0x66, 0x62, 0x20};
      bool tab = false;
      for (int i = Uniform(3, 12); i > 0; --i) {
        if (Uniform(0, 1)) {
          const unsigned long key = keys[Uniform(0, std::size(keys) - 1)];
          tab = tab || key == 0xFF09;
          input.Key(key);
        } else {
          const QRect media = MediaArea();
          input.MoveTo(Uniform(media.left(), media.right()), Uniform(media.top(), kScreenH - 250));
        }
        Sleep(Uniform(50, 800));
      }
      input.MoveTo(kScreenW / 2, 5);
      // The schedule is the clinic's programme again, as after the tool's
      // save: a mode chosen by hand otherwise stays.
      if (tab) Notice("notify", "SCHEDULE REFRESH");
      Sleep(1000);
      break;
    }
    case EFault::PanelRestart: {
      if (!panel_) break;
      // One time in three the signal comes while the database hangs.
      const bool hung = Uniform(0, 2) == 0;
      if (hung) db_->Freeze();
      panel_->Signal(SIGTERM);
      if (!panel_->WaitEnd(15000)) {
        ++hangs_;
        Fail(QStringLiteral("the panel did not end within 15 s of SIGTERM"));
        panel_->Signal(SIGABRT);
        panel_->WaitEnd(30000);
      }
      PanelEnded("terminated");
      panel_.reset();
      if (hung) db_->Thaw();
      Sleep(Uniform(1000, 5000));
      StartPanel();
      break;
    }
    case EFault::Count: break;
  }
}

void TChaos::Report(const TFigures& start, const TFigures& end, qint64 elapsedMs) {
  std::printf("\nchaos: seed %llu, %lld s, %d faults, panel started %d times\n", seed_, elapsedMs / 1000, step_,
              panelRuns_);
  std::printf("%-18s %6s %12s %12s\n", "fault", "count", "unrecovered", "longest_s");
  for (const auto& [kind, s] : kinds_)
    std::printf("%-18s %6d %12d %12.1f\n", FaultName(kind), s.Count, s.Unrecovered, s.LongestRecoveryMs / 1000.0);
  std::printf("calls in quiet time: %d sent, %d announced (slowest %lld ms)\n", quietSent_, quietAnnounced_,
              static_cast<long long>(worstQuietLatency_));
  std::printf("calls after faults:  %d sent, %d announced\n", probeSent_, probeAnnounced_);
  std::printf("calls during faults: %d sent, %d announced\n", faultSent_, faultAnnounced_);
  const qint64 written = panelWritten_ + (panel_ ? panel_->Written() : 0);
  std::printf("panel output: %.0f kB per hour\n", elapsedMs > 0 ? written / 1024.0 * 3600000.0 / elapsedMs : 0.0);
  if (g_stop) std::printf("stopped early by a signal\n");
  std::printf("crashes %d, hangs %d, calls lost %d, checks not recovered %d, unclean ends %d\n", crashes_, hangs_, lost_,
              unrecovered_, uncleanEnds_);
  QStringList seen;
  for (const auto& [what, n] : seen_) seen << QStringLiteral("%1 %2").arg(what).arg(n);
  std::printf("media area in the checks' screenshots: %s\n", qPrintable(seen.join(QStringLiteral(", "))));
  std::printf("%-8s %10s %10s %10s %12s\n", "", "rss_mb", "files", "threads", "web_engine");
  std::printf("%-8s %10.1f %10d %10d %12d\n", "start", start.RssMb, start.Files, start.Threads, start.WebEngine);
  std::printf("%-8s %10.1f %10d %10d %12d\n", "end", end.RssMb, end.Files, end.Threads, end.WebEngine);
  for (const QString& f : failures_) std::printf("FAILED %s\n", f.toUtf8().constData());
  if (!failures_.isEmpty())
    std::printf("repeat with ZN_CHAOS_SEED=%llu ZN_CHAOS_SECONDS=%d; logs in %s\n", seed_, seconds_,
                qPrintable(work_.path()));
  std::fflush(stdout);
}

int TChaos::Run() {
  std::printf("chaos: seed %llu, %d s (ZN_CHAOS_SEED, ZN_CHAOS_SECONDS)\n", seed_, seconds_);
  std::fflush(stdout);
  if (!work_.isValid() || !Prepare()) {
    std::fprintf(stderr, "chaos: the set-up failed\n");
    work_.setAutoRemove(false);
    return 2;
  }
  stage_ = QStringLiteral("first check");
  QElapsedTimer settled;
  settled.start();
  Sleep(3000);
  if (!Check(EFault::Count, settled)) {
    std::fprintf(stderr, "chaos: the panel does not pass the check before any fault; work folder %s\n",
                 qPrintable(work_.path()));
    work_.setAutoRemove(false);
    return 2;
  }
  const TFigures start = panel_ ? Measure(panel_->Pid()) : TFigures{};
  QElapsedTimer clock;
  clock.start();
  // Weights of the kinds: notices and settings come most often.
  const std::vector<int> weights{4, 2, 1, 1, 2, 1, 1, 1, 3, 2, 1};
  std::discrete_distribution<int> pick(weights.begin(), weights.end());
  std::vector<EFault> firstRound;
  while (clock.elapsed() < seconds_ * 1000LL && !g_stop) {
    Steady(Uniform(2000, 8000));
    if (clock.elapsed() >= seconds_ * 1000LL) break;
    // The first round has every kind once, in an order of the seed, so that
    // a short run meets them all; then the weights choose.
    if (step_ == 0) {
      for (int k = 0; k < static_cast<int>(EFault::Count); ++k) firstRound.push_back(static_cast<EFault>(k));
      std::shuffle(firstRound.begin(), firstRound.end(), random_);
    }
    const EFault kind = step_ < static_cast<int>(firstRound.size()) ? firstRound[static_cast<size_t>(step_)]
                                                                     : static_cast<EFault>(pick(random_));
    ++step_;
    std::printf("step %d at %lld s: %s\n", step_, clock.elapsed() / 1000, FaultName(kind));
    std::fflush(stdout);
    Inject(kind);
    QElapsedTimer since;
    since.start();
    TKindStats& s = kinds_[kind];
    ++s.Count;
    const bool recovered = Check(kind, since);
    // Calls sent during the fault: announced by now, or lost to it.
    for (const QString& name : std::as_const(faultCalls_)) {
      ++faultSent_;
      if (panel_ && panel_->Has(QStringLiteral("call announced: %1 to").arg(name), 0)) ++faultAnnounced_;
    }
    faultCalls_.clear();
    if (recovered) {
      s.LongestRecoveryMs = std::max(s.LongestRecoveryMs, since.elapsed());
    } else {
      ++s.Unrecovered;
      ++unrecovered_;
    }
  }
  Steady(3000);
  const TFigures end = panel_ ? Measure(panel_->Pid()) : TFigures{};
  const qint64 elapsed = clock.elapsed();
  if (panel_) {
    panel_->Signal(SIGTERM);
    if (!panel_->WaitEnd(15000)) {
      ++hangs_;
      Fail(QStringLiteral("the panel did not end within 15 s of SIGTERM"));
    }
    PanelEnded("terminated");
    panel_->Kill();
    panel_.reset();
  }
  Report(start, end, elapsed);
  if (qEnvironmentVariableIntValue("ZN_CHAOS_KEEP") == 1 || !failures_.isEmpty()) work_.setAutoRemove(false);
  return failures_.isEmpty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::signal(SIGINT, [](int) { g_stop = true; });
  std::signal(SIGTERM, [](int) { g_stop = true; });
  // Cores of crashed programs land in the work folder (core_pattern "core").
  rlimit core{};
  getrlimit(RLIMIT_CORE, &core);
  core.rlim_cur = core.rlim_max;
  setrlimit(RLIMIT_CORE, &core);
  bool ok = false;
  const int seconds = qEnvironmentVariableIntValue("ZN_CHAOS_SECONDS", &ok);
  const QByteArray seedText = qgetenv("ZN_CHAOS_SEED");
  const quint64 seed = seedText.isEmpty() ? static_cast<quint64>(QDateTime::currentMSecsSinceEpoch()) : seedText.toULongLong();
  TChaos chaos(seed, ok && seconds > 0 ? seconds : 1800);
  return chaos.Run();
}
