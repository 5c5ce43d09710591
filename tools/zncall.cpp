// zncall: sends, through a running message server, what the clinic's programs
// send to a panel: a patient call (a doctor's program), a database change (the
// reception), a settings-change notice (the configuration tool).
// Text arguments are UTF-8; the frames carry CP949.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <QTcpSocket>
#include <cstdio>
#include <optional>

#include "msgclient/MsgFrame.h"

namespace {

// Exit codes: kNoConnection covers both a failed connect and a failed send, kNoAnswer is only
// reached in the prefixed layout when no client number or no echo of the message arrives in time,
// and kUsage (64) marks a command line that could not be used.
enum Exit { kOk = 0, kNoConnection = 1, kNoAnswer = 2, kUsage = 64 };

const char* const kUsageText =
    "usage: zncall call --to PANEL_IP --room ROOM --patient NAME [options]\n"
    "       zncall changed --to PANEL_IP [options]\n"
    "       zncall notify --to PANEL_IP TEXT [options]\n"
    "       zncall disease --to PANEL_IP TEXT [options]\n"
    "  call      a patient call: a DB** message carrying a call notice\n"
    "  changed   a database change: a DB** message that is no call\n"
    "  notify    a settings-change notice (CHG*), e.g. \"SCREEN REFRESH\"\n"
    "  disease   a doctor's program asks for a disease clip (SHO*), e.g. \"0 7\"\n"
    "options:\n"
    "  --server HOST      the message server (default 127.0.0.1)\n"
    "  --port N           its port (default 110 for fixed, 7447 for prefixed)\n"
    "  --layout fixed|prefixed   its frame layout (default fixed)\n"
    "  --from ADDRESS     the address to register and send as (default 127.0.0.1)\n"
    "  --timeout SECONDS  how long to wait for the server (default 5)\n";

// Filled by ParseArgs. Port -1 means no --port was given; ParseArgs replaces it at the end with
// the layout's default. Fixed selects the fixed frame layout, false the prefixed one.
struct TRequest {
  QString Command;
  QString To, Room, Patient, Text;
  QString Server = QStringLiteral("127.0.0.1");
  int Port = -1;
  bool Fixed = true;
  QString From = QStringLiteral("127.0.0.1");
  int TimeoutMs = 5000;
};

// With an empty problem this is the --help path and exits kOk; otherwise the problem is printed
// above the usage text and the exit is kUsage.
int Usage(const QString& problem) {
  if (!problem.isEmpty()) std::fprintf(stderr, "zncall: %s\n", problem.toUtf8().constData());
  std::fputs(kUsageText, stderr);
  return problem.isEmpty() ? kOk : kUsage;
}

int Fail(int code, const QString& message) {
  std::fprintf(stderr, "zncall: %s\n", message.toUtf8().constData());
  return code;
}

// Reads the command line; an error text when it is not usable.
QString ParseArgs(const QStringList& args, TRequest& r) {
  if (args.isEmpty()) return QStringLiteral("no command");
  r.Command = args[0];
  if (r.Command != QLatin1String("call") && r.Command != QLatin1String("changed") &&
      r.Command != QLatin1String("notify") && r.Command != QLatin1String("disease"))
    return QStringLiteral("unknown command %1").arg(r.Command);
  QStringList positional;
  for (qsizetype i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    if (!a.startsWith(QLatin1String("--"))) {
      positional << a;
      continue;
    }
    // An option as the last argument is an error rather than an empty value.
    if (i + 1 >= args.size()) return QStringLiteral("%1 needs a value").arg(a);
    const QString value = args[++i];
    bool ok = true;
    if (a == QLatin1String("--to"))
      r.To = value.trimmed();
    else if (a == QLatin1String("--room"))
      r.Room = value;
    else if (a == QLatin1String("--patient"))
      r.Patient = value;
    else if (a == QLatin1String("--server"))
      r.Server = value;
    else if (a == QLatin1String("--from"))
      r.From = value.trimmed();
    else if (a == QLatin1String("--port")) {
      r.Port = value.toInt(&ok);
      if (!ok || r.Port < 1 || r.Port > 65535) return QStringLiteral("--port is a number from 1 to 65535");
    } else if (a == QLatin1String("--timeout")) {
      const double seconds = value.toDouble(&ok);
      if (!ok || seconds <= 0) return QStringLiteral("--timeout is a positive number of seconds");
      // For example --timeout 2.5 gives 2500 ms, used both for connecting and, separately, for
      // everything after.
      r.TimeoutMs = static_cast<int>(seconds * 1000);
    } else if (a == QLatin1String("--layout")) {
      if (value != QLatin1String("fixed") && value != QLatin1String("prefixed"))
        return QStringLiteral("--layout is fixed or prefixed");
      r.Fixed = value == QLatin1String("fixed");
    } else {
      return QStringLiteral("unknown option %1").arg(a);
    }
  }
  if (r.To.isEmpty()) return QStringLiteral("--to PANEL_IP is needed");
  if (r.Command == QLatin1String("notify") || r.Command == QLatin1String("disease")) {
    // notify and disease take exactly one non-blank positional, stored trimmed; call and changed
    // take none.
    if (positional.size() != 1 || positional[0].trimmed().isEmpty()) return r.Command + QStringLiteral(" needs one TEXT");
    r.Text = positional[0].trimmed();
  } else if (!positional.isEmpty()) {
    return QStringLiteral("unexpected argument %1").arg(positional[0]);
  }
  if (r.Command == QLatin1String("call") && (r.Room.trimmed().isEmpty() || r.Patient.trimmed().isEmpty()))
    return QStringLiteral("call needs --room and --patient");
  // The default is applied only after all options are read, so --layout and --port may come in
  // either order and an explicit --port always wins.
  if (r.Port < 0) r.Port = r.Fixed ? 110 : 7447;
  return QString();
}

// Clamped to 0 because Qt's waitFor... calls treat -1 as waiting without limit; an expired
// deadline must mean no wait at all.
int Remaining(const QDeadlineTimer& deadline) {
  return static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0));
}

