#pragma once
// ZnPanel as a running process for the benchmarks: on its own X server, with
// znmsgd, against a clinic of its own on the test server with rooms R1..Rn of
// waiting patients, shown by the panel TV1 (127.0.0.1).
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <memory>

#include "TestClinic.h"
#include "TestDisplay.h"

class QTcpSocket;

class TLivePanel {
 public:
  struct TOptions {
    int Rooms = 8;
    int PatientsPerRoom = 15;
    QString ExtraSql;                          // after the clinic's rows
    QString Ini;                               // more of znpanel.ini
    QProcessEnvironment Env;                   // added to the panel's environment
  };

  TLivePanel() = default;
  ~TLivePanel();
  // False (with the reason on standard error) when it cannot start.
  bool Start(const TOptions& options);
  void Stop();

  // Reads what the panel wrote; waits until text appears after position from.
  bool WaitFor(const QString& text, qsizetype from, int ms);
  void Drain();
  const QString& Output() const { return out_; }
  qint64 Pid() const { return panel_.processId(); }
  // The panel's X display (":N", 1920 x 1080), there before Start.
  const QString& Display() const { return display_.Display(); }
  int Port() const { return port_; }

  // A clinic program connected to znmsgd and registered under sender, which
  // sends "DB**" notices to the panel.
  std::unique_ptr<QTcpSocket> Doctor(const QString& sender);
  static void SendChange(QTcpSocket& doctor, const QString& sender, const QString& data);

 private:
  TestDisplay display_;
  std::unique_ptr<TestClinicSchema> clinic_;
  TestProductFolder folder_;
  QProcess server_, panel_;
  QString out_;
  int port_ = 0;
};

// Process figures from /proc.
long long CpuTicks(qint64 pid);   // utime + stime, in clock ticks
double ResidentMb(qint64 pid);
int OpenFiles(qint64 pid);
int Threads(qint64 pid);
// Proportional set size (/proc/PID/smaps_rollup), in MB.
double PssMb(qint64 pid);
// PSS of the mappings of pid whose file name holds part, in MB.
double MappedPssMb(qint64 pid, const QString& part);
// The processes pid started, and theirs.
QList<qint64> Descendants(qint64 pid);
QString ProcessName(qint64 pid);
