// Every change between two playlist items in the running panel's media area,
// seen from outside. The panel (on its own X server, 1920 x 1080) plays with
// repeat on a playlist of nine items, each of one pure colour, in which every
// ordered pair of kinds follows once (video, picture, Flash movie: V>V, V>P,
// P>P, P>F, F>F, F>V, V>F, F>P, P>V). ffmpeg captures a stripe across the
// screen at 50 frames a second from before the panel starts until
// ZN_GAPLESS_SECONDS (default 60) after it is ready.
//
// Each captured frame is taken as the item whose colour fills the media part
// of the stripe, or else as black, white, a stale item (the colour of an item
// other than the two, or the old one back for less than 300 ms after
// something else) or something else (a mix, an error page, a partial
// paint). A change from item A to item B lasts from A's last frame to B's
// first: every frame in between showed neither (a frame of only A and B, a
// partial paint of B over A, is not counted). Reported per kind of change:
// the median and worst of that time, and what the frames in between showed;
// the first change into a Flash movie apart (its view starts then), and how
// long each kind of item stayed on screen. ZN_GAPLESS_VERBOSE=1 lists every
// change with its frames in between (k black, w white, 0-8 the item of a
// stale frame, ? other).
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <map>
#include <vector>

#include "BenchMain.h"
#include "LivePanel.h"
#include "TestMedia.h"

namespace {

struct TItem {
  char kind;  // 'V' video, 'P' picture, 'F' Flash movie
  const char* file;
  QRgb colour;
};

// The playlist: a cycle over the three kinds holding each ordered pair once.
const std::array<TItem, 9> kItems = {{
    {'V', "red.mp4", 0xFF0000},
    {'V', "lime.mp4", 0x00FF00},
    {'P', "blue.jpg", 0x0000FF},
    {'P', "yellow.bmp", 0xFFFF00},
    {'F', "magenta.swf", 0xFF00FF},
    {'F', "cyan.swf", 0x00FFFF},
    {'V', "orange.mp4", 0xFF8000},
    {'F', "violet.swf", 0x8000FF},
    {'P', "spring.png", 0x00FF80},
}};
constexpr int kCount = int(kItems.size());
constexpr int kBlack = kCount, kWhite = kCount + 1, kUnknown = -1;
constexpr double kItemSeconds = 1;  // videos and movies; pictures by znpanel.ini

// The capture: a stripe of the screen, 1920 x 32 around row kStripeY, kept
// at every 4th pixel (480 x 8) by ffmpeg.
constexpr int kFrameMs = 20;
constexpr int kStripeY = 440 - 16;  // the middle of the media area (1140 x 870 at the top left)
constexpr int kW = 480, kH = 8, kFrameBytes = kW * kH * 3;

int seconds = 60;
QTemporaryDir* work = nullptr;
TestMedia* media = nullptr;

// The palette entry (items, black, white) a pixel is near, or kUnknown.
int Classify(const uchar* p) {
  static std::vector<QRgb> palette = [] {
    std::vector<QRgb> all;
    for (const TItem& item : kItems) all.push_back(item.colour);
    all.push_back(0x000000);
    all.push_back(0xFFFFFF);
    return all;
  }();
  for (int i = 0; i < int(palette.size()); ++i) {
    const QRgb c = palette[i];
    if (std::abs(p[0] - qRed(c)) <= 56 && std::abs(p[1] - qGreen(c)) <= 56 && std::abs(p[2] - qBlue(c)) <= 56) return i;
  }
  return kUnknown;
}

struct TFrame {
  int label = kUnknown;  // a palette entry filling the area, or kUnknown
  int first = kUnknown, second = kUnknown;  // the two most frequent entries
  double share2 = 0;                        // their share together
};

// The frames of the capture, each taken as what filled the media columns.
std::vector<TFrame> ReadCapture(const QByteArray& raw, int& x0, int& x1) {
  const int frames = int(raw.size() / kFrameBytes);
  const auto pixel = [&](int f, int y, int x) { return reinterpret_cast<const uchar*>(raw.constData()) + qsizetype(f) * kFrameBytes + (y * kW + x) * 3; };
  // The media columns: those that showed an item in most frames, the widest
  // run of them, less a margin.
  std::vector<int> itemFrames(kW, 0);
  for (int f = 0; f < frames; ++f)
    for (int x = 0; x < kW; ++x) {
      bool all = true;
      for (int y = 0; y < kH && all; ++y) all = Classify(pixel(f, y, x)) >= 0 && Classify(pixel(f, y, x)) < kCount;
      if (all) ++itemFrames[x];
    }
  const int most = *std::max_element(itemFrames.begin(), itemFrames.end());
  x0 = x1 = 0;
  for (int x = 0, start = -1; x <= kW; ++x) {
    const bool in = x < kW && itemFrames[x] >= most / 2 && most > 0;
    if (in && start < 0) start = x;
    if (!in && start >= 0) {
      if (x - start > x1 - x0) x0 = start, x1 = x;
      start = -1;
    }
  }
  const int margin = (x1 - x0) / 20;
  x0 += margin;
  x1 -= margin;
  std::vector<TFrame> out(frames);
  for (int f = 0; f < frames; ++f) {
    std::array<int, kCount + 2> counts{};
    int all = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = x0; x < x1; ++x, ++all)
        if (const int c = Classify(pixel(f, y, x)); c >= 0) ++counts[c];
    if (all == 0) continue;
    TFrame& frame = out[f];
    for (int c = 0; c < kCount + 2; ++c) {
      if (frame.first < 0 || counts[c] > counts[frame.first]) {
        frame.second = frame.first;
        frame.first = c;
      } else if (frame.second < 0 || counts[c] > counts[frame.second]) {
        frame.second = c;
      }
    }
    frame.share2 = double(counts[frame.first] + counts[frame.second]) / all;
    if (counts[frame.first] >= 0.85 * all) frame.label = frame.first;
  }
  return out;
}

