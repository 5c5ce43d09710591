// A clinic day of faults at random against the real programs: ZnPanel on an
// X server of its own, a PostgreSQL server of its own, znmsgd (reached by the
// panel through a relay of this program, which can hand the panel its frames
// byte by byte), kovaweb and a share folder, while a schedule of a content
// channel, a clip and a TV slot (the receiver's test mode) plays.
//
// A seeded generator picks the faults and their times; after each one ends
// the program checks within 15 s what a viewer sees: the panel runs, a call
// sent now is announced, the waiting area shows its lists and the media area
// moves. Between faults calls go out every 5 to 20 s; a call not announced
// within 2 s there is a hang, one not announced at all is lost.
//
//   ZN_CHAOS_SECONDS  length of the run (default 1800)
//   ZN_CHAOS_SEED     the generator's seed (default: from the clock)
//   ZN_CHAOS_KEEP     1: keep the work folder (logs, cores) also after a clean run
//
// Exit status 0 only without crashes, hangs, lost calls and checks that did
// not recover in time; every failure line carries the seed and the step.
//
// ChaosProcesses holds the programs and the relay, ChaosFaults.cpp the
// faults, ChaosChecks.cpp the checks and the report.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ChaosBench.h"
#include "TestProgram.h"
#include "platform/IniFile.h"

namespace chaos {

std::atomic<bool> g_stop{false};

// Distinct three-syllable names, so that each announcement can be told apart.
QString PatientName(int n) {
  static const QString first = QStringLiteral("김이박최정강조윤장임한오서신권황안송류홍");
  static const QString second = QStringLiteral("가나다라마바사아자차카타파하거너더러머버");
  return QString(first[n % first.size()]) + second[(n / first.size()) % second.size()] +
         second[(n / first.size() / second.size()) % second.size()];
}

void TChaos::Fail(const QString& what) {
  const QString line = QStringLiteral("seed %1 step %2 (%3): %4").arg(seed_).arg(step_).arg(stage_, what);
  failures_ << line;
  std::fprintf(stderr, "CHAOS FAILURE: %s\n", line.toUtf8().constData());
}

void TChaos::Pump() {
  for (TChild* c : {panel_.get(), msgd_.get(), web_.get()})
    if (c) c->Pump();
}

void TChaos::Sleep(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms && !g_stop) {
    Pump();
    if (!PanelAlive()) return;
    // What is left may be gone by now (a panel restarted in between): never
    // a negative time, which as unsigned would sleep for ever.
    const qint64 rest = ms - t.elapsed();
    if (rest <= 0) return;
    QThread::msleep(static_cast<unsigned long>(std::min<qint64>(25, rest)));
  }
}

bool TChaos::WaitPanel(const QString& text, qsizetype from, int ms, qint64* elapsed) {
  QElapsedTimer t;
  t.start();
  for (;;) {
    Pump();
    if (panel_ && panel_->Has(text, from)) {
      if (elapsed) *elapsed = t.elapsed();
      return true;
    }
    if (t.elapsed() >= ms || !PanelAlive() || g_stop) return false;
    QThread::msleep(10);
  }
}

// Saves what a panel wrote, and on a crash its core's backtrace.
void TChaos::PanelEnded(const char* when) {
  panel_->WaitEnd(5000);
  const QString log = panel_->LogPath();
  panelWritten_ += panel_->Written();
  const bool crashed = panel_->Status() == QProcess::CrashExit;
  const bool terminated = QLatin1String(when) == QLatin1String("terminated");
  if (!crashed && panel_->Code() == 0 && terminated) return;
  // A signal, or an end nobody asked for, is a crash; a non-zero exit
  // after SIGTERM an unclean end.
  if (crashed || !terminated)
    ++crashes_;
  else
    ++uncleanEnds_;
  Fail(QStringLiteral("the panel ended %1: %2 %3; its output is in %4")
           .arg(QLatin1String(when), crashed ? QStringLiteral("by signal") : QStringLiteral("with exit code"))
           .arg(panel_->Code())
           .arg(log));
  std::fprintf(stderr, "last output:\n%s\n", panel_->Tail(3000).toUtf8().constData());
  const QFileInfoList cores = QDir(work_.path()).entryInfoList({"core*"}, QDir::Files);
  if (cores.isEmpty())
    std::fputs("no core file (core_pattern must be a plain file name for one to land in the work folder)\n", stderr);
  else if (QStandardPaths::findExecutable(QStringLiteral("gdb")).isEmpty())
    std::fputs("a core file is in the work folder; install gdb for its backtrace\n", stderr);
  for (const QFileInfo& core : cores) {
    QProcess gdb;
    gdb.setProcessChannelMode(QProcess::MergedChannels);
    gdb.start(QStringLiteral("gdb"), {"-batch", "-nx", "-ex", "bt 40", PanelBinary(), core.filePath()});
    gdb.waitForFinished(120000);
    std::fprintf(stderr, "backtrace of %s:\n%s\n", qPrintable(core.fileName()), gdb.readAll().constData());
    QFile::rename(core.filePath(), core.filePath() + QStringLiteral(".step%1").arg(step_));
  }
  work_.setAutoRemove(false);
}

