// kovaweb: a stand-in for the clinic's content web service and the maker's
// portal on the loopback address, for tests and the demo of the configuration
// tool. The first line on standard output names the port; one line per
// request goes to standard error.
#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <cstdio>

#include "platform/TerminationSignals.h"
#include "tools/kovaweb/KovaWeb.h"
#include "tools/ServerLog.h"

namespace {

// 1 is returned when the port cannot be bound, and 64 for a bad command line.
enum Exit { kOk = 0, kCannotListen = 1, kUsage = 64 };

const char* const kUsageText =
    "usage: kovaweb [--port N] [--content DIR] [--mode MODE] [--cuid N]... [--check LIST] [options]\n"
    "  --port N              TCP port on 127.0.0.1 (default 0: a free one; the first line\n"
    "                        on standard output names it)\n"
    "  --content DIR         package folders DIR/<10 digits>/start.avi for downloads\n"
    "  --mode MODE           ok (default), err (every page answers \"@ERR\"), slow (replies\n"
    "                        after --delay-ms), truncated (bodies cut at half their announced\n"
    "                        length), http500 (every GET answers status 500)\n"
    "  --cuid N              an institution number the service knows (repeatable; default\n"
    "                        12345678 and 11100001); others get \"@ERR\"\n"
    "  --check LIST          the content check reply, e.g. \"101001|202003|\" (default: the\n"
    "                        codes of the package folders in --content)\n"
    "  --delay-ms N          delay of the slow mode (default 6000)\n"
    "  --read-timeout-ms N   time a client has to send its request (default 10000)\n"
    "  --max-connections N   connections served at once (default 256)\n"
    "  --quiet               no line per request\n";

// An empty problem, from --help, prints only the usage and returns 0; any other problem is printed
// first and returns 64.
int Usage(const QString& problem) {
  if (!problem.isEmpty()) std::fprintf(stderr, "kovaweb: %s\n", problem.toUtf8().constData());
  std::fputs(kUsageText, stderr);
  return problem.isEmpty() ? kOk : kUsage;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  TKovaWeb::TOptions options;
  int port = 0;
  bool quiet = false;

  // The program name is skipped. Options are read left to right, and the first bad one ends the
  // program.
  const QStringList args = app.arguments().mid(1);
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    const bool hasValue = i + 1 < args.size();
    // Advances i past the value, so the value is consumed even when it fails the check. A
    // non-number or a value outside min..max fails; for example "--port 70000".
    const auto number = [&](int min, int max, int& out) {
      bool ok = false;
      out = args[++i].toInt(&ok);
      return ok && out >= min && out <= max;
    };
    if (a == QLatin1String("--help") || a == QLatin1String("-h")) return Usage({});
    if (a == QLatin1String("--quiet")) {
      quiet = true;
    } else if (!hasValue) {
      return Usage(QStringLiteral("unknown or incomplete option %1").arg(a));
    } else if (a == QLatin1String("--port")) {
      if (!number(0, 65535, port)) return Usage(QStringLiteral("--port is a number from 0 to 65535"));
    } else if (a == QLatin1String("--content")) {
      options.ContentDir = args[++i];
      // The folder must exist at start; its package folders are read again on each request.
      if (!QDir(options.ContentDir).exists()) return Usage(QStringLiteral("no folder %1").arg(options.ContentDir));
    } else if (a == QLatin1String("--mode")) {
      if (!TKovaWeb::ParseMode(args[++i], options.Mode))
        return Usage(QStringLiteral("--mode is ok, err, slow, truncated or http500"));
    } else if (a == QLatin1String("--cuid")) {
      // Any --cuid replaces the built-in numbers, since those are used only when the list ends up
      // empty.
      const QString cuid = args[++i].trimmed();
      if (cuid.isEmpty()) return Usage(QStringLiteral("--cuid needs a number"));
      options.Cuids << cuid;
    } else if (a == QLatin1String("--check")) {
      options.CheckList = args[++i];
      // Even an empty LIST counts as given and turns off the scan of --content.
      options.CheckListGiven = true;
    } else if (a == QLatin1String("--delay-ms")) {
      if (!number(0, 600000, options.DelayMs)) return Usage(QStringLiteral("--delay-ms is 0 to 600000"));
    } else if (a == QLatin1String("--read-timeout-ms")) {
      if (!number(1, 600000, options.ReadTimeoutMs)) return Usage(QStringLiteral("--read-timeout-ms is 1 to 600000"));
    } else if (a == QLatin1String("--max-connections")) {
      if (!number(1, 100000, options.MaxConnections)) return Usage(QStringLiteral("--max-connections is 1 to 100000"));
    } else {
      return Usage(QStringLiteral("unknown option %1").arg(a));
    }
  }

  TerminationSignals::QuitEventLoopOnSignal();
  TKovaWeb web(options);
  // With --quiet the signal has no receiver, so request lines are lost; the start lines below are
  // printed either way.
  if (!quiet) QObject::connect(&web, &TKovaWeb::Logged, &web, [](const QString& line) { PrintLine(line); });
  if (!web.Listen(static_cast<quint16>(port))) {
    PrintLine(QStringLiteral("kovaweb: cannot listen on 127.0.0.1:%1: %2").arg(port).arg(web.ErrorString()));
    return kCannotListen;
  }
  // Standard output carries only this line and is flushed at once, so a parent reading a pipe
  // learns the port that --port 0 chose.
  std::printf("kovaweb: listening on 127.0.0.1:%u\n", static_cast<unsigned>(web.Port()));
  std::fflush(stdout);
  PrintLine(QStringLiteral("kovaweb: mode %1").arg(TKovaWeb::ModeName(options.Mode)));
  return app.exec();
}