struct TChange {
  int from = 0, to = 0;
  int at = 0;  // frame of the first frame of the new item
  int black = 0, white = 0, stale = 0, other = 0;
  QString seen;  // the frames in between: k black, w white, 0-8 a stale item, ? other
  int Gap() const { return black + white + stale + other; }
};

struct TAnalysis {
  std::vector<TChange> changes;
  std::map<char, std::vector<int>> shownFrames;  // per kind of item, whole passes
  int skips = 0;                                  // changes to an item out of order
  int firstItem = -1;
};

TAnalysis Analyse(const std::vector<TFrame>& frames) {
  TAnalysis a;
  // Runs of one label.
  struct TRun {
    int label, start, end;
  };
  std::vector<TRun> runs;
  for (int f = 0; f < int(frames.size()); ++f) {
    if (!runs.empty() && runs.back().label == frames[f].label)
      runs.back().end = f + 1;
    else
      runs.push_back({frames[f].label, f, f + 1});
  }
  int cur = -1, curEnd = 0, curStart = 0;
  bool curWhole = false;  // the current item was seen from its change on
  for (const TRun& run : runs) {
    const int k = run.label;
    if (k < 0 || k >= kCount) continue;
    if (cur < 0) {
      if (run.end - run.start >= 5) cur = k, curStart = run.start, curEnd = run.end, a.firstItem = k;
      continue;
    }
    if (k == cur) {
      // The item back after something else: still playing when it stays
      // 300 ms, otherwise a stale frame counted with the change.
      if (run.end - run.start >= 15) curEnd = run.end;
      continue;
    }
    const int ahead = (k - cur + kCount) % kCount;
    if (ahead == 1) {
      TChange change;
      change.from = cur, change.to = k, change.at = run.start;
      for (int f = curEnd; f < run.start; ++f) {
        const TFrame& frame = frames[f];
        // A frame of the two items only (a partial paint of the new one over
        // the old) shows nothing else.
        const bool twoItems = frame.share2 >= 0.85 && (frame.first == cur || frame.first == k) &&
                              (frame.second == cur || frame.second == k);
        if (twoItems) continue;
        if (frame.label == kBlack)
          ++change.black, change.seen += 'k';
        else if (frame.label == kWhite)
          ++change.white, change.seen += 'w';
        else if (frame.label >= 0)
          ++change.stale, change.seen += QChar('0' + frame.label);
        else
          ++change.other, change.seen += '?';
      }
      a.changes.push_back(change);
      if (curWhole) a.shownFrames[kItems[cur].kind].push_back(curEnd - curStart);
      curWhole = true;
    } else if (run.end - run.start >= 10) {
      // An item out of order for 200 ms or more: those between did not play.
      ++a.skips;
      curWhole = false;
    } else {
      continue;  // a stale frame of an earlier item, counted with the change
    }
    cur = k;
    curStart = run.start;
    curEnd = run.end;
  }
  return a;
}

