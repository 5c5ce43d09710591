// The Flash player, offscreen, from the call to play until Ruffle has read
// the movie's header and plays it:
//  - cold: the first movie of the process (the web engine and its render
//    process start, the page and Ruffle load);
//  - warm: later movies in the kept view, median and worst of 50;
//  - churn: 1000 movie changes; resident memory of the panel's process, of
//    the Flash view's process and of its render process after 100, 500 and
//    1000.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

#include "TestMedia.h"
#include "media/ZnFlashPlayer.h"
#include "media/ZnFlashView.h"

namespace {

TestMedia* media = nullptr;
QWidget* owner = nullptr;
TZnFlashPlayer* player = nullptr;
const QStringList kMovies = {"red.swf", "blue.swf", "green.swf"};

double ResidentMb(const QString& pid = QStringLiteral("self")) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
  return 0;
}

double RenderProcessMb() {
  const qint64 pid = player->View() ? player->View()->RenderProcessId() : 0;
  return pid > 0 ? ResidentMb(QString::number(pid)) : 0;
}

double ViewProcessMb() {
  const qint64 pid = player->View() ? player->View()->HostProcessId() : 0;
  return pid > 0 ? ResidentMb(QString::number(pid)) : 0;
}

// Plays the movie and waits until Ruffle has read its header; ms to that
// point (-1: it did not play).
double PlayToStart(const QString& file) {
  QElapsedTimer t;
  t.start();
  player->PlayMovie(owner, media->Path(file));
  TZnFlashView* view = player->View();
  if (!view) return -1;
  bool started = false, failed = false;
  const auto a = QObject::connect(view, &TZnFlashView::Started, [&] { started = true; });
  const auto b = QObject::connect(view, &TZnFlashView::Failed, [&] { failed = true; });
  while (!started && !failed && t.elapsed() < 30000) QApplication::processEvents(QEventLoop::AllEvents, 1);
  QObject::disconnect(a);
  QObject::disconnect(b);
  return started ? t.nsecsElapsed() / 1e6 : -1;
}

void BM_FlashColdStart(benchmark::State& state) {
  double ms = 0;
  for (auto _ : state) ms = PlayToStart(kMovies[0]);
  if (ms < 0) state.SkipWithError("the first movie did not play");
  state.counters["cold_ms"] = ms;
}
BENCHMARK(BM_FlashColdStart)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FlashWarmChange(benchmark::State& state) {
  std::vector<double> times;
  for (auto _ : state) {
    for (int i = 1; i <= 50; ++i) {
      const double ms = PlayToStart(kMovies[i % kMovies.size()]);
      if (ms < 0) {
        state.SkipWithError("a movie did not play");
        return;
      }
      times.push_back(ms);
    }
  }
  std::sort(times.begin(), times.end());
  state.counters["warm_median_ms"] = times[times.size() / 2];
  state.counters["warm_worst_ms"] = times.back();
}
BENCHMARK(BM_FlashWarmChange)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FlashChurn(benchmark::State& state) {
  int failed = 0;
  for (auto _ : state) {
    for (int i = 1; i <= 1000; ++i) {
      if (PlayToStart(kMovies[i % kMovies.size()]) < 0) ++failed;
      if (i % 5 == 0) player->StopMovie();  // as when a video comes between
      if (i == 100 || i == 500 || i == 1000) {
        state.counters[QStringLiteral("rss_mb_%1").arg(i).toStdString()] = ResidentMb();
        state.counters[QStringLiteral("render_rss_mb_%1").arg(i).toStdString()] = RenderProcessMb();
        state.counters[QStringLiteral("view_rss_mb_%1").arg(i).toStdString()] = ViewProcessMb();
      }
    }
  }
  state.counters["failed"] = failed;
}
BENCHMARK(BM_FlashChurn)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QString why;
  if (!TZnFlashView::Available(&why)) {
    std::fprintf(stderr, "%s: run scripts/setup\n", qPrintable(why));
    return 1;
  }
  TestMedia made;
  media = &made;
  if (!(made.Flash("red.swf", "red", 60) && made.Flash("blue.swf", "blue", 60) && made.Flash("green.swf", "lime", 60))) {
    std::fprintf(stderr, "could not write the movies\n");
    return 1;
  }
  QWidget host;
  host.resize(640, 360);
  host.show();
  owner = &host;
  TZnFlashPlayer flash;
  player = &flash;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