bool TChaos::PanelAlive() {
  if (!panel_) return false;
  if (panel_->Running()) return true;
  PanelEnded("by itself");
  panel_.reset();
  // Started again, as the service manager does (not from inside a start).
  if (!starting_) {
    Sleep(2000);
    StartPanel();
  }
  return false;
}

int TChaos::Zncall(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(ZN_ZNCALL_BINARY), args + QStringList{"--port", QString::number(msgPort_), "--timeout", "3"});
  if (!p.waitForFinished(8000)) {
    p.kill();
    p.waitForFinished();
    return -1;
  }
  return p.exitCode();
}

bool TChaos::Notice(const QString& command, const QString& text) {
  QStringList args{command, "--to", kPanelIp};
  if (!text.isEmpty()) args << text;
  return Zncall(args) == 0;
}

qint64 TChaos::Call(int ms) {
  if (!panel_) return -1;
  const QString patient = PatientName(calls_++);
  const qsizetype from = panel_->Size();
  QElapsedTimer t;
  t.start();
  if (Zncall({"call", "--to", kPanelIp, "--room", kRoom, "--patient", patient}) != 0) return -1;
  const int left = static_cast<int>(std::max<qint64>(0, ms - t.elapsed()));
  if (!WaitPanel(QStringLiteral("call announced: %1 to %2").arg(patient, kRoom), from, left)) return -1;
  return t.elapsed();
}

void TChaos::Sql(const QString& sql) { db_->Sql(sql); }

void TChaos::SetOption(const QString& key, const QString& value) {
  // As the tool writes an option: the old row goes, the new one comes.
  Sql(QStringLiteral("DELETE FROM WQOPTION WHERE SETUPUSER = 'TVPANEL' AND SETUPSECT = '%1';"
                     "INSERT INTO WQOPTION VALUES ('ZADUZU', 'TVPANEL', '%1', '%2')")
          .arg(key, value));
}

