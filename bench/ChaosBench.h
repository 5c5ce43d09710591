#pragma once
// The chaos run: its programs, the faults it injects, the checks of what a
// viewer sees after each, and the report (ChaosBench.cpp runs it and starts
// the programs, ChaosFaults.cpp injects the faults, ChaosChecks.cpp checks
// and reports).
#include <QElapsedTimer>
#include <QImage>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <map>
#include <memory>
#include <random>

#include "ChaosProcesses.h"
#include "OwnServer.h"
#include "TestClinic.h"
#include "TestDisplay.h"
#include "TestMedia.h"

namespace chaos {

// The demo clinic's panel and its first room.
inline const QString kPanelIp = QStringLiteral("192.168.10.50");
inline const QString kRoom = QStringLiteral("R01");
constexpr int kRecoveryMs = 15000;  // a viewer's patience after a fault
constexpr int kHangMs = 2000;       // a call's announcement in quiet times
constexpr int kScreenW = 1920, kScreenH = 1080;

// Set by SIGINT and SIGTERM: the run ends early and cleans up.
extern std::atomic<bool> g_stop;

// Distinct three-syllable names, so that each announcement can be told apart.
QString PatientName(int n);

struct TFigures {
  double RssMb = 0;
  int Files = 0, Threads = 0, WebEngine = 0;
};

// The panel's memory, open files, threads and web engine helpers.
TFigures Measure(qint64 pid);

enum class EFault {
  NoticeBurst,
  NoticeBytewise,
  DbStop,
  DbFreeze,
  DbTerminate,
  MsgServerKill,
  KovawebKill,
  ShareAway,
  Settings,
  Input,
  PanelRestart,
  Count
};

const char* FaultName(EFault f);

struct TKindStats {
  int Count = 0;
  int Unrecovered = 0;
  qint64 LongestRecoveryMs = 0;
};

class TChaos {
 public:
  TChaos(quint64 seed, int seconds) : seed_(seed), seconds_(seconds), random_(seed), callRandom_(seed + 1), busyRandom_(seed + 2) {}
  int Run();

 private:
  // Set-up.
  bool Prepare();
  QString PanelBinary();
  bool StartPanel();
  bool StartMessageServer();
  void StartKovaweb();
  // Time passes; output is read and the panel watched.
  void Pump();
  void Sleep(int ms);
  bool WaitPanel(const QString& text, qsizetype from, int ms, qint64* elapsed = nullptr);
  bool PanelAlive();
  void PanelEnded(const char* when);
  // Doctors and the tool.
  int Zncall(const QStringList& args);
  bool Notice(const QString& command, const QString& text);
  // A call sent now; its announcement's latency (-1: not within ms).
  qint64 Call(int ms);
  void Sql(const QString& sql);
  void SetOption(const QString& key, const QString& value);
  // The screen.
  QImage Screenshot();
  QRect ListArea() const;
  QRect MediaArea() const;
  // Checks and faults.
  bool Check(EFault kind, const QElapsedTimer& since);
  void Steady(int ms);
  void Inject(EFault kind);
  void Busy(int ms);
  void Fail(const QString& what);
  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  void Report(const TFigures& start, const TFigures& end, qint64 elapsedMs);

  quint64 seed_;
  int seconds_;
  // Faults and their parameters come from one generator, the times of the
  // quiet calls (which depend on how long checks take) from another, so that
  // a seed always gives the same faults in the same order.
  std::mt19937_64 random_;
  std::mt19937_64 callRandom_;
  std::mt19937_64 busyRandom_;
  int step_ = 0;
  QString stage_ = QStringLiteral("start");

  QTemporaryDir work_;
  TestDisplay display_;
  std::unique_ptr<OwnServer> db_;
  TestProductFolder folder_;
  TestMedia media_;
  QString share_;
  QProcessEnvironment env_;
  int relayPort_ = 0, msgPort_ = 0, webPort_ = 0;
  TRelay relay_;
  std::unique_ptr<TChild> panel_, msgd_, web_;
  int panelRuns_ = 0;
  qint64 panelWritten_ = 0;  // bytes of output of the panels that ended
  bool starting_ = false;
  bool leftList_ = false;

  std::map<EFault, TKindStats> kinds_;
  std::map<QString, int> seen_;  // media area screenshots by what they showed
  int calls_ = 0;  // names used
  QStringList faultCalls_;  // sent during a fault, not yet found announced
  int faultSent_ = 0, faultAnnounced_ = 0;
  int quietSent_ = 0, quietAnnounced_ = 0, probeSent_ = 0, probeAnnounced_ = 0;
  qint64 worstQuietLatency_ = 0;
  int crashes_ = 0, hangs_ = 0, lost_ = 0, unrecovered_ = 0, uncleanEnds_ = 0;
  QStringList failures_;
};

}  // namespace chaos
