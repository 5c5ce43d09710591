// A 1080p30 H.264 clip in the media area of the running panel, on its own
// X server (Xvfb has no XVideo: frames go through the app sink and Qt scales
// them into the area), over ZN_VIDEO_BENCH_SECONDS (default 60) seconds:
// - the panel's CPU with the clip playing (repeat on), minus its CPU with the
//   same screen and no video;
// - the floor: gst-launch-1.0 playbin of the same file on an X server of its
//   own, scaled to the media area's size into ximagesink: converted, then
//   scaled (/0), and scaled, then converted as the panel does (/1), with
//   the panel's CPU playing against that floor plus the same screen's CPU
//   without video (the goal is at most 1.1);
// - the frames the panel skipped because drawing fell behind.
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <unistd.h>

#include "BenchMain.h"
#include "LivePanel.h"

namespace {

QTemporaryDir* folder = nullptr;
int seconds = 60;
// The panel's figures, for the comparison with the floor.
double panelIdle = 0, panelPlaying = 0;

QString Clip() { return folder->filePath("hd.mp4"); }

double CpuPercent(qint64 pid, int over) {
  const long long before = CpuTicks(pid);
  QThread::sleep(over);
  return 100.0 * static_cast<double>(CpuTicks(pid) - before) / sysconf(_SC_CLK_TCK) / over;
}

TLivePanel::TOptions Options(bool withVideo) {
  TLivePanel::TOptions options;
  options.Rooms = 4;
  options.ExtraSql = "INSERT INTO WQOPTION VALUES ('ZADUZU','TV1','LASTMEDIA','3'),('ZADUZU','TV1','REPEATFILE','1')";
  if (withVideo) options.ExtraSql += QStringLiteral(";INSERT INTO WQOPTION VALUES ('ZADUZU','TV1','FILELIST FILE0','%1')").arg(Clip());
  return options;
}

void BM_Panel1080p30(benchmark::State& state) {
  double idle = 0, playing = 0;
  long long skipped = 0;
  for (auto _ : state) {
    {
      TLivePanel panel;
      if (!panel.Start(Options(false))) return state.SkipWithError("the panel did not start");
      idle = CpuPercent(panel.Pid(), seconds);
    }
    TLivePanel panel;
    if (!panel.Start(Options(true))) return state.SkipWithError("the panel did not start");
    QThread::sleep(3);  // the clip has started
    playing = CpuPercent(panel.Pid(), seconds);
    panel.Stop();
    panel.Drain();
    // "media: hd.mp4: N of M frames not drawn in time", once per pass.
    static const QRegularExpression line(QStringLiteral("hd\\.mp4: (\\d+) of (\\d+) frames not drawn"));
    for (auto it = line.globalMatch(panel.Output()); it.hasNext();) skipped += it.next().captured(1).toLongLong();
  }
  panelIdle = idle;
  panelPlaying = playing;
  state.counters["idle_cpu_percent"] = idle;
  state.counters["playing_cpu_percent"] = playing;
  state.counters["video_cpu_percent"] = playing - idle;
  // Frames of the passes that ended, against the frames of the whole run.
  state.counters["skipped_percent"] = 100.0 * skipped / (30.0 * (seconds + 3));
}
BENCHMARK(BM_Panel1080p30)->Iterations(1)->Unit(benchmark::kSecond);

void BM_GstLaunchFloor(benchmark::State& state) {
  TestDisplay display;
  if (!display.Available()) return state.SkipWithError("no Xvfb");
  double cpu = 0;
  for (auto _ : state) {
    QProcess gst;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display.Display());
    gst.setProcessEnvironment(env);
    gst.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The media area of the panel at 1920 x 1080 with the waiting area of 760.
    const char* chain = state.range(0) == 0
                            ? "video-sink=videoconvert ! videoscale ! video/x-raw,width=1140,height=870 ! ximagesink"
                            : "video-sink=videoscale ! video/x-raw,width=1140,height=870 ! videoconvert ! ximagesink";
    gst.start("gst-launch-1.0", {"-q", "playbin", "uri=file://" + Clip(), chain, "audio-sink=fakesink sync=true"});
    if (!gst.waitForStarted()) return state.SkipWithError("no gst-launch-1.0");
    QThread::sleep(3);
    cpu = CpuPercent(gst.processId(), std::min(seconds, 17));  // within one pass of the clip
    gst.kill();
    gst.waitForFinished();
  }
  state.counters["cpu_percent"] = cpu;
  if (panelPlaying > 0) state.counters["panel_vs_floor_plus_lists"] = panelPlaying / (cpu + panelIdle);
}
BENCHMARK(BM_GstLaunchFloor)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  seconds = std::max(5, qEnvironmentVariableIntValue("ZN_VIDEO_BENCH_SECONDS") ?: 60);
  QTemporaryDir dir;
  folder = &dir;
  // 20 s of a moving test picture with sound, 1920 x 1080 at 30 frames a second.
  const int made = QProcess::execute("ffmpeg", {"-y", "-loglevel", "error", "-f", "lavfi", "-i",
                                                "testsrc2=s=1920x1080:r=30:d=20", "-f", "lavfi", "-i",
                                                "sine=frequency=440:duration=20", "-c:v", "libx264", "-preset",
                                                "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", Clip()});
  if (made != 0) {
    std::fprintf(stderr, "ffmpeg could not make the clip\n");
    return 1;
  }
  return RunBenchmarks(argc, argv, [] { benchmark::RunSpecifiedBenchmarks(); });
}
