// The broadcast schedule of a panel on real schedule rows (offscreen):
//  - switch: from the tick that makes a slot due to the first frame of the
//    slot's content on the video surface, for file slots and a content
//    channel (its package video), 30 switches;
//  - drift: the runner's own timer over one hour of schedule (3600 ticks)
//    run at 10 ms a tick while the slots switch their content, and over one
//    minute at the real second: ticks counted against the ticks the clock
//    allows.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

#include "BenchMain.h"
#include "TestClinic.h"
#include "TestMedia.h"
#include "clinicdb/ZnData.h"
#include "devices/ZnConfig.h"
#include "media/ZnFilePlayer.h"
#include "media/ZnVideoOutput.h"
#include "mediacontrol/ZnKOVAControl.h"
#include "mediacontrol/ZnMultiControler.h"
#include "mediacontrol/ZnScheduleRunner.h"
#include "mediacontrol/ZnVideoWindow.h"
#include "platform/Registry.h"

namespace {

TestMedia* media = nullptr;

// A clinic of its own with a share folder and the given schedule rows; the
// controller loads them.
class TScheduleClinic {
 public:
  explicit TScheduleClinic(const QString& rows) {
    folder_.UseClinic(clinic_);
    Registry::WriteString(QStringLiteral("SOFTWARE\\Norvel\\KOVA"), QStringLiteral("ShareDir"), share_.path());
    for (const char* name : {"red.mp4", "blue.mp4"}) QFile::copy(media->Path(name), share_.filePath(name));
    QDir().mkpath(share_.filePath("KOVA/1010010001"));
    QFile swf(share_.filePath("KOVA/1010010001/start.swf"));
    swf.open(QIODevice::WriteOnly);
    QFile::copy(media->Path("lime.mp4"), share_.filePath("KOVA/1010010001/start.avi"));
    clinic_.Sql(QStringLiteral("INSERT INTO WQSCHMAIN VALUES ('P1', 1, '벤치', 1);"
                               "INSERT INTO WQLIBMAIN VALUES ('P1', 1, '채널');"
                               "INSERT INTO WQLIBSUB (PCKEY, WQLMID, WQLSSEQ, WQLSPATH) VALUES ('P1', 1, 1, 'KOVA\\1010010001');") +
                rows);
    data_ = std::make_unique<TDmZnData>();
    data_->SetPanelKey("P1");
    window_.resize(1000, 700);
    video_ = new TZnVideoWindow(&window_);
    video_->setGeometry(0, 0, 800, 600);
    controler_ = new TZnMultiControler(*data_, &window_);
    controler_->SetVideoWindow(video_);
    controler_->LoadSettings("znpanel.ini");
    controler_->KOVABar()->FrameFolder = frames_.path();  // no intro: the package first
    window_.show();
  }
  TZnMultiControler& Controler() { return *controler_; }