QString TChaos::PanelBinary() {
  // A copy of its own, beside its pictures, voice pack, receiver library and
  // a content updater: the build may change under a long run, and the
  // backtrace needs the binary that ran.
  const QString bin = QFileInfo(QStringLiteral(ZN_PANEL_BINARY)).absolutePath();
  const QString own = folder_.Root() + QStringLiteral("/bin");
  if (!QFile::exists(own + QStringLiteral("/ZnPanel"))) {
    QDir().mkpath(own + QStringLiteral("/ContentsUpdate"));
    QFile::copy(QStringLiteral(ZN_PANEL_BINARY), own + QStringLiteral("/ZnPanel"));
    for (const char* sub : {"skin", "adv", "Wave", "KOVA", "ruffle", "ZnFlashHost", "libNorvel.Framework.Media.so"})
      QFile::link(bin + QLatin1Char('/') + QLatin1String(sub), own + QLatin1Char('/') + QLatin1String(sub));
    QFile updater(own + QStringLiteral("/ContentsUpdate/ZnContentsUpdate"));
    if (updater.open(QIODevice::WriteOnly)) updater.write("#!/bin/sh\nexit 0\n");
    updater.close();
    updater.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  return own + QStringLiteral("/ZnPanel");
}

bool TChaos::StartPanel() {
  ++panelRuns_;
  panel_ = std::make_unique<TChild>(PanelBinary(), QStringList{}, env_, work_.path(),
                                    work_.filePath(QStringLiteral("panel-%1.log").arg(panelRuns_)));
  const qsizetype registered = msgd_ ? msgd_->Size() : 0;
  starting_ = true;
  const bool ready = WaitPanel(QStringLiteral("ZnPanel: ready"), 0, 60000);
  starting_ = false;
  if (!ready) {
    if (panel_) Fail(QStringLiteral("the panel did not start within 60 s:\n") + panel_->Tail(3000));
    return false;
  }
  // Registered with the message server under its own address.
  QElapsedTimer t;
  t.start();
  while (msgd_ && !msgd_->Has(QStringLiteral("as ") + kPanelIp, registered) && t.elapsed() < 20000 && !g_stop) Sleep(50);
  return true;
}

bool TChaos::StartMessageServer() {
  msgd_ = std::make_unique<TChild>(QStringLiteral(ZN_ZNMSGD_BINARY),
                                   QStringList{"--listen", "127.0.0.1", "--port", QString::number(msgPort_)}, env_,
                                   work_.path(), work_.filePath(QStringLiteral("znmsgd.log")));
  QElapsedTimer t;
  t.start();
  while (!msgd_->Has(QStringLiteral("listening on"), 0) && msgd_->Running() && t.elapsed() < 10000) Sleep(20);
  return msgd_->Has(QStringLiteral("listening on"), 0);
}

void TChaos::StartKovaweb() {
  web_ = std::make_unique<TChild>(QStringLiteral(ZN_KOVAWEB_BINARY),
                                  QStringList{"--port", QString::number(webPort_), "--content", share_ + "/KOVA", "--quiet"},
                                  env_, work_.path(), work_.filePath(QStringLiteral("kovaweb.log")));
}

bool TChaos::Prepare() {
  if (!display_.Available()) {
    std::fputs("chaos: no Xvfb (scripts/setup)\n", stderr);
    return false;
  }
  if (!TestMedia::Available()) {
    std::fputs("chaos: no ffmpeg (scripts/setup)\n", stderr);
    return false;
  }
  db_ = std::make_unique<OwnServer>();
  if (!db_->Available()) {
    std::fputs("chaos: no PostgreSQL server of its own (scripts/setup)\n", stderr);
    return false;
  }
  relayPort_ = FreePort();
  msgPort_ = FreePort();
  while (msgPort_ == relayPort_) msgPort_ = FreePort();
  webPort_ = FreePort();
  // Short database time limits, so that a hung server shows quickly.
  db_->Point(folder_, 2, 3);

  // The share: a content package (a Flash movie), a clip whose every frame
  // differs (a test pattern) and a picture for the playlist.
  share_ = work_.filePath(QStringLiteral("share"));
  QDir().mkpath(share_ + QStringLiteral("/KOVA/1010010001"));
  QDir().mkpath(share_ + QStringLiteral("/clips"));
  if (!media_.Flash("start.swf", "lime", 6) || !media_.Picture("still.png", "red")) return false;
  QFile::copy(media_.Path("start.swf"), share_ + QStringLiteral("/KOVA/1010010001/start.swf"));
  QFile::copy(media_.Path("still.png"), share_ + QStringLiteral("/clips/still.png"));
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"), {"-y", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=s=320x240:r=25:d=8",
                                          "-c:v", "libx264", "-pix_fmt", "yuv420p", share_ + "/clips/moving.mp4"});
  if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
    std::fprintf(stderr, "chaos: ffmpeg: %s\n", ffmpeg.readAllStandardError().constData());
    return false;
  }
  TIniFile(folder_.System() + QStringLiteral("/registry.ini")).WriteString("SOFTWARE\\Norvel\\KOVA", "ShareDir", share_);
  // The receiver in its test mode for the TV slot.
  TIniFile ini(folder_.System() + QStringLiteral("/znpanel.ini"));
  ini.WriteBool(QStringLiteral("장치설정"), QStringLiteral("HDTV 사용"), true);
  ini.WriteString(QStringLiteral("장치설정"), QStringLiteral("HDTV 장치명"), QStringLiteral("Test Digital Receiver"));
  ini.WriteString(QStringLiteral("장치설정"), QStringLiteral("비디오 장치"), QStringLiteral("Test Video Capture"));

  // One schedule, all day: the content channel, the clip, TV channel 9.
  Sql(QStringLiteral(
          "UPDATE FOPTION SET SETUPVALUE = '%1' WHERE SETUPSECT = 'Live Service Port';"
          "DELETE FROM WQSCHSUB WHERE PCKEY = 'TVPANEL'; DELETE FROM WQSCHMAIN WHERE PCKEY = 'TVPANEL';"
          "DELETE FROM WQLIBSUB WHERE PCKEY = 'TVPANEL'; DELETE FROM WQLIBMAIN WHERE PCKEY = 'TVPANEL';"
          "INSERT INTO WQSCHMAIN VALUES ('TVPANEL', 1, '종일', 1);"
          "INSERT INTO WQSCHSUB VALUES ('TVPANEL', 1, 1, '건강채널', '채널', 0, 0, 6),"
          " ('TVPANEL', 1, 2, 'clips\\moving.mp4', 'FILE', 0, 0, 6), ('TVPANEL', 1, 3, '', 'TV', 9, 0, 6);"
          "INSERT INTO WQLIBMAIN VALUES ('TVPANEL', 3, '건강채널');"
          "INSERT INTO WQLIBSUB (PCKEY, WQLMID, WQLSSEQ, WQLSNAME, WQLSPATH) VALUES"
          " ('TVPANEL', 3, 1, '손 씻기', 'KOVA\\1010010001');")
          .arg(relayPort_));
  SetOption("INTRO ADD TIME", "0");
  SetOption("OUTTO ADD TIME", "0");
  SetOption("ISTUNERDIGITALMODE", "1");
  SetOption("TUNERINPUTTYPE", "1");
  SetOption("TELL TIME", "1");
  SetOption("FILELIST FILE0", share_ + "/clips/still.png");

  env_ = QProcessEnvironment::systemEnvironment();
  env_.insert("MRO2000_HOME", folder_.Base());
  env_.insert("ZN_SYSTEM_DIR", folder_.System());
  env_.insert("XDG_RUNTIME_DIR", folder_.Runtime());
  env_.insert("ZN_HOST_ADDRESSES", kPanelIp);
  env_.insert("ZN_NONINTERACTIVE", "1");
  env_.insert("DISPLAY", display_.Display());
  env_.insert("QT_QPA_PLATFORM", "xcb");
  env_.insert("ZN_AUDIO_SINK", "fakesink sync=true");
  env_.insert("ZN_LOG_SUMMARY_SECONDS", "0");
  env_.insert("ZN_RECEIVER_TEST", "1");
  env_.insert("ZN_RUFFLE_DIR", QFileInfo(QStringLiteral(ZN_PANEL_BINARY)).absolutePath() + "/ruffle");

  if (!relay_.Start(relayPort_, msgPort_)) {
    std::fputs("chaos: the relay cannot listen\n", stderr);
    return false;
  }
  if (!StartMessageServer()) {
    std::fputs("chaos: znmsgd did not start\n", stderr);
    return false;
  }
  StartKovaweb();
  return StartPanel();
}

