// The DVD player on a DVD folder made by ffmpeg and dvdauthor, offscreen
// (frames through the app sink into the video surface), 10 runs each:
//  - play: from the play command to the first frame of chapter 1 on the
//    surface, on a closed player (the command opens the disc first: its
//    first frame is the one it prerolled) and on an opened one (the first
//    frame after the prerolled one already shown);
//  - chapter skip: from the next-chapter command to the first frame of the
//    next chapter (its own colour) on the surface;
//  - pace: stream seconds per second at normal speed and at the ladder's 2x.
#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

#include "TestMedia.h"
#include "media/ZnDVDPlayer.h"
#include "media/ZnVideoOutput.h"

namespace {

TestMedia* media = nullptr;
constexpr int kRuns = 10;

bool Shows(const TZnDVDPlayer& player, QColor colour, qint64 notKey) {
  const TZnVideoOutput* out = player.Output();
  if (!out || out->CurrentImage().isNull() || out->CurrentImage().cacheKey() == notKey) return false;
  const QImage& image = out->CurrentImage();
  const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
  return std::abs(c.red() - colour.red()) < 50 && std::abs(c.green() - colour.green()) < 50 &&
         std::abs(c.blue() - colour.blue()) < 50;
}

qint64 ShownKey(const TZnDVDPlayer& player) {
  return player.Output() ? player.Output()->CurrentImage().cacheKey() : 0;
}

// Runs the command and waits for colour on the surface; ms to that frame.
template <typename F>
double ToFrame(TZnDVDPlayer& player, QColor colour, F command) {
  // A frame already on its way (the preroll of Open) is not the command's.
  QApplication::processEvents();
  const qint64 before = ShownKey(player);
  QElapsedTimer t;
  t.start();
  command();
  while (!Shows(player, colour, before) && t.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 1);
  return t.nsecsElapsed() / 1e6;
}

void Report(benchmark::State& state, const char* name, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  state.counters[std::string(name) + "_median_ms"] = ms[ms.size() / 2];
  state.counters[std::string(name) + "_worst_ms"] = ms.back();
}

void BM_PlayToFirstFrame(benchmark::State& state) {
  QWidget owner;
  owner.resize(640, 480);
  owner.show();
  TZnDVDPlayer player;
  player.Device = media->Path("disc");
  player.Open(&owner);  // the player learns its owner once, as from the bar
  std::vector<double> closed, opened;
  for (auto _ : state) {
    for (int i = 0; i < kRuns; ++i) {
      player.Close();
      // The bar's first play: the player knows its owner but is closed.
      closed.push_back(ToFrame(player, Qt::red, [&] { player.Command(dcPlay); }));
      player.Close();
      player.Open(&owner);
      opened.push_back(ToFrame(player, Qt::red, [&] { player.Command(dcPlay); }));
    }
  }
  Report(state, "closed", closed);
  Report(state, "opened", opened);
  player.Close();
}
BENCHMARK(BM_PlayToFirstFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ChapterSkipToFirstFrame(benchmark::State& state) {
  QWidget owner;
  owner.resize(640, 480);
  owner.show();
  TZnDVDPlayer player;
  player.Device = media->Path("disc");
  player.Open(&owner);
  std::vector<double> skips;
  for (auto _ : state) {
    for (int i = 0; i < kRuns; ++i) {
      ToFrame(player, Qt::red, [&] { player.Command(dcPlay, 1); });
      skips.push_back(ToFrame(player, QColor(0, 255, 0), [&] { player.Command(dcNextChapter); }));
    }
  }
  Report(state, "skip", skips);
  player.Close();
}
BENCHMARK(BM_ChapterSkipToFirstFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

// How fast the stream moves on the first rungs of the ladder (stream seconds
// per wall second over one second of chapter 1 and 2).
class TPacedDvd : public TZnDVDPlayer {
 public:
  double Position() const { return Pipeline.Position(); }
  quint64 Frames() const { return Pipeline.FramesDelivered(); }
};

void BM_FastForwardPace(benchmark::State& state) {
  QWidget owner;
  owner.resize(640, 480);
  owner.show();
  TPacedDvd player;
  player.Device = media->Path("disc");
  player.Open(&owner);
  for (auto _ : state) {
    for (int steps : {0, 1}) {
      ToFrame(player, Qt::red, [&] { player.Command(dcPlay, 1); });
      for (int i = 0; i < steps; ++i) player.Command(dcFaster);
      const double from = player.Position();
      const quint64 frames = player.Frames();
      QElapsedTimer t;
      t.start();
      while (t.elapsed() < 1000) QApplication::processEvents(QEventLoop::AllEvents, 5);
      const double seconds = t.nsecsElapsed() / 1e9;
      state.counters[steps ? "pace_at_2x" : "pace_at_1x"] = (player.Position() - from) / seconds;
      // Frames reaching the screen a second (NTSC: about 30 at normal speed).
      state.counters[steps ? "frames_per_s_at_2x" : "frames_per_s_at_1x"] = double(player.Frames() - frames) / seconds;
    }
  }
  player.Close();
}
BENCHMARK(BM_FastForwardPace)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("ZN_AUDIO_SINK")) qputenv("ZN_AUDIO_SINK", "fakesink sync=true");
  QApplication app(argc, argv);
  if (!TestMedia::DvdToolsAvailable()) {
    std::fprintf(stderr, "no ffmpeg or dvdauthor: run scripts/setup\n");
    return 1;
  }
  TestMedia made;
  media = &made;
  if (!made.DvdFolder("disc")) {
    std::fprintf(stderr, "ffmpeg and dvdauthor could not make the DVD folder\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
