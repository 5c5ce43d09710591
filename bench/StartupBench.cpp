// ZnPanel's start on the demo clinic: from process start to the point where
// the main window opens (the "ready" line), wall time.
#include <QElapsedTimer>
#include <QProcess>

#include <csignal>

#include "BenchMain.h"

namespace {

TestProductFolder* folder = nullptr;

void BM_PanelStartupToMainWindow(benchmark::State& state) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("MRO2000_HOME", folder->Base());
  env.insert("ZN_SYSTEM_DIR", folder->System());
  env.insert("XDG_RUNTIME_DIR", folder->Runtime());
  env.insert("ZN_HOST_ADDRESSES", "192.168.10.50");  // the demo clinic's panel PC
  env.insert("ZN_NONINTERACTIVE", "1");
  env.insert("QT_QPA_PLATFORM", "offscreen");
  for (auto _ : state) {
    QProcess panel;
    panel.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    panel.start(ZN_PANEL_BINARY, {});
    QByteArray out;
    while (!out.contains("ZnPanel: ready") && panel.state() != QProcess::NotRunning) {
      panel.waitForReadyRead(5);
      out += panel.readAllStandardOutput();
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    state.SetIterationTime(seconds);
    if (!out.contains("ZnPanel: ready")) state.SkipWithError("the panel did not start");
    ::kill(static_cast<pid_t>(panel.processId()), SIGTERM);
    panel.waitForFinished();
  }
}

BENCHMARK(BM_PanelStartupToMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [] {
    TestProductFolder productFolder;
    productFolder.PointAtTestServer();
    folder = &productFolder;
    benchmark::RunSpecifiedBenchmarks();
  });
}