// Quiet time: calls every 5 to 20 s, each announced within 2 s.
void TChaos::Steady(int ms) {
  stage_ = QStringLiteral("quiet time");
  static QElapsedTimer sinceCall;
  static int nextCall = 0;
  if (!sinceCall.isValid()) sinceCall.start();
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms && !g_stop) {
    if (sinceCall.elapsed() >= nextCall) {
      ++quietSent_;
      const qint64 latency = Call(kRecoveryMs);
      if (latency < 0) {
        ++lost_;
        Fail(QStringLiteral("call %1 was not announced within %2 s").arg(PatientName(calls_ - 1)).arg(kRecoveryMs / 1000));
      } else {
        ++quietAnnounced_;
        worstQuietLatency_ = std::max(worstQuietLatency_, latency);
        if (latency > kHangMs) {
          ++hangs_;
          Fail(QStringLiteral("the panel took %1 ms to announce a call").arg(latency));
        }
      }
      sinceCall.restart();
      nextCall = std::uniform_int_distribution<int>(5000, 20000)(callRandom_);
    }
    Sleep(static_cast<int>(std::min<qint64>(200, ms - t.elapsed())));
  }
}

int TChaos::Run() {
  std::printf("chaos: seed %llu, %d s (ZN_CHAOS_SEED, ZN_CHAOS_SECONDS)\n", seed_, seconds_);
  std::fflush(stdout);
  if (!work_.isValid() || !Prepare()) {
    std::fprintf(stderr, "chaos: the set-up failed\n");
    work_.setAutoRemove(false);
    return 2;
  }
  stage_ = QStringLiteral("first check");
  QElapsedTimer settled;
  settled.start();
  Sleep(3000);
  if (!Check(EFault::Count, settled)) {
    std::fprintf(stderr, "chaos: the panel does not pass the check before any fault; work folder %s\n",
                 qPrintable(work_.path()));
    work_.setAutoRemove(false);
    return 2;
  }
  const TFigures start = panel_ ? Measure(panel_->Pid()) : TFigures{};
  QElapsedTimer clock;
  clock.start();
  // Weights of the kinds: notices and settings come most often.
  const std::vector<int> weights{4, 2, 1, 1, 2, 1, 1, 1, 3, 2, 1};
  std::discrete_distribution<int> pick(weights.begin(), weights.end());
  std::vector<EFault> firstRound;
  while (clock.elapsed() < seconds_ * 1000LL && !g_stop) {
    Steady(Uniform(2000, 8000));
    if (clock.elapsed() >= seconds_ * 1000LL) break;
    // The first round has every kind once, in an order of the seed, so that
    // a short run meets them all; then the weights choose.
    if (step_ == 0) {
      for (int k = 0; k < static_cast<int>(EFault::Count); ++k) firstRound.push_back(static_cast<EFault>(k));
      std::shuffle(firstRound.begin(), firstRound.end(), random_);
    }
    const EFault kind = step_ < static_cast<int>(firstRound.size()) ? firstRound[static_cast<size_t>(step_)]
                                                                     : static_cast<EFault>(pick(random_));
    ++step_;
    std::printf("step %d at %lld s: %s\n", step_, clock.elapsed() / 1000, FaultName(kind));
    std::fflush(stdout);
    Inject(kind);
    QElapsedTimer since;
    since.start();
    TKindStats& s = kinds_[kind];
    ++s.Count;
    const bool recovered = Check(kind, since);
    // Calls sent during the fault: announced by now, or lost to it.
    for (const QString& name : std::as_const(faultCalls_)) {
      ++faultSent_;
      if (panel_ && panel_->Has(QStringLiteral("call announced: %1 to").arg(name), 0)) ++faultAnnounced_;
    }
    faultCalls_.clear();
    if (recovered) {
      s.LongestRecoveryMs = std::max(s.LongestRecoveryMs, since.elapsed());
    } else {
      ++s.Unrecovered;
      ++unrecovered_;
    }
  }
  Steady(3000);
  const TFigures end = panel_ ? Measure(panel_->Pid()) : TFigures{};
  const qint64 elapsed = clock.elapsed();
  if (panel_) {
    panel_->Signal(SIGTERM);
    if (!panel_->WaitEnd(15000)) {
      ++hangs_;
      Fail(QStringLiteral("the panel did not end within 15 s of SIGTERM"));
    }
    PanelEnded("terminated");
    panel_->Kill();
    panel_.reset();
  }
  Report(start, end, elapsed);
  if (qEnvironmentVariableIntValue("ZN_CHAOS_KEEP") == 1 || !failures_.isEmpty()) work_.setAutoRemove(false);
  return failures_.isEmpty() ? 0 : 1;
}

}  // namespace chaos