// Loops because one waitForBytesWritten may send only part of the pending data; every round shares
// the same deadline.
bool Flush(QTcpSocket& socket, const QDeadlineTimer& deadline) {
  while (socket.bytesToWrite() > 0) {
    if (!socket.waitForBytesWritten(Remaining(deadline))) return false;
  }
  return true;
}

void Close(QTcpSocket& socket, const QDeadlineTimer& deadline) {
  socket.disconnectFromHost();
  if (socket.state() != QAbstractSocket::UnconnectedState) socket.waitForDisconnected(Remaining(deadline));
}

// The next length-prefixed frame from the server; nothing when none arrives
// before the deadline or the connection ends.
std::optional<MsgFrame::TFrame> NextFrame(QTcpSocket& socket, QByteArray& buffer, const QDeadlineTimer& deadline) {
  // The buffer is parsed before any wait, so frames already received are returned at once; the
  // caller keeps the buffer between calls so bytes of a following frame are not lost.
  for (;;) {
    if (auto f = MsgFrame::ParsePrefixed(buffer)) {
      buffer.remove(0, f->Raw.size());
      return f;
    }
    // Pending bytes are read even after the deadline; only when nothing is waiting does an expired
    // deadline or a failed wait end the search.
    if (socket.bytesAvailable() == 0 && (deadline.hasExpired() || !socket.waitForReadyRead(Remaining(deadline))))
      return std::nullopt;
    buffer += socket.readAll();
  }
}

