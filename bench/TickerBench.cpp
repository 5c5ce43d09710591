// One tick of the advert ticker at the panel's size (1920 x 105, the default
// advert font "굴림" 36 pt bold maroon, a typical Korean text): the offset
// advances and the frame is drawn (restore the background snapshot, draw the
// shadowed copies of the text). The "_Repaint" variant also copies the frame
// to the shown widget, as each 30 ms tick does on screen. No database needed.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>

#include "platform/WinFont.h"
#include "waitdisplay/ZnAdvPan.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 105;

TZnFont AdvertFont() {
  TZnFont font;
  font.Name = QStringLiteral("굴림");
  font.Size = 36;
  font.Color = clMaroon;
  font.Bold = true;
  return font;
}

// A banner background like "adv\banner_back.bmp": a soft vertical gradient.
QImage BannerBackground() {
  QImage image(1024, 64, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, 0, 64);
  gradient.setColorAt(0, QColor(255, 250, 235));
  gradient.setColorAt(1, QColor(235, 220, 190));
  painter.fillRect(image.rect(), gradient);
  return image;
}

void SetUp(TZnAdvertisePanel& ticker) {
  ticker.resize(kWidth, kHeight);
  ticker.SetBackImage(BannerBackground());
  ticker.SetFont(AdvertFont());
  ticker.SetCaption(
      QStringLiteral("저희 병원을 찾아주셔서 감사합니다. 접수하신 순서대로 호출해 드리겠습니다. "
                     "잠시만 기다려 주십시오. "));
  ticker.SetScrollValue(2);
  ticker.SetEnabled(true);
  // Ticks come from the benchmark loop only.
  ticker.ScrollTimer()->SetEnabled(false);
}

void BM_TickerTick(benchmark::State& state) {
  TZnAdvertisePanel ticker;
  SetUp(ticker);
  ticker.RenderFrame();  // the background snapshot, made once per size
  for (auto _ : state) {
    ticker.Tick();
    ticker.RenderFrame();
    benchmark::DoNotOptimize(ticker.Frame().constBits());
  }
  state.counters["rebuilds"] = ticker.FrameRebuilds();
}

void BM_TickerTick_Repaint(benchmark::State& state) {
  TZnAdvertisePanel ticker;
  SetUp(ticker);
  ticker.show();
  // The offscreen window is exposed through the event loop.
  for (int i = 0; i < 100 && ticker.FrameRebuilds() == 0; ++i) {
    QCoreApplication::processEvents();
    ticker.repaint();
  }
  if (ticker.FrameRebuilds() == 0) state.SkipWithError("the ticker was never painted");
  for (auto _ : state) {
    ticker.Tick();
    ticker.repaint();
  }
  state.counters["rebuilds"] = ticker.FrameRebuilds();
}

BENCHMARK(BM_TickerTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickerTick_Repaint)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  KoreanFonts::InstallSubstitutes();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
