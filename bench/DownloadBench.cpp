// A package video download on loopback: a 200 MB file served by kovaweb,
// fetched by TContentDownload (through its part file into the folder) and by
// curl into a file, alternately in the same run. Counters (medians of the
// runs): the MB/s of each and tool_vs_curl, the tool's rate over curl's
// (goal: 0.90 or more); peak_rss_MB, this process's peak memory.
// ZN_BENCH_VERBOSE=1 prints every run's times.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "configtool/service/ContentDownload.h"

namespace {

constexpr qint64 kVideoBytes = 200ll * 1024 * 1024;
const QString kPackage = QStringLiteral("1010010130");

// Pseudo-random bytes, written in 1 MB blocks.
bool WriteVideo(const QString& path) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  QByteArray block(1024 * 1024, Qt::Uninitialized);
  quint64 x = 88172645463325252ull;
  for (qint64 written = 0; written < kVideoBytes; written += block.size()) {
    auto* words = reinterpret_cast<quint64*>(block.data());
    for (qsizetype i = 0; i < block.size() / 8; ++i) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      words[i] = x;
    }
    if (f.write(block) != block.size()) return false;
  }
  return true;
}

// kovaweb on a free port; Base() is empty when it did not start.
class TWeb {
 public:
  explicit TWeb(const QString& content) {
    process_.start(ZN_KOVAWEB_BINARY, {"--port", "0", "--quiet", "--content", content});
    QByteArray out;
    while (!out.contains('\n') && process_.waitForReadyRead(10000)) out += process_.readAllStandardOutput();
    const qsizetype at = out.indexOf("127.0.0.1:");
    if (at >= 0) base_ = QStringLiteral("http://") + QString::fromLatin1(out.mid(at).trimmed());
  }
  ~TWeb() {
    process_.terminate();
    if (!process_.waitForFinished(5000)) process_.kill();
    process_.waitForFinished();
  }
  QString Base() const { return base_; }

 private:
  QProcess process_;
  QString base_;
};

// Seconds for one download into folder; negative on a failure.
double ToolDownload(const QUrl& url, const QString& folder) {
  QFile::remove(folder + "/start.avi");
  TContentDownload download;
  QEventLoop loop;
  bool ok = false;
  download.OnDone = [&](bool done, const QString& error) {
    ok = done;
    if (!done) std::fprintf(stderr, "download failed: %s\n", qPrintable(error));
    loop.quit();
  };
  QElapsedTimer timer;
  timer.start();
  if (!download.Start(url, folder)) return -1;
  loop.exec();
  const double seconds = timer.nsecsElapsed() / 1e9;
  return ok && QFileInfo(folder + "/start.avi").size() == kVideoBytes ? seconds : -1;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double CurlDownload(const QString& curl, const QUrl& url, const QString& file) {
  QFile::remove(file);
  QProcess process;
  QElapsedTimer timer;
  timer.start();
  process.start(curl, {"-s", "-S", "-f", "-o", file, url.toString(QUrl::FullyEncoded)});
  if (!process.waitForFinished(120000) || process.exitCode() != 0) return -1;
  const double seconds = timer.nsecsElapsed() / 1e9;
  return QFileInfo(file).size() == kVideoBytes ? seconds : -1;
}

void BM_DownloadThroughput(benchmark::State& state) {
  QTemporaryDir content, share;
  if (!WriteVideo(content.path() + "/" + kPackage + "/start.avi")) {
    state.SkipWithError("could not write the served video");
    return;
  }
  const QString folder = share.path() + "/KOVA/" + kPackage;
  QDir().mkpath(folder);
  TWeb web(content.path());
  if (web.Base().isEmpty()) {
    state.SkipWithError("kovaweb did not start");
    return;
  }
  const QUrl url = KovaWeb::DownloadUrl(web.Base(), "KOVA\\" + kPackage);
  const QString curl = QStandardPaths::findExecutable("curl");
  if (curl.isEmpty()) std::fprintf(stderr, "curl not found: no comparison\n");
  // One untimed pass brings the served file into the page cache.
  if (ToolDownload(url, folder) < 0) {
    state.SkipWithError("the warm-up download failed");
    return;
  }
  std::vector<double> toolRuns, curlRuns;
  bool curlFirst = false;  // the order alternates, so neither always meets a warmer cache
  for (auto _ : state) {
    double c = 0;
    const auto runCurl = [&] { c = curl.isEmpty() ? 0 : CurlDownload(curl, url, share.path() + "/curl.avi"); };
    if (curlFirst) runCurl();
    const double tool = ToolDownload(url, folder);
    if (!curlFirst) runCurl();
    curlFirst = !curlFirst;
    if (tool < 0 || c < 0) {
      state.SkipWithError(tool < 0 ? "the download failed" : "curl failed");
      break;
    }
    state.SetIterationTime(tool);
    toolRuns.push_back(tool);
    if (!curl.isEmpty()) curlRuns.push_back(c);
    if (qEnvironmentVariableIsSet("ZN_BENCH_VERBOSE")) std::fprintf(stderr, "tool %.3f s, curl %.3f s\n", tool, c);
  }
  // Medians: a writeback stall of the page cache or other work on the
  // machine hits single runs of either side.
  const double mb = kVideoBytes / 1e6;
  if (!toolRuns.empty()) state.counters["tool_MBps"] = mb / Median(toolRuns);
  if (!curlRuns.empty()) {
    state.counters["curl_MBps"] = mb / Median(curlRuns);
    state.counters["tool_vs_curl"] = Median(curlRuns) / Median(toolRuns);
  }
  // The process's peak memory: the tool's read buffer, not the video.
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) == 0) state.counters["peak_rss_MB"] = usage.ru_maxrss / 1024.0;
  state.SetBytesProcessed(static_cast<int64_t>(toolRuns.size()) * kVideoBytes);
}
BENCHMARK(BM_DownloadThroughput)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
