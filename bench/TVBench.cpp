// The TV capture player on the test card (videotestsrc draws what the card
// shows), offscreen (frames through the app sink into the video surface),
// 10 runs each:
//  - open: from Open to the first frame of the channel on the surface;
//  - channel change: from SetChannel to the first frame in the new
//    channel's colour;
//  - close: how long Close takes.
#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

#include "clinicdb/ZnData.h"
#include "devices/ZnConfig.h"
#include "media/ZnChannelPlan.h"
#include "media/ZnTVPlayer.h"
#include "media/ZnVideoOutput.h"

namespace {

constexpr int kRuns = 10;

QColor ChannelColour(int channel) {
  return QColor::fromRgb(TZnTestTVDevice::FrequencyColour(ChannelFrequency(channel, tiAntenna)) & 0xffffff);
}

bool Shows(const TZnTVPlayer& player, QColor colour) {
  const TZnVideoOutput* out = player.Output();
  if (!out || out->CurrentImage().isNull()) return false;
  const QImage& image = out->CurrentImage();
  const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
  return std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40 &&
         std::abs(c.blue() - colour.blue()) < 40;
}

// Runs command and waits for colour on the surface; ms to that frame.
template <typename F>
double ToFrame(TZnTVPlayer& player, QColor colour, F command) {
  QElapsedTimer t;
  t.start();
  command();
  while (!Shows(player, colour) && t.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 1);
  return t.nsecsElapsed() / 1e6;
}

void Report(benchmark::State& state, const char* name, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  state.counters[std::string(name) + "_median_ms"] = ms[ms.size() / 2];
  state.counters[std::string(name) + "_worst_ms"] = ms.back();
}

struct TFixture {
  TFixture() : config(data) {
    config.VideoDevice = QStringLiteral("test:TV card");
    config.UseResolution = true;
    config.SubType = QStringLiteral("YUY2");
    config.InputWidth = 640;
    config.InputHeight = 480;
    config.LastVideoSource = QStringLiteral("TV");
    config.LastChannel = 11;
    owner.resize(640, 480);
    owner.show();
    player.SetConfig(&config);
  }
  TDmZnData data;
  TZnConfig config;
  QWidget owner;
  TZnTVPlayer player;
};

void BM_TVOpenToFirstFrame(benchmark::State& state) {
  TFixture f;
  std::vector<double> open, close;
  for (auto _ : state) {
    open.clear();
    close.clear();
    for (int i = 0; i < kRuns; ++i) {
      // Each open starts on another channel, so a frame left on the surface never counts.
      const int channel = i % 2 ? 9 : 11;
      f.config.LastChannel = channel;
      open.push_back(ToFrame(f.player, ChannelColour(channel), [&] { f.player.Open(&f.owner); }));
      QElapsedTimer t;
      t.start();
      f.player.Close();
      close.push_back(t.nsecsElapsed() / 1e6);
    }
  }
  Report(state, "open", open);
  Report(state, "close", close);
}
BENCHMARK(BM_TVOpenToFirstFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TVChannelChange(benchmark::State& state) {
  TFixture f;
  f.player.Open(&f.owner);
  std::vector<double> change;
  for (auto _ : state) {
    change.clear();
    for (int i = 0; i < kRuns; ++i) {
      const int channel = i % 2 ? 11 : 9;
      change.push_back(ToFrame(f.player, ChannelColour(channel), [&] { f.player.SetChannel(channel); }));
    }
  }
  f.player.Close();
  Report(state, "channel", change);
}
BENCHMARK(BM_TVChannelChange)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
