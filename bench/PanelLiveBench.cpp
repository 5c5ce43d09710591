// ZnPanel as a running process, on its own X server, against a clinic of 8
// rooms with 15 waiting patients each:
// - the latency from a "DB**" frame sent through the message server to the
//   end of the panel's reload of all rooms (its log line), 100 times;
// - the whole process's CPU and resident memory over 60 s with 4 scrolling
//   rooms and the ticker at 1920 x 1080.
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>
#include <algorithm>
#include <unistd.h>

#include "BenchMain.h"
#include "LivePanel.h"
#include "msgclient/MsgFrame.h"

namespace {

TLivePanel* fx = nullptr;

// Sends a "DB**" message with data through the message server, as a
// doctor's program registered under sender would, and times each one until
// the panel logs logLine.
void MeasureNotice(benchmark::State& state, const char* sender, const QString& data, const QString& logLine) {
  const std::unique_ptr<QTcpSocket> doctor = fx->Doctor(sender);
  std::vector<double> ms;
  for (auto _ : state) {
    fx->Drain();
    const qsizetype from = fx->Output().size();
    QElapsedTimer t;
    t.start();
    TLivePanel::SendChange(*doctor, sender, data);
    if (!fx->WaitFor(logLine, from, 5000)) state.SkipWithError("the panel did not react");
    const double elapsed = t.nsecsElapsed() / 1e6;
    ms.push_back(elapsed);
    state.SetIterationTime(elapsed / 1000);
  }
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["worst_ms"] = ms.back();
}

void BM_ChangeNoticeToReloadedLists(benchmark::State& state) {
  MeasureNotice(state, "127.0.0.9", "DB CHANGED", "waiting lists reloaded");
}

void BM_RunningFor60Seconds(benchmark::State& state) {
  const qint64 pid = fx->Pid();
  for (auto _ : state) {
    const long long before = CpuTicks(pid);
    QThread::sleep(60);
    const long long after = CpuTicks(pid);
    state.counters["cpu_percent"] = 100.0 * static_cast<double>(after - before) / sysconf(_SC_CLK_TCK) / 60.0;
    state.counters["rss_mb"] = ResidentMb(pid);
  }
}

// A call notice: from the frame to the popup shown after the reload of all
// rooms (the panel's log line follows the popup).
void BM_CallNoticeToPopup(benchmark::State& state) {
  MeasureNotice(state, "127.0.0.8", MsgFrame::BuildCallNotice("L", "R1", "홍길동"), "call announced");
}

BENCHMARK(BM_CallNoticeToPopup)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeNoticeToReloadedLists)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunningFor60Seconds)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [] {
    TLivePanel panel;
    fx = &panel;
    TLivePanel::TOptions options;
    options.ExtraSql = "INSERT INTO WQOPTION VALUES ('ZADUZU','TV1','TELL TIME','1')";
    options.Env.insert("ZN_LOG_SUMMARY_SECONDS", "0");  // a line per notice, to time each
    if (!panel.Start(options)) return;
    benchmark::RunSpecifiedBenchmarks();
  });
}
