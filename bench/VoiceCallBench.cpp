// A spoken call with the generated voice pack: from AnnounceCall to the
// pipeline of "start.wav" playing (its first buffer is then on its way to the
// sink), and to the popup shown.
#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include "alerts/ShowAlert.h"
#include "alerts/VoiceAlert.h"
#include "platform/WinFont.h"

namespace {

void BM_CallToFirstSound(benchmark::State& state) {
  QWidget owner;
  for (auto _ : state) {
    // The handlers are set again on each iteration because the lambdas capture this iteration's
    // locals.
    TfrmVoiceAlert& voice = TfrmVoiceAlert::VoiceAlert(&owner, 10);
    bool playing = false, ended = false;
    // Latches true once any reported file name ends in "start.wav".
    voice.OnFilePlaying = [&](const QString& file) { playing = playing || file.endsWith("start.wav"); };
    voice.OnCallEnded = [&](const TAlertInfo&) { ended = true; };
    QElapsedTimer t;
    t.start();
    TfrmVoiceAlert::AnnounceCall("홍길동", "R1", QString(), true, 1, 546, 114, 0, &owner, nullptr, 10, 50);
    // Measured as soon as AnnounceCall returns, before the event loop has run.
    const double popupMs = t.nsecsElapsed() / 1e6;
    while (!playing && t.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 1);
    // The iteration time is the time to the first sound, or about 5 s if playback never began.
    state.SetIterationTime(t.nsecsElapsed() / 1e9);
    state.counters["popup_ms"] = popupMs;
    while (!ended && t.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 5);
    for (TFrmShowAlert* popup : TFrmShowAlert::OpenPopups()) popup->close();
    // Destroys the closed popups now, so they do not pile up across iterations.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

BENCHMARK(BM_CallToFirstSound)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("ZN_AUDIO_SINK")) qputenv("ZN_AUDIO_SINK", "fakesink sync=true");
  QApplication app(argc, argv);
  KoreanFonts::InstallSubstitutes();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