int Median(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

QString Kind(const TChange& c) { return QStringLiteral("%1>%2").arg(kItems[c.from].kind).arg(kItems[c.to].kind); }

void BM_MediaChanges(benchmark::State& state) {
  TAnalysis a;
  int dup = 0, drop = 0, x0 = 0, x1 = 0;
  QString panelLog;
  for (auto _ : state) {
    TLivePanel panel;
    if (panel.Display().isEmpty()) return state.SkipWithError("no Xvfb");
    TLivePanel::TOptions options;
    options.Rooms = 4;
    options.Ini = "[정지영상]\n표출 시간=1\n";
    options.ExtraSql = "INSERT INTO WQOPTION VALUES ('ZADUZU','TV1','LASTMEDIA','3'),('ZADUZU','TV1','REPEATFILE','1')";
    for (int i = 0; i < kCount; ++i)
      options.ExtraSql += QStringLiteral(",('ZADUZU','TV1','FILELIST FILE%1','%2')").arg(i).arg(media->Path(kItems[i].file));
    options.Env.insert("ZN_RUFFLE_DIR", QFileInfo(QStringLiteral(ZN_PANEL_BINARY)).absolutePath() + "/ruffle");

    const QString raw = work->filePath("capture.rgb"), progress = work->filePath("progress.txt");
    QProcess grab;
    grab.setProcessChannelMode(QProcess::ForwardedChannels);
    grab.start("ffmpeg", {"-y", "-loglevel", "error", "-nostdin", "-f", "x11grab", "-framerate", "50", "-video_size",
                          "1920x32", "-draw_mouse", "0", "-i", QStringLiteral("%1+0,%2").arg(panel.Display()).arg(kStripeY),
                          "-vf", QStringLiteral("scale=%1:%2:flags=neighbor").arg(kW).arg(kH), "-fps_mode", "cfr",
                          "-pix_fmt", "rgb24", "-f", "rawvideo", "-progress", progress, raw});
    if (!grab.waitForStarted()) return state.SkipWithError("no ffmpeg");
    if (!panel.Start(options)) return state.SkipWithError("the panel did not start");
    for (int s = 0; s < seconds; ++s) {
      QThread::sleep(1);
      panel.Drain();
    }
    ::kill(static_cast<pid_t>(grab.processId()), SIGINT);
    if (!grab.waitForFinished(10000)) grab.kill();
    panel.Stop();
    panel.Drain();
    panelLog = panel.Output();
    QFile file(raw);
    if (!file.open(QIODevice::ReadOnly)) return state.SkipWithError("no capture");
    const std::vector<TFrame> frames = ReadCapture(file.readAll(), x0, x1);
    QFile::remove(raw);
    a = Analyse(frames);
    QFile p(progress);
    if (p.open(QIODevice::ReadOnly))
      for (const QByteArray& line : p.readAll().split('\n')) {
        if (line.startsWith("dup_frames=")) dup = line.mid(11).toInt();
        if (line.startsWith("drop_frames=")) drop = line.mid(12).toInt();
      }
  }
  if (x1 - x0 < 50) {
    std::fprintf(stderr, "the stripe at row %d does not cross the media area (columns %d..%d)\n", kStripeY + 16, x0 * 4,
                 x1 * 4);
    return state.SkipWithError("the stripe does not cross the media area");
  }
  if (a.changes.empty()) {
    std::fprintf(stderr, "no change seen (media columns %d..%d of the stripe); the panel said:\n%s\n", x0 * 4, x1 * 4,
                 panelLog.toUtf8().constData());
    return state.SkipWithError("no change seen");
  }
  // The first change into a Flash movie, when the capture saw the run from
  // its first item on (before any movie).
  int firstFlash = -1;
  for (size_t i = 0; i < a.changes.size(); ++i)
    if (kItems[a.changes[i].to].kind == 'F') {
      if (a.firstItem >= 0 && a.firstItem < 4) firstFlash = int(i);
      break;
    }
  std::map<QString, std::vector<const TChange*>> kinds;
  for (size_t i = 0; i < a.changes.size(); ++i)
    if (int(i) != firstFlash) kinds[Kind(a.changes[i])].push_back(&a.changes[i]);

  std::printf("\nmedia columns %d..%d of 1920 at row %d; %zu changes, %d items skipped; capture: %d frames doubled, %d dropped\n",
              x0 * 4, x1 * 4, kStripeY + 16, a.changes.size(), a.skips, dup, drop);
  std::printf("%-6s %4s %10s %10s %8s   frames between: %6s %6s %6s %6s\n", "change", "n", "median ms", "worst ms",
              ">20 ms", "black", "white", "stale", "other");
  int worst = 0, over = 0;
  for (const auto& [kind, list] : kinds) {
    std::vector<int> gaps;
    int black = 0, white = 0, stale = 0, other = 0, slow = 0;
    for (const TChange* c : list) {
      gaps.push_back(c->Gap() * kFrameMs);
      black += c->black, white += c->white, stale += c->stale, other += c->other;
      slow += c->Gap() > 1;
    }
    const int kindWorst = *std::max_element(gaps.begin(), gaps.end());
    worst = std::max(worst, kindWorst);
    over += slow;
    std::printf("%-6s %4zu %10d %10d %8d   %16s%6d %6d %6d %6d\n", qPrintable(kind), list.size(), Median(gaps),
                kindWorst, slow, "", black, white, stale, other);
    const QString name = QString(kind).remove('>');
    state.counters[(name + "_median_ms").toStdString()] = Median(gaps);
    state.counters[(name + "_worst_ms").toStdString()] = kindWorst;
  }
  if (firstFlash >= 0) {
    const TChange& c = a.changes[firstFlash];
    std::printf("first Flash movie (%s after %s): %d ms (black %d, white %d, stale %d, other %d frames)\n",
                kItems[c.to].file, kItems[c.from].file, c.Gap() * kFrameMs, c.black, c.white, c.stale, c.other);
  }
  for (const auto& [kind, shown] : a.shownFrames)
    std::printf("%c items on screen: median %d ms, shortest %d ms, longest %d ms (%zu)\n", kind, Median(shown) * kFrameMs,
                *std::min_element(shown.begin(), shown.end()) * kFrameMs,
                *std::max_element(shown.begin(), shown.end()) * kFrameMs, shown.size());
  if (qEnvironmentVariableIntValue("ZN_GAPLESS_VERBOSE"))
    for (const TChange& c : a.changes)
      std::printf("  %8.2f s  %-12s > %-12s %4d ms  %s\n", c.at * kFrameMs / 1000.0, kItems[c.from].file,
                  kItems[c.to].file, c.Gap() * kFrameMs, qPrintable(c.seen));
  std::fflush(stdout);
  state.counters["changes"] = double(a.changes.size());
  state.counters["changes_over_20ms"] = over;
  state.counters["worst_ms"] = worst;
  state.counters["first_flash_ms"] = firstFlash >= 0 ? a.changes[firstFlash].Gap() * kFrameMs : -1;
  state.counters["skipped_items"] = a.skips;
}
BENCHMARK(BM_MediaChanges)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  if (const int given = qEnvironmentVariableIntValue("ZN_GAPLESS_SECONDS")) seconds = std::max(10, given);
  if (!TestMedia::Available()) {
    std::fprintf(stderr, "no ffmpeg: run scripts/setup\n");
    return 1;
  }
  QTemporaryDir dir;
  TestMedia made;
  work = &dir;
  media = &made;
  for (const TItem& item : kItems) {
    const QString colour = QColor(item.colour).name();
    const bool ok = item.kind == 'V'   ? made.Mp4(item.file, colour, kItemSeconds)
                    : item.kind == 'P' ? made.Picture(item.file, colour)
                                       : made.Flash(item.file, colour, kItemSeconds);
    if (!ok) {
      std::fprintf(stderr, "could not make %s\n", item.file);
      return 1;
    }
  }
  return RunBenchmarks(argc, argv, [] { benchmark::RunSpecifiedBenchmarks(); });
}