int main(int argc, char** argv) {
  // The run takes its options from the environment; --help only says which
  // (any other argument is ignored, as before).
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs("usage: bench_chaos   (options from the environment)\n"
                 "  ZN_CHAOS_SECONDS  length of the run (default 1800)\n"
                 "  ZN_CHAOS_SEED     the generator's seed (default: from the clock)\n"
                 "  ZN_CHAOS_KEEP     1: keep the work folder (logs, cores) also after a clean run\n"
                 "Starts the panel on an X server of its own with a PostgreSQL server, znmsgd and kovaweb\n"
                 "of its own, injects faults at random and checks what a viewer sees after each; exit\n"
                 "status 0 only when all of them recovered.\n",
                 stdout);
      return 0;
    }
  QCoreApplication app(argc, argv);
  std::signal(SIGINT, [](int) { chaos::g_stop = true; });
  std::signal(SIGTERM, [](int) { chaos::g_stop = true; });
  // Cores of crashed programs land in the work folder (core_pattern "core").
  rlimit core{};
  getrlimit(RLIMIT_CORE, &core);
  core.rlim_cur = core.rlim_max;
  setrlimit(RLIMIT_CORE, &core);
  bool ok = false;
  const int seconds = qEnvironmentVariableIntValue("ZN_CHAOS_SECONDS", &ok);
  const QByteArray seedText = qgetenv("ZN_CHAOS_SEED");
  const quint64 seed = seedText.isEmpty() ? static_cast<quint64>(QDateTime::currentMSecsSinceEpoch()) : seedText.toULongLong();
  chaos::TChaos chaos(seed, ok && seconds > 0 ? seconds : 1800);
  return chaos.Run();
}
