// The running panel's memory on its own X server at 1920 x 1080, as
// proportional set size (PSS, /proc/PID/smaps_rollup: shared pages split
// among the processes that map them):
//  - idle: the lists of 8 rooms and the ticker, the media area empty (no
//    playlist, no schedule), 20 s after the start; with the share of the
//    software GL (libLLVM, Mesa) and of the web engine in the panel's PSS;
//  - Flash: a playlist of eight items of which two are Flash movies, with
//    repeat, for ZN_MEMORY_BENCH_SECONDS (default 180): the panel process and
//    the processes it started (the web engine's) every 10 s, from the first
//    sample after 30 s to the last.
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <map>

#include "BenchMain.h"
#include "LivePanel.h"
#include "TestMedia.h"

namespace {

int seconds = 180;
TestMedia* media = nullptr;

struct TSample {
  double panel = 0, children = 0;
  int processes = 0;
};

TSample Sample(qint64 pid) {
  TSample s;
  s.panel = PssMb(pid);
  for (qint64 child : Descendants(pid)) {
    s.children += PssMb(child);
    ++s.processes;
  }
  return s;
}

// What the processes of the panel hold, one line each.
void PrintProcesses(qint64 pid) {
  std::printf("  %-24s %7lld %8.1f MB\n", qPrintable(ProcessName(pid)), pid, PssMb(pid));
  for (qint64 child : Descendants(pid))
    std::printf("  %-24s %7lld %8.1f MB\n", qPrintable(ProcessName(child)), child, PssMb(child));
}

// The panel's PSS by the libraries that matter here.
void LibraryCounters(benchmark::State& state, qint64 pid, const char* prefix) {
  const std::map<const char*, const char*> parts = {{"llvm", "libLLVM"},
                                                    {"mesa", "dri/"},
                                                    {"webengine", "libQt6WebEngineCore"},
                                                    {"gstreamer", "gstreamer"}};
  for (const auto& [name, part] : parts) {
    const double mb = MappedPssMb(pid, QString::fromLatin1(part));
    state.counters[std::string(prefix) + name + "_mb"] = mb;
  }
}

void BM_IdlePanelPss(benchmark::State& state) {
  TSample s;
  for (auto _ : state) {
    TLivePanel panel;
    if (!panel.Start({})) return state.SkipWithError("the panel did not start");
    for (int i = 0; i < 20; ++i) {
      QThread::sleep(1);
      panel.Drain();
    }
    s = Sample(panel.Pid());
    std::printf("\nidle panel:\n");
    PrintProcesses(panel.Pid());
    LibraryCounters(state, panel.Pid(), "panel_");
  }
  state.counters["panel_pss_mb"] = s.panel;
  state.counters["children_pss_mb"] = s.children;
  state.counters["children"] = s.processes;
}
BENCHMARK(BM_IdlePanelPss)->Iterations(1)->Unit(benchmark::kSecond);

void BM_FlashPlaylistPss(benchmark::State& state) {
  TSample first, last, most;
  for (auto _ : state) {
    TLivePanel::TOptions options;
    options.Ini = "[정지영상]\n표출 시간=3\n";
    options.ExtraSql = "INSERT INTO WQOPTION VALUES ('ZADUZU','TV1','LASTMEDIA','3'),('ZADUZU','TV1','REPEATFILE','1')";
    const QStringList files = {"a.mp4", "b.png", "c.swf", "d.mp4", "e.jpg", "f.mp4", "g.swf", "h.bmp"};
    for (int i = 0; i < files.size(); ++i)
      options.ExtraSql += QStringLiteral(",('ZADUZU','TV1','FILELIST FILE%1','%2')").arg(i).arg(media->Path(files[i]));
    options.Env.insert("ZN_RUFFLE_DIR", QFileInfo(QStringLiteral(ZN_PANEL_BINARY)).absolutePath() + "/ruffle");
    TLivePanel panel;
    if (!panel.Start(options)) return state.SkipWithError("the panel did not start");
    std::printf("\nFlash playlist, every 10 s: s, panel MB, web engine MB (processes)\n");
    for (int s = 10; s <= seconds; s += 10) {
      for (int i = 0; i < 10; ++i) {
        QThread::sleep(1);
        panel.Drain();
      }
      const TSample now = Sample(panel.Pid());
      std::printf("  %4d %8.1f %8.1f (%d)\n", s, now.panel, now.children, now.processes);
      std::fflush(stdout);
      if (s < 30) continue;
      if (first.panel == 0) first = now;
      last = now;
      most.panel = std::max(most.panel, now.panel);
      most.children = std::max(most.children, now.children);
    }
    std::printf("at the end:\n");
    PrintProcesses(panel.Pid());
    LibraryCounters(state, panel.Pid(), "panel_");
    panel.Stop();
    panel.Drain();
    const QString out = panel.Output();
    if (out.contains("flash:")) std::printf("the panel said:\n%s\n", qPrintable(out.right(2000)));
  }
  state.counters["panel_first_mb"] = first.panel;
  state.counters["panel_last_mb"] = last.panel;
  state.counters["panel_max_mb"] = most.panel;
  state.counters["webengine_first_mb"] = first.children;
  state.counters["webengine_last_mb"] = last.children;
  state.counters["webengine_max_mb"] = most.children;
}
BENCHMARK(BM_FlashPlaylistPss)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  if (const int given = qEnvironmentVariableIntValue("ZN_MEMORY_BENCH_SECONDS")) seconds = std::max(40, given);
  if (!TestMedia::Available()) {
    std::fprintf(stderr, "no ffmpeg: run scripts/setup\n");
    return 1;
  }
  TestMedia made;
  media = &made;
  if (!(made.Mp4("a.mp4", "red", 3) && made.Picture("b.png", "lime") && made.Flash("c.swf", "blue", 3) &&
        made.Mp4("d.mp4", "yellow", 3) && made.Picture("e.jpg", "magenta") && made.Mp4("f.mp4", "cyan", 3) &&
        made.Flash("g.swf", "white", 3) && made.Picture("h.bmp", "gray"))) {
    std::fprintf(stderr, "ffmpeg could not make the media\n");
    return 1;
  }
  return RunBenchmarks(argc, argv, [] { benchmark::RunSpecifiedBenchmarks(); });
}
