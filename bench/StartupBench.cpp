// ZnPanel's start on the demo clinic: from process start to the point where
// the main window opens (the "ready" line), wall time. KOVAConfig's start on
// the same clinic to its main window with the start page: offline (the fixed
// picture) and with the content service (kovaweb) answering the start page.
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <csignal>

#include "BenchMain.h"
#include "platform/IniFile.h"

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

// The content service address in the product's registry file.
void ServiceUrl(const QString& url) {
  TIniFile(folder->System() + "/registry.ini").WriteString("SOFTWARE\\Norvel\\KOVA", "ContentServiceUrl", url);
}

// Seconds from the start of KOVAConfig for the demo panel to its line
// "showing the <what>"; negative when it did not come.
double ToolStartup(const QString& what) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("MRO2000_HOME", folder->Base());
  env.insert("ZN_SYSTEM_DIR", folder->System());
  env.insert("XDG_RUNTIME_DIR", folder->Runtime());
  env.insert("ZN_HOST_ADDRESSES", "192.168.10.2");  // the demo clinic's reception PC
  env.insert("ZN_NONINTERACTIVE", "1");
  env.insert("QT_QPA_PLATFORM", "offscreen");
  QProcess tool;
  tool.setProcessEnvironment(env);
  tool.setProcessChannelMode(QProcess::MergedChannels);
  QElapsedTimer timer;
  timer.start();
  tool.start(ZN_KOVACONFIG_BINARY, {"TVPANEL"});
  const QByteArray line = ("showing the " + what).toUtf8();
  QByteArray out;
  while (!out.contains(line) && tool.state() != QProcess::NotRunning && timer.elapsed() < 20000) {
    tool.waitForReadyRead(5);
    out += tool.readAll();
  }
  const double seconds = out.contains(line) ? timer.nsecsElapsed() / 1e9 : -1;
  if (qEnvironmentVariableIsSet("ZN_BENCH_VERBOSE")) std::fprintf(stderr, "%s\n", out.constData());
  // Ended as a user ends it: the claim goes with it.
  ::kill(static_cast<pid_t>(tool.processId()), SIGTERM);
  tool.waitForFinished();
  return seconds;
}

void BM_ToolStartupOffline(benchmark::State& state) {
  ServiceUrl(QString());
  for (auto _ : state) {
    const double seconds = ToolStartup("start picture");
    if (seconds < 0) state.SkipWithError("KOVAConfig did not show its start picture");
    state.SetIterationTime(std::max(seconds, 0.0));
  }
}
BENCHMARK(BM_ToolStartupOffline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// With the service answering (the web start page), or too slowly (the fixed
// picture after the request's time limit).
void ToolStartupWithTheService(benchmark::State& state, bool slow) {
  QProcess web;
  QStringList args{"--port", "0", "--quiet", "--cuid", "12345678"};
  if (slow) args << "--mode" << "slow" << "--delay-ms" << "8000";
  web.start(ZN_KOVAWEB_BINARY, args);
  web.waitForReadyRead(5000);
  const QByteArray first = web.readLine();
  const QByteArray port = first.mid(first.lastIndexOf(':') + 1).trimmed();
  ServiceUrl("http://127.0.0.1:" + QString::fromLatin1(port));
  // The service is on this PC: no check of the internet connection first.
  TIniFile(folder->System() + "/MRO2000.ini").WriteInteger("ISINTERNET", "DO NOT CHECK INTERNET", 1);
  const QString page = slow ? "start picture" : "web start page";
  for (auto _ : state) {
    const double seconds = ToolStartup(page);
    if (seconds < 0) state.SkipWithError(qPrintable("KOVAConfig did not show the " + page));
    state.SetIterationTime(std::max(seconds, 0.0));
  }
  ServiceUrl(QString());
  web.kill();
  web.waitForFinished();
}

void BM_ToolStartupWithTheContentService(benchmark::State& state) { ToolStartupWithTheService(state, false); }
BENCHMARK(BM_ToolStartupWithTheContentService)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ToolStartupWhenTheServiceTimesOut(benchmark::State& state) { ToolStartupWithTheService(state, true); }
BENCHMARK(BM_ToolStartupWhenTheServiceTimesOut)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [] {
    TestProductFolder productFolder;
    productFolder.PointAtTestServer();
    folder = &productFolder;
    benchmark::RunSpecifiedBenchmarks();
  });
}
