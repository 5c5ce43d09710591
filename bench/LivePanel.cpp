/*
 * Runs the panel and its message server as child processes for benchmarks, and reads per-process
 * figures from /proc. Start fills a test clinic database, writes znpanel.ini and launches both
 * programs with a shared environment. It then waits for the panel's ready line in out_, which
 * Drain and WaitFor keep filling from the panel's merged output. Doctor and SendChange talk to the
 * server on the chosen port, so they need Start first; Stop, also run by the destructor, ends both
 * processes.
 */
#include "LivePanel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>

#include "msgclient/MsgFrame.h"

// Stop skips processes that are not running, so destroying a panel that never started or was
// already stopped does nothing more.
TLivePanel::~TLivePanel() { Stop(); }

bool TLivePanel::Start(const TOptions& options) {
  if (!display_.Available()) {
    std::fputs("no Xvfb\n", stderr);
    return false;
  }
  // Listening on port 0 makes the system pick a free port; the probe is closed so the message
  // server can bind that port itself.
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  port_ = probe.serverPort();
  probe.close();
  clinic_ = std::make_unique<TestClinicSchema>();
  folder_.UseClinic(*clinic_);
  QString rooms;
  for (int r = 1; r <= options.Rooms; ++r) rooms += QStringLiteral("('R%1','10.0.0.%1',%2),").arg(r).arg(std::min(r, 6));
  // format() puts the current year into the ROUTEO table name, and its %% becomes the modulo.
  // Patient p of room r gets id r*100+p and a time of 09:00 plus 4p minutes, and p % 5 picks its
  // state from the array.
  clinic_->Sql(QStringLiteral(
                   "INSERT INTO PCINFO VALUES %1('TV1','127.0.0.1',0);"
                   "INSERT INTO FOPTION VALUES ('ZADUZU','ZADUZU','Live Service Port','%2');"
                   "INSERT INTO WQOPTION SELECT 'ZADUZU','TV1','TVVIEW PCLIST' || (r - 1), 'R' || r FROM generate_series(1, %3) r;"
                   "INSERT INTO WQOPTION VALUES ('ZADUZU','TV1','W COL','2'),('ZADUZU','TV1','W ROW','2'),"
                   "('ZADUZU','TV1','W RESTIME','1'),('ZADUZU','TV1','W SCROLSPE','4');"
                   "DO $$ BEGIN EXECUTE format('INSERT INTO ROUTEO%s SELECT r * 100 + p, p, ''환자'' || p, CURRENT_DATE,"
                   " CURRENT_DATE + time ''09:00'' + p * interval ''4 minutes'', 2, ''R'' || r, 1, (ARRAY[0,1,2,5,7])[1 + p %% 5]"
                   " FROM generate_series(1, %3) r, generate_series(1, %4) p', extract(year FROM CURRENT_DATE)::int); END $$;")
                   .arg(rooms)
                   .arg(port_)
                   .arg(options.Rooms)
                   .arg(options.PatientsPerRoom));
  if (!options.ExtraSql.isEmpty()) clinic_->Sql(options.ExtraSql);
  QFile ini(folder_.System() + "/znpanel.ini");
  // options.Ini follows the fixed section, and the file is left unwritten if it cannot be opened.
  if (ini.open(QIODevice::WriteOnly)) ini.write("[화면저장]\n대기창 크기=760\n" + options.Ini.toUtf8());
  ini.close();

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("MRO2000_HOME", folder_.Base());
  env.insert("ZN_SYSTEM_DIR", folder_.System());
  env.insert("XDG_RUNTIME_DIR", folder_.Runtime());
  env.insert("ZN_HOST_ADDRESSES", "127.0.0.1");
  env.insert("ZN_NONINTERACTIVE", "1");
  env.insert("DISPLAY", display_.Display());
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("ZN_AUDIO_SINK", "fakesink sync=true");
  // The caller's variables go in last, so they override any default set above.
  env.insert(options.Env);
  server_.setProcessEnvironment(env);
  server_.start(ZN_ZNMSGD_BINARY, {"--listen", "127.0.0.1", "--port", QString::number(port_), "--quiet"});
  server_.waitForStarted();
  // waitForStarted only covers process launch, so the pause gives the server time to listen before
  // the panel connects.
  QThread::msleep(300);
  panel_.setProcessEnvironment(env);
  panel_.setProcessChannelMode(QProcess::MergedChannels);
  panel_.start(ZN_PANEL_BINARY, {});
  if (!WaitFor("ZnPanel: ready", 0, 30000)) {
    std::fprintf(stderr, "the panel did not start:\n%s\n", out_.toUtf8().constData());
    return false;
  }
  QThread::sleep(2);  // registered with the message server
  return true;
}

