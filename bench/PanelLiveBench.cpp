// ZnPanel as a running process, on its own X server, against a clinic of 8
// rooms with 15 waiting patients each:
// - the latency from a "DB**" frame sent through the message server to the
//   end of the panel's reload of all rooms (its log line), 100 times;
// - the whole process's CPU and resident memory over 60 s with 4 scrolling
//   rooms and the ticker at 1920 x 1080.
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <unistd.h>

#include "BenchMain.h"
#include "TestDisplay.h"
#include "msgclient/MsgFrame.h"

namespace {

struct Fixture {
  TestDisplay display;
  std::unique_ptr<TestClinicSchema> clinic;
  TestProductFolder folder;
  QProcess server, panel;
  QString panelOut;
  int port = 0;
};
Fixture* fx = nullptr;

bool WaitForPanel(const QString& text, qsizetype from, int ms) {
  QElapsedTimer t;
  t.start();
  while (fx->panelOut.indexOf(text, from) < 0 && t.elapsed() < ms) {
    fx->panel.waitForReadyRead(1);
    fx->panelOut += QString::fromUtf8(fx->panel.readAll());
  }
  return fx->panelOut.indexOf(text, from) >= 0;
}

// Sends a "DB**" message with data through the message server, as a
// doctor's program registered under sender would, and times each one until
// the panel logs logLine.
void MeasureNotice(benchmark::State& state, const char* sender, const QString& data, const QString& logLine) {
  QTcpSocket doctor;
  doctor.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(fx->port));
  doctor.waitForConnected(5000);
  doctor.write(MsgFrame::BuildFixed(MsgFrame::RandomMark(), "INF", sender, "", "INF", QString(sender) + "$$bench"));
  doctor.waitForBytesWritten(1000);
  std::vector<double> ms;
  for (auto _ : state) {
    const qsizetype from = fx->panelOut.size();
    QElapsedTimer t;
    t.start();
    doctor.write(MsgFrame::BuildFixed(MsgFrame::RandomMark(), "SND", sender, "127.0.0.1", "DB**", data));
    doctor.flush();
    if (!WaitForPanel(logLine, from, 5000)) state.SkipWithError("the panel did not react");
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

// utime + stime of the process, in clock ticks.
long long CpuTicks(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = f.readAll().split(')').last().trimmed().split(' ');
  return fields.value(11).toLongLong() + fields.value(12).toLongLong();
}

double ResidentMb(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/status").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
  return 0;
}

void BM_RunningFor60Seconds(benchmark::State& state) {
  const qint64 pid = fx->panel.processId();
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
    Fixture f;
    fx = &f;
    if (!f.display.Available()) {
      std::fputs("no Xvfb\n", stderr);
      return;
    }
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    f.port = probe.serverPort();
    probe.close();
    f.clinic = std::make_unique<TestClinicSchema>();
    f.folder.UseClinic(*f.clinic);
    QString rooms;
    for (int r = 1; r <= 8; ++r)
      rooms += QStringLiteral("('R%1','10.0.0.%1',%2),").arg(r).arg(std::min(r, 6));
    f.clinic->Sql(QStringLiteral(
        "INSERT INTO PCINFO VALUES %1('TV1','127.0.0.1',0);"
        "INSERT INTO FOPTION VALUES ('ZADUZU','ZADUZU','Live Service Port','%2');"
        "INSERT INTO WQOPTION SELECT 'ZADUZU','TV1','TVVIEW PCLIST' || (r - 1), 'R' || r FROM generate_series(1, 8) r;"
        "INSERT INTO WQOPTION VALUES ('ZADUZU','TV1','W COL','2'),('ZADUZU','TV1','W ROW','2'),"
        "('ZADUZU','TV1','W RESTIME','1'),('ZADUZU','TV1','W SCROLSPE','4');"
        "DO $$ BEGIN EXECUTE format('INSERT INTO ROUTEO%s SELECT r * 100 + p, p, ''환자'' || p, CURRENT_DATE,"
        " CURRENT_DATE + time ''09:00'' + p * interval ''4 minutes'', 2, ''R'' || r, 1, (ARRAY[0,1,2,5,7])[1 + p %% 5]"
        " FROM generate_series(1, 8) r, generate_series(1, 15) p', extract(year FROM CURRENT_DATE)::int); END $$;")
                      .arg(rooms)
                      .arg(f.port));
    QFile ini(f.folder.System() + "/znpanel.ini");
    if (ini.open(QIODevice::WriteOnly)) ini.write("[화면저장]\n대기창 크기=760\n");
    ini.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MRO2000_HOME", f.folder.Base());
    env.insert("ZN_SYSTEM_DIR", f.folder.System());
    env.insert("XDG_RUNTIME_DIR", f.folder.Runtime());
    env.insert("ZN_HOST_ADDRESSES", "127.0.0.1");
    env.insert("ZN_NONINTERACTIVE", "1");
    env.insert("DISPLAY", f.display.Display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("ZN_AUDIO_SINK", "fakesink sync=true");
    env.insert("ZN_LOG_SUMMARY_SECONDS", "0");  // a line per notice, to time each
    f.clinic->Sql("INSERT INTO WQOPTION VALUES ('ZADUZU','TV1','TELL TIME','1')");
    f.server.setProcessEnvironment(env);
    f.server.start(ZN_ZNMSGD_BINARY, {"--listen", "127.0.0.1", "--port", QString::number(f.port), "--quiet"});
    f.server.waitForStarted();
    QThread::msleep(300);
    f.panel.setProcessEnvironment(env);
    f.panel.setProcessChannelMode(QProcess::MergedChannels);
    f.panel.start(ZN_PANEL_BINARY, {});
    if (!WaitForPanel("ZnPanel: ready", 0, 30000)) {
      std::fprintf(stderr, "the panel did not start:\n%s\n", f.panelOut.toUtf8().constData());
      return;
    }
    QThread::sleep(2);  // registered with the message server
    benchmark::RunSpecifiedBenchmarks();
    for (QProcess* p : {&f.panel, &f.server}) {
      ::kill(static_cast<pid_t>(p->processId()), SIGTERM);
      p->waitForFinished(10000);
    }
  });
}
