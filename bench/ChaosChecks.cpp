// The chaos run's checks of what a viewer sees after a fault (a call is
// announced, the waiting area shows its lists, the media area moves), the
// panel's figures and the report.
#include <QDir>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ChaosBench.h"
#include "LivePanel.h"
#include "TestProgram.h"

namespace chaos {
namespace {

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

}  // namespace

TFigures Measure(qint64 pid) {
  return {ResidentMb(pid), OpenFiles(pid), Threads(pid), WebEngineProcesses(pid)};
}

namespace {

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
// Pixels of writing on the lists' light background: dark ones, or the
// strong colours of the kinds of wait (small coloured names have few dark
// pixels).
int TextPixels(const QImage& image, const QRect& area) {
  int text = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb p = image.pixel(x, y);
      const int high = std::max({qRed(p), qGreen(p), qBlue(p)}), low = std::min({qRed(p), qGreen(p), qBlue(p)});
      if (high < 90 || (high - low > 100 && low < 120)) ++text;
    }
  return text;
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

}  // namespace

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

}  // namespace chaos
