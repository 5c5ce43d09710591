// The panel left running as a clinic runs it: a change notice every 200 ms
// and a call every 10 s, for ZN_SOAK_SECONDS (default 120; an hour for the
// figures). Reports the growth per hour of resident memory, open files and
// threads (least squares over a sample every 10 s after a warm-up), the calls
// announced against those sent, and the log written per hour.
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>
#include <cmath>
#include <cstdio>
#include <vector>

#include "BenchMain.h"
#include "LivePanel.h"
#include "msgclient/MsgFrame.h"

namespace {

TLivePanel* fx = nullptr;

// Slope of y over x (per second) by least squares.
double Slope(const std::vector<double>& x, const std::vector<double>& y) {
  const double n = static_cast<double>(x.size());
  if (n < 2) return 0;
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    sx += x[i];
    sy += y[i];
    sxx += x[i] * x[i];
    sxy += x[i] * y[i];
  }
  const double d = n * sxx - sx * sx;
  return d == 0 ? 0 : (n * sxy - sx * sy) / d;
}

// Distinct two-syllable names, so that each announcement can be counted.
QString PatientName(int n) {
  static const QString first = QStringLiteral("김이박최정강조윤장임한오서신권황안송류홍");
  static const QString second = QStringLiteral("가나다라마바사아자차카타파하거너더러머버");
  return QString(first[n % first.size()]) + second[(n / first.size()) % second.size()] +
         second[(n / first.size() / second.size()) % second.size()];
}

void BM_Soak(benchmark::State& state) {
  bool ok = false;
  const int seconds = std::max(30, qEnvironmentVariableIntValue("ZN_SOAK_SECONDS", &ok));
  const int duration = ok ? seconds : 120;
  const int warmUp = std::min(60, duration / 5);
  const qint64 pid = fx->Pid();
  const std::unique_ptr<QTcpSocket> doctor = fx->Doctor("127.0.0.7");
  for (auto _ : state) {
    std::vector<double> t, rss, files, threads;
    QElapsedTimer clock;
    clock.start();
    const qsizetype logStart = fx->Output().size();
    int sent = 0, calls = 0;
    qint64 nextNotice = 0, nextCall = 0, nextSample = warmUp * 1000;
    while (clock.elapsed() < duration * 1000LL) {
      const qint64 now = clock.elapsed();
      if (now >= nextCall) {
        TLivePanel::SendChange(*doctor, "127.0.0.7", MsgFrame::BuildCallNotice("L", "R1", PatientName(calls++)));
        nextCall += 10000;
      } else if (now >= nextNotice) {
        TLivePanel::SendChange(*doctor, "127.0.0.7", "DB CHANGED");
        ++sent;
        nextNotice += 200;
      }
      if (now >= nextSample) {
        t.push_back(now / 1000.0);
        rss.push_back(ResidentMb(pid));
        files.push_back(OpenFiles(pid));
        threads.push_back(Threads(pid));
        nextSample += 10000;
      }
      fx->Drain();
      QThread::msleep(20);
      doctor->waitForBytesWritten(0);
    }
    QThread::sleep(3);  // the last call's announcement
    fx->Drain();
    const QString log = fx->Output().mid(logStart);
    int announced = 0;
    for (int i = 0; i < calls; ++i)
      if (log.contains(QStringLiteral("call announced: %1 to R1").arg(PatientName(i)))) ++announced;
    state.counters["seconds"] = duration;
    state.counters["notices_sent"] = sent;
    state.counters["calls_sent"] = calls;
    state.counters["calls_announced"] = announced;
    state.counters["rss_mb_end"] = rss.empty() ? 0 : rss.back();
    state.counters["rss_mb_per_hour"] = Slope(t, rss) * 3600;
    state.counters["files_per_hour"] = Slope(t, files) * 3600;
    state.counters["threads_per_hour"] = Slope(t, threads) * 3600;
    state.counters["files_end"] = files.empty() ? 0 : files.back();
    state.counters["threads_end"] = threads.empty() ? 0 : threads.back();
    state.counters["log_kb_per_hour"] = log.toUtf8().size() / 1024.0 * 3600.0 / duration;
    if (announced != calls) {
      std::fprintf(stderr, "%d of %d calls announced; the panel wrote:\n%s\n", announced, calls,
                   log.right(3000).toUtf8().constData());
      state.SkipWithError("calls were lost");
    }
  }
}

BENCHMARK(BM_Soak)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [] {
    TLivePanel panel;
    fx = &panel;
    TLivePanel::TOptions options;
    options.ExtraSql = "INSERT INTO WQOPTION VALUES ('ZADUZU','TV1','TELL TIME','3')";
    if (!panel.Start(options)) return;
    benchmark::RunSpecifiedBenchmarks();
  });
}