int Send(const TRequest& r, const QString& type, const QString& data) {
  const QString server = QStringLiteral("%1:%2").arg(r.Server).arg(r.Port);
  QTcpSocket socket;
  socket.connectToHost(r.Server, static_cast<quint16>(r.Port));
  if (!socket.waitForConnected(r.TimeoutMs))
    return Fail(kNoConnection,
                QStringLiteral("cannot connect to the message server at %1: %2").arg(server, socket.errorString()));
  // Starts after the connection succeeds, so connecting gets its own TimeoutMs and the exchange
  // that follows another.
  const QDeadlineTimer deadline(r.TimeoutMs);

  // Two frames in this order: an INF registration naming From with "$$zncall" appended, then the
  // SND frame from From to To; success here only means the bytes left the socket.
  if (r.Fixed) {
    // Registration as the clinic's programs do it, then the message; the
    // layout has no acknowledgement.
    socket.write(MsgFrame::BuildFixed(MsgFrame::RandomMark(), QStringLiteral("INF"), r.From, QString(),
                                      QStringLiteral("INF"), r.From + QStringLiteral("$$zncall")));
    socket.write(MsgFrame::BuildFixed(MsgFrame::RandomMark(), QStringLiteral("SND"), r.From, r.To, type, data));
    if (!Flush(socket, deadline))
      return Fail(kNoConnection, QStringLiteral("sending to %1 failed: %2").arg(server, socket.errorString()));
    Close(socket, deadline);
  } else {
    // The server first assigns a number; every SEND frame is echoed back.
    QByteArray buffer;
    QString id;
    // Frames other than SEND are skipped; each SEND frame is written back unchanged, and the loop
    // ends at the first ID** frame, whose trimmed data is the client number.
    while (id.isEmpty()) {
      const auto f = NextFrame(socket, buffer, deadline);
      if (!f)
        return Fail(kNoAnswer, QStringLiteral("no client number (ID**) from the message server at %1").arg(server));
      if (f->Command != QLatin1String("SEND")) continue;
      socket.write(f->Raw);
      if (f->Type == QLatin1String("ID**")) id = f->Data.trimmed();
    }
    const QByteArray frame =
        MsgFrame::BuildPrefixed(MsgFrame::RandomMark(), MsgFrame::FourDigits(id.toInt()), type, r.To, data);
    socket.write(frame);
    for (;;) {
      const auto f = NextFrame(socket, buffer, deadline);
      if (!f)
        return Fail(kNoAnswer, QStringLiteral("the message server at %1 did not acknowledge the message").arg(server));
      // The acknowledgement is recognised only as a byte-identical copy of the frame just sent;
      // any other SEND frame arriving meanwhile is echoed as during registration.
      if (f->Raw == frame) break;
      if (f->Command == QLatin1String("SEND")) socket.write(f->Raw);
    }
    // Its result is not checked: the message has already been acknowledged, so a failure here does
    // not change the exit code.
    Flush(socket, deadline);
    Close(socket, deadline);
  }
  std::printf("zncall: %s sent to %s through %s\n", type.toUtf8().constData(), r.To.toUtf8().constData(),
              server.toUtf8().constData());
  return kOk;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Arguments are UTF-8 whatever the locale says.
  QStringList args;
  // Arguments are decoded from UTF-8 directly instead of through app.arguments(), which would use
  // the locale.
  for (int i = 1; i < argc; ++i) args << QString::fromUtf8(argv[i]);
  // --help or -h anywhere, even where an option value is expected, shows the usage and exits 0.
  if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) return Usage(QString());
  TRequest request;
  const QString problem = ParseArgs(args, request);
  if (!problem.isEmpty()) return Usage(problem);

  // call and changed both send DB**, call with a notice built from "L" and the trimmed room and
  // patient; because ParseArgs accepts only four commands, whatever reaches the last line is
  // notify and goes out as CHG*.
  if (request.Command == QLatin1String("call"))
    return Send(request, QStringLiteral("DB**"),
                MsgFrame::BuildCallNotice(QStringLiteral("L"), request.Room.trimmed(), request.Patient.trimmed()));
  if (request.Command == QLatin1String("changed"))
    return Send(request, QStringLiteral("DB**"), QStringLiteral("DB CHANGED"));
  if (request.Command == QLatin1String("disease")) return Send(request, QStringLiteral("SHO*"), request.Text);
  return Send(request, QStringLiteral("CHG*"), request.Text);
}