void TLivePanel::Stop() {
  // The panel goes down before the server; each gets SIGTERM and up to 10 s, then is killed.
  for (QProcess* p : {&panel_, &server_}) {
    if (p->state() == QProcess::NotRunning) continue;
    ::kill(static_cast<pid_t>(p->processId()), SIGTERM);
    if (!p->waitForFinished(10000)) p->kill();
  }
}

void TLivePanel::Drain() {
  // Without an event loop the pipe is read only inside a wait.
  while (panel_.waitForReadyRead(0)) {
  }
  out_ += QString::fromUtf8(panel_.readAll());
}

// Searches out_ from offset from, so a caller can pass an earlier out_ size to ignore older lines.
// It returns as soon as the text appears, after ms, or once the panel has exited.
bool TLivePanel::WaitFor(const QString& text, qsizetype from, int ms) {
  QElapsedTimer t;
  t.start();
  Drain();
  while (out_.indexOf(text, from) < 0 && t.elapsed() < ms && panel_.state() != QProcess::NotRunning) {
    panel_.waitForReadyRead(1);
    Drain();
  }
  return out_.indexOf(text, from) >= 0;
}

std::unique_ptr<QTcpSocket> TLivePanel::Doctor(const QString& sender) {
  auto doctor = std::make_unique<QTcpSocket>();
  doctor->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port_));
  doctor->waitForConnected(5000);
  // Registers the socket as sender with an INF frame, after waits of up to 5 s to connect and 1 s
  // to write.
  doctor->write(MsgFrame::BuildFixed(MsgFrame::RandomMark(), "INF", sender, "", "INF", sender + "$$bench"));
  doctor->waitForBytesWritten(1000);
  return doctor;
}

void TLivePanel::SendChange(QTcpSocket& doctor, const QString& sender, const QString& data) {
  // Flushes without waiting for the bytes to be written.
  doctor.write(MsgFrame::BuildFixed(MsgFrame::RandomMark(), "SND", sender, "127.0.0.1", "DB**", data));
  doctor.flush();
}

namespace {

QByteArray ProcFile(qint64 pid, const char* name) {
  QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

double StatusValue(qint64 pid, const char* key) {
  for (const QByteArray& line : ProcFile(pid, "status").split('\n'))
    if (line.startsWith(key)) return line.mid(static_cast<qsizetype>(qstrlen(key))).trimmed().split(' ').first().toDouble();
  return 0;
}

}  // namespace

long long CpuTicks(qint64 pid) {
  // The split is after the last ')' because the process name may hold spaces. After that split,
  // index 11 and 12 are stat fields 14 and 15, user and system ticks.
  const QList<QByteArray> fields = ProcFile(pid, "stat").split(')').last().trimmed().split(' ');
  return fields.value(11).toLongLong() + fields.value(12).toLongLong();
}

double ResidentMb(qint64 pid) { return StatusValue(pid, "VmRSS:") / 1024; }
int Threads(qint64 pid) { return static_cast<int>(StatusValue(pid, "Threads:")); }
int OpenFiles(qint64 pid) {
  return static_cast<int>(QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

double PssMb(qint64 pid) {
  for (const QByteArray& line : ProcFile(pid, "smaps_rollup").split('\n'))
    if (line.startsWith("Pss:")) return line.mid(4).trimmed().split(' ').first().toDouble() / 1024;
  return 0;
}

double MappedPssMb(qint64 pid, const QString& part) {
  // Each mapping's header line names its file; its "Pss:" line follows.
  bool counted = false;
  double kb = 0;
  for (const QByteArray& line : ProcFile(pid, "smaps").split('\n')) {
    if (line.isEmpty()) continue;
    // Mapping headers begin with a lowercase hex address and field lines with a capital, so one
    // test separates them.
    if (!std::isupper(static_cast<unsigned char>(line[0])) || !line.contains(':'))
      counted = QString::fromUtf8(line).contains(part);
    else if (counted && line.startsWith("Pss:"))
      kb += line.mid(4).trimmed().split(' ').first().toDouble();
  }
  return kb / 1024;
}

// The search walks a parent-to-children map of every process breadth-first and returns all
// descendants without pid itself. A process gone before its stat is read yields one empty field
// and is skipped.
QList<qint64> Descendants(qint64 pid) {
  QMultiHash<qint64, qint64> children;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool number = false;
    const qint64 child = entry.toLongLong(&number);
    if (!number) continue;
    // Field 4 of stat, after the name in parentheses: the parent.
    const QList<QByteArray> fields = ProcFile(child, "stat").split(')').last().trimmed().split(' ');
    if (fields.size() > 1) children.insert(fields[1].toLongLong(), child);
  }
  QList<qint64> found;
  QList<qint64> next{pid};
  while (!next.isEmpty()) {
    const QList<qint64> kids = children.values(next.takeFirst());
    found += kids;
    next += kids;
  }
  return found;
}

// The name comes from comm without its newline, or is empty once the process is gone.
QString ProcessName(qint64 pid) { return QString::fromUtf8(ProcFile(pid, "comm").trimmed()); }
