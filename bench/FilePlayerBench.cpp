// The file player between playlist items, offscreen (frames through the app
// sink into the video surface):
//  - gap: from the end of one item to the first frame of the next on the
//    surface, over a 50-item playlist of mixed videos and pictures;
//  - churn: 1000 item changes; resident memory after a warm-up of 100 and at
//    the end. With GST_TRACERS=leaks (set here unless given) GStreamer lists
//    every object still alive at the end on standard error ("leaks" lines).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <gst/gst.h>
#include <vector>

#include "TestMedia.h"
#include "media/ZnFilePlayer.h"
#include "media/ZnVideoOutput.h"

namespace {

TestMedia* media = nullptr;
const QStringList kItems = {"red.mp4", "pic1.jpg", "green.mpg", "pic2.bmp", "blue.avi"};

double ResidentMb() {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
  return 0;
}

// Plays item and waits for its first frame on the surface; ms to that frame.
double PlayToFirstFrame(TZnFilePlayer& player, const QString& file) {
  const qint64 before = player.Output() ? player.Output()->CurrentImage().cacheKey() : 0;
  QElapsedTimer t;
  t.start();
  player.SetFileName(media->Path(file));
  player.Command(fcPlay);
  while (t.elapsed() < 5000) {
    const TZnVideoOutput* out = player.Output();
    if (out && !out->CurrentImage().isNull() && out->CurrentImage().cacheKey() != before) break;
    QApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  return t.nsecsElapsed() / 1e6;
}

void BM_GapBetweenItems(benchmark::State& state) {
  QWidget owner;
  owner.resize(640, 360);
  owner.show();
  TZnFilePlayer player;
  player.Open(&owner);
  bool ended = false;
  QObject::connect(&player, &TZnMediaPlayer::GraphEvent, [&](int code) { ended = ended || code == geComplete; });
  std::vector<double> gaps;
  for (auto _ : state) {
    gaps.clear();
    for (int i = 0; i < 50; ++i) {
      const QString& file = kItems[i % kItems.size()];
      // A video ends by itself; a picture is ended by the bar at once here.
      ended = false;
      const double ms = PlayToFirstFrame(player, file);
      if (i > 0) gaps.push_back(ms);
      if (!TZnFilePlayer::IsPictureFile(file)) {
        QElapsedTimer wait;
        wait.start();
        while (!ended && wait.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 1);
      }
    }
  }
  std::sort(gaps.begin(), gaps.end());
  state.counters["gap_median_ms"] = gaps[gaps.size() / 2];
  state.counters["gap_worst_ms"] = gaps.back();
  player.Close();
}
BENCHMARK(BM_GapBetweenItems)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ThousandItemChanges(benchmark::State& state) {
  QWidget owner;
  owner.resize(640, 360);
  owner.show();
  TZnFilePlayer player;
  player.Open(&owner);
  double warm = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      PlayToFirstFrame(player, kItems[i % kItems.size()]);
      if (i == 99) warm = ResidentMb();
    }
  }
  player.Close();
  QApplication::processEvents();
  state.counters["rss_mb_after_100"] = warm;
  state.counters["rss_mb_after_1000"] = ResidentMb();
  state.counters["rss_growth_mb"] = ResidentMb() - warm;
}
BENCHMARK(BM_ThousandItemChanges)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("ZN_AUDIO_SINK")) qputenv("ZN_AUDIO_SINK", "fakesink sync=true");
  if (qEnvironmentVariableIsEmpty("GST_TRACERS")) qputenv("GST_TRACERS", "leaks");
  if (qEnvironmentVariableIsEmpty("GST_DEBUG")) qputenv("GST_DEBUG", "GST_TRACER:7");
  QApplication app(argc, argv);
  if (!TestMedia::Available()) {
    std::fprintf(stderr, "no ffmpeg: run scripts/setup\n");
    return 1;
  }
  TestMedia made;
  media = &made;
  if (!(made.Mp4("red.mp4", "red", 0.5) && made.Clip("green.mpg", "lime", 0.5, {"-c:v", "mpeg2video", "-c:a", "mp2"}) &&
        made.Clip("blue.avi", "blue", 0.5, {"-c:v", "mpeg4", "-c:a", "mp3"}) && made.Picture("pic1.jpg", "yellow") &&
        made.Picture("pic2.bmp", "white"))) {
    std::fprintf(stderr, "ffmpeg could not make the media\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The leaks tracer reports what is still alive here.
  gst_deinit();
  return 0;
}