 private:
  TestClinicSchema clinic_;
  TestProductFolder folder_;
  QTemporaryDir share_, frames_;
  std::unique_ptr<TDmZnData> data_;
  QWidget window_;  // after the data: the controller goes first
  TZnVideoWindow* video_ = nullptr;
  TZnMultiControler* controler_ = nullptr;
};

// The frame on the surface of the bar that plays now (0 without one).
qint64 FrameKey(TZnMultiControler& controler) {
  TZnFileControl* bar = controler.MediaMode() == ummKOVAMode ? controler.KOVABar() : controler.FileBar();
  if (!bar->FilePlayer || !bar->FilePlayer->Output()) return 0;
  const QImage& image = bar->FilePlayer->Output()->CurrentImage();
  return image.isNull() ? 0 : image.cacheKey();
}

void BM_SlotSwitchToFirstFrame(benchmark::State& state) {
  // Slots of 2 s: red, the content channel, blue.
  TScheduleClinic clinic(QStringLiteral(
      "INSERT INTO WQSCHSUB VALUES ('P1', 1, 1, 'red.mp4', 'FILE', 0, 0, 2), ('P1', 1, 2, '채널', '채널', 0, 0, 2),"
      "('P1', 1, 3, 'blue.mp4', 'FILE', 0, 0, 2);"
      "INSERT INTO WQOPTION VALUES ('ZADUZU', 'P1', 'INTRO ADD TIME', '0'), ('ZADUZU', 'P1', 'OUTTO ADD TIME', '0')"));
  TZnMultiControler& controler = clinic.Controler();
  TZnScheduleRunner& runner = controler.Runner();
  bool due = false;
  QObject::connect(&runner, &TZnScheduleRunner::SlotDue, [&](int) { due = true; });
  std::vector<double> switches;
  for (auto _ : state) {
    controler.StartScheduleIfAny();
    runner.Stop();  // ticked here, one after the other
    while (switches.size() < 30) {
      const qint64 before = FrameKey(controler);
      due = false;
      QElapsedTimer t;
      t.start();
      runner.Tick();
      if (!due) continue;
      while (t.elapsed() < 5000) {
        const qint64 now = FrameKey(controler);
        if (now != 0 && now != before) break;
        QApplication::processEvents(QEventLoop::AllEvents, 1);
      }
      switches.push_back(t.nsecsElapsed() / 1e6);
    }
  }
  std::sort(switches.begin(), switches.end());
  state.counters["switch_median_ms"] = switches[switches.size() / 2];
  state.counters["switch_worst_ms"] = switches.back();
}
BENCHMARK(BM_SlotSwitchToFirstFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

// Ticks the runner's timer gives in ticks * tickMs of the clock, while its
// slots play their files.
void Drift(benchmark::State& state, int tickMs, int ticks) {
  TScheduleClinic clinic(QStringLiteral(
      "INSERT INTO WQSCHSUB VALUES ('P1', 1, 1, 'red.mp4', 'FILE', 0, 0, 60), ('P1', 1, 2, 'blue.mp4', 'FILE', 0, 0, 60);"));
  TZnMultiControler& controler = clinic.Controler();
  TZnScheduleRunner& runner = controler.Runner();
  int counted = 0, switched = 0;
  QObject::connect(&runner, &TZnScheduleRunner::SlotDue, [&](int) { ++switched; });
  QElapsedTimer clock;
  for (auto _ : state) {
    runner.SetTickMs(tickMs);
    controler.StartScheduleIfAny();
    clock.start();
    // Every tick moves Seconds on by one (wrapping at the end of a pass).
    int last = runner.Seconds;
    while (clock.elapsed() < qint64(tickMs) * ticks) {
      QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
      if (runner.Seconds != last) {
        counted += runner.Seconds > last ? runner.Seconds - last : runner.Seconds + 1;
        last = runner.Seconds;
      }
    }
  }
  const double allowed = double(clock.elapsed()) / tickMs;
  state.counters["ticks_counted"] = counted;
  state.counters["ticks_of_the_clock"] = allowed;
  state.counters["drift_percent"] = (allowed - counted) / allowed * 100;
  state.counters["slots_switched"] = switched;
}

void BM_DriftOverAnHourAt10msATick(benchmark::State& state) { Drift(state, 10, 3600); }
BENCHMARK(BM_DriftOverAnHourAt10msATick)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DriftOverAMinuteAtTheRealSecond(benchmark::State& state) { Drift(state, 1000, 60); }
BENCHMARK(BM_DriftOverAMinuteAtTheRealSecond)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("ZN_AUDIO_SINK")) qputenv("ZN_AUDIO_SINK", "fakesink sync=true");
  QApplication app(argc, argv);
  if (!TestMedia::Available()) {
    std::fprintf(stderr, "no ffmpeg: run scripts/setup\n");
    return 1;
  }
  TestMedia made;
  media = &made;
  if (!(made.Mp4("red.mp4", "red", 3) && made.Mp4("blue.mp4", "blue", 3) && made.Mp4("lime.mp4", "lime", 3))) {
    std::fprintf(stderr, "ffmpeg could not make the media\n");
    return 1;
  }
  return RunBenchmarks(argc, argv, [] { benchmark::RunSpecifiedBenchmarks(); });
}
