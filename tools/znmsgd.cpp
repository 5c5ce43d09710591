// znmsgd: the clinic's message server. The programs of the clinic's PCs
// connect, register under their PC's address, and address messages to a PC;
// the server delivers each to every connection registered under that address.
// It speaks one frame layout, chosen at start. One line per event goes to
// standard error.
#include <QCoreApplication>
#include <QHostAddress>
#include <QStringList>
#include <cstdio>

#include "platform/TerminationSignals.h"
#include "tools/MsgServer.h"
#include "tools/ServerLog.h"

namespace {

enum Exit { kOk = 0, kCannotListen = 1, kUsage = 64 };

const char* const kUsageText =
    "usage: znmsgd [--layout fixed|prefixed] [--port N] [--listen ADDRESS] [--quiet]\n"
    "  --layout   frame layout of the clinic's programs (default fixed)\n"
    "  --port     TCP port (default 110 for fixed, 7447 for prefixed; 0 picks a free one)\n"
    "  --listen   address to listen on (default 0.0.0.0)\n"
    "  --quiet    no line per event, only the start and errors\n";

int Usage(const char* problem) {
  if (problem) std::fprintf(stderr, "znmsgd: %s\n", problem);
  std::fputs(kUsageText, stderr);
  return problem ? kUsage : kOk;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  TMsgServer::TOptions options;
  int port = -1;
  QString listen = QStringLiteral("0.0.0.0");
  bool quiet = false;

  const QStringList args = app.arguments().mid(1);
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == QLatin1String("--help") || a == QLatin1String("-h")) return Usage(nullptr);
    if (a == QLatin1String("--quiet")) {
      quiet = true;
    } else if (a == QLatin1String("--layout") && hasValue) {
      if (!TMsgServer::ParseLayout(args[++i], options.Layout)) return Usage("--layout is fixed or prefixed");
    } else if (a == QLatin1String("--port") && hasValue) {
      bool ok = false;
      port = args[++i].toInt(&ok);
      if (!ok || port < 0 || port > 65535) return Usage("--port is a number from 0 to 65535");
    } else if (a == QLatin1String("--listen") && hasValue) {
      listen = args[++i];
    } else {
      return Usage(qPrintable(QStringLiteral("unknown or incomplete option %1").arg(a)));
    }
  }
  if (port < 0) port = options.Layout == TMsgServer::TLayout::Fixed ? 110 : 7447;
  const QHostAddress address(listen);
  if (address.isNull()) return Usage("--listen needs an IP address");

  TerminationSignals::QuitEventLoopOnSignal();
  TMsgServer server(options);
  if (!quiet) QObject::connect(&server, &TMsgServer::Logged, &server, [](const QString& line) { PrintLine(line); });
  if (!server.Listen(address, static_cast<quint16>(port))) {
    PrintLine(QStringLiteral("znmsgd: cannot listen on %1:%2: %3").arg(listen).arg(port).arg(server.ErrorString()));
    return kCannotListen;
  }
  // Always printed: with --port 0 it tells the port.
  PrintLine(QStringLiteral("znmsgd: listening on %1:%2, %3 layout")
                .arg(listen)
                .arg(server.Port())
                .arg(TMsgServer::LayoutName(options.Layout)));
  const int rc = app.exec();
  server.FlushLog();
  PrintLine(QStringLiteral("znmsgd: stopped"));
  return rc == 0 ? kOk : rc;
}
