/*
 * Serves HTTP/1.1 on the loopback address, keeping one TConnection per accepted socket in
 * connections_. A connection collects its request head in Buffer under a deadline timer.
 * OnReadyRead checks the head and hands the method and target to Answer, which asks Route for a
 * TReply and lets the mode replace or delay it. Send writes the status line and headers, then
 * either the in-memory body or, through Pump driven by bytesWritten, a file in chunks, and closes
 * the connection once the body is out. Every reply carries Connection: close, and Drop removes the
 * entry and deletes the socket when it disconnects.
 */
#include "tools/kovaweb/KovaWeb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace {

// A head is measured up to its blank line. More than 16384 bytes buffered with no blank line, or a
// blank line found past that offset, gets a 400.
constexpr qsizetype kMaxHead = 16 * 1024;  // a longer request head is refused
constexpr qint64 kChunk = 64 * 1024;       // file bytes written per step
// Pump stops writing while the socket holds this many unsent bytes and resumes from bytesWritten,
// so the buffer stays within one chunk of this bound instead of taking the whole file.
constexpr qint64 kMaxBuffered = 256 * 1024;  // unsent bytes before waiting for the client

// Unlisted codes get the phrase "Error"; the phrase only fills the status line that Send writes.
QByteArray ReasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Error";
  }
}

// A method token of the request line: upper-case letters only.
bool IsMethodToken(const QByteArray& m) {
  // Lower-case "get" fails here and draws a 400, not the 405 that Answer gives to other
  // well-formed methods; more than 16 letters also fails.
  if (m.isEmpty() || m.size() > 16) return false;
  for (char c : m)
    if (c < 'A' || c > 'Z') return false;
  return true;
}

// The title is HTML-escaped into both the title element and the heading, but body goes in as is,
// so callers escape any values they put into it.
QByteArray Page(const QString& title, const QString& body) {
  return QStringLiteral(
             "<!DOCTYPE html>\n<html lang=\"ko\"><head><meta charset=\"utf-8\"><title>%1</title></head>\n"
             "<body>\n<h1>%1</h1>\n%2\n</body></html>\n")
      .arg(title.toHtmlEscaped(), body)
      .toUtf8();
}

// The institution number of the portal query: "yoyangNum=N" or, as the
// configuration tool forms it, "yoyangNumN" with no "=".
QString PortalInstitution(const QUrlQuery& query) {
  // Example: "yoyangNum=42" gives "42" through the exact key, and "yoyangNum42" or "YOYANGNUM42"
  // with no value gives "42" from the key's tail. The exact key wins even with an empty value; no
  // match gives an empty string.
  const QString prefix = QStringLiteral("yoyangNum");
  for (const auto& item : query.queryItems(QUrl::FullyDecoded)) {
    if (item.first == prefix) return item.second;
    if (item.first.startsWith(prefix, Qt::CaseInsensitive) && item.second.isEmpty())
      return item.first.mid(prefix.size());
  }
  return {};
}

}  // namespace

// Names match exactly and case-sensitively; on failure mode is left as it was, so the caller's
// default stays.
bool TKovaWeb::ParseMode(const QString& text, TMode& mode) {
  static const QHash<QString, TMode> modes = {{"ok", TMode::Ok},
                                              {"err", TMode::Err},
                                              {"slow", TMode::Slow},
                                              {"truncated", TMode::Truncated},
                                              {"http500", TMode::Http500}};
  const auto it = modes.find(text);
  if (it == modes.end()) return false;
  mode = *it;
  return true;
}

QString TKovaWeb::ModeName(TMode mode) {
  switch (mode) {
    case TMode::Ok: return QStringLiteral("ok");
    case TMode::Err: return QStringLiteral("err");
    case TMode::Slow: return QStringLiteral("slow");
    case TMode::Truncated: return QStringLiteral("truncated");
    case TMode::Http500: return QStringLiteral("http500");
  }
  return {};
}

QStringList TKovaWeb::DefaultCuids() { return {QStringLiteral("12345678"), QStringLiteral("11100001")}; }

QByteArray TKovaWeb::ManualPdf() {
  // One A4 page with two lines of Helvetica; the cross-reference table holds
  // the byte offset of each object, as a PDF reader expects.
  const QByteArray text =
      "BT /F1 24 Tf 72 760 Td (ZnPanel manual) Tj 0 -36 Td /F1 12 Tf "
      "(A stand-in of the maker's manual, served by kovaweb.) Tj ET\n";
  const QList<QByteArray> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> "
      "/Contents 4 0 R >>",
      "<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n" + text + "endstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  };
  QByteArray pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  QList<qsizetype> offsets;
  for (qsizetype i = 0; i < objects.size(); ++i) {
    // Each offset is taken before its object is appended, so it points at that object's "N 0 obj"
    // line, the byte its cross-reference entry must name.
    offsets << pdf.size();
    pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  // startxref must give the offset of the "xref" keyword, so it is taken before the table is
  // written.
  const qsizetype xref = pdf.size();
  // Entry 0 is the free-list head the format requires, so five objects give six entries and /Size
  // 6; each offset is zero-padded to 10 digits.
  pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (qsizetype offset : offsets) pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
  pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         QByteArray::number(xref) + "\n%%EOF\n";
  return pdf;
}

TKovaWeb::TKovaWeb(TOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)), server_(new QTcpServer(this)) {
  // An empty list is replaced by the built-in numbers, so the known set is never empty.
  if (options_.Cuids.isEmpty()) options_.Cuids = DefaultCuids();
  connect(server_, &QTcpServer::newConnection, this, &TKovaWeb::OnNewConnection);
}

TKovaWeb::~TKovaWeb() {
  for (auto it = connections_.begin(); it != connections_.end(); ++it) it.key()->abort();
}

bool TKovaWeb::Listen(quint16 port) { return server_->listen(QHostAddress::LocalHost, port); }
quint16 TKovaWeb::Port() const { return server_->serverPort(); }
QString TKovaWeb::ErrorString() const { return server_->errorString(); }

void TKovaWeb::OnNewConnection() {
  // Drains all pending sockets per signal, since one newConnection may stand for several of them.
  while (QTcpSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { Drop(socket); });
    // An error while still connected leaves the entry alone; only a socket that is no longer
    // connected is dropped here.
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] {
      if (socket->state() != QAbstractSocket::ConnectedState) Drop(socket);
    });
    // The refused socket still enters connections_, with no timer and no read handler, so that
    // Send can find it and Drop can later delete it. Until it is dropped, it counts toward the
    // limit.
    if (connections_.size() >= options_.MaxConnections) {
      // Too many at once: a short answer, so that the client backs off.
      connections_.insert(socket, TConnection{});
      emit Logged(QStringLiteral("too many connections, one refused"));
      Send(socket, Plain(503, "busy\n"));
      continue;
    }
    TConnection c;
    // The timer is a child of the socket and goes with it. It is first the head deadline, then,
    // restarted by Send and OnBytesWritten, the write idle timeout.
    c.Timer = new QTimer(socket);
    c.Timer->setSingleShot(true);
    // Until the head is complete the timer is a deadline for the whole head,
    // so a client that sends a byte now and then cannot hold the connection.
    connect(c.Timer, &QTimer::timeout, this, [this, socket] {
      const auto it = connections_.find(socket);
      if (it == connections_.end()) return;
      // Replying means the head was accepted, so a timeout here means the client stopped taking
      // the reply, and no answer can be sent.
      if (it->Replying) {
        emit Logged(QStringLiteral("client stopped reading, connection dropped"));
        socket->abort();
        return;
      }
      emit Logged(QStringLiteral("no complete request in time, connection closed"));
      // If nothing was received, the connection is closed silently; a partial head gets a 408,
      // which ends the connection once sent.
      if (it->Buffer.isEmpty())
        socket->abort();
      else
        Send(socket, Plain(408, "request timeout\n"));
    });
    c.Timer->start(options_.ReadTimeoutMs);
    connections_.insert(socket, c);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { OnBytesWritten(socket); });
  }
}

void TKovaWeb::Drop(QTcpSocket* socket) {
  // remove returns 0 for an unknown socket, so a second disconnected or error signal for the same
  // socket schedules no second delete.
  if (connections_.remove(socket)) socket->deleteLater();
}

void TKovaWeb::OnReadyRead(QTcpSocket* socket) {
  const auto it = connections_.find(socket);
  if (it == connections_.end()) return;
  if (it->Replying) {  // a request body or a second request: not read
    // Reading keeps the socket's read buffer from growing while the reply goes out.
    socket->readAll();
    return;
  }
  it->Buffer += socket->readAll();
  // A CRLF blank line is looked for first, and a bare LF one is accepted too. end is the blank
  // line's offset, so left(end) holds only the request line and headers.
  qsizetype end = it->Buffer.indexOf("\r\n\r\n");
  if (end < 0) end = it->Buffer.indexOf("\n\n");
  if (end < 0) {
    // Still no blank line: wait for more bytes unless the buffer already passes the limit.
    if (it->Buffer.size() > kMaxHead) Send(socket, Plain(400, "request head too long\n"));
    return;
  }
  if (end > kMaxHead) {
    Send(socket, Plain(400, "request head too long\n"));
    return;
  }
  // Lines are split on LF and a trailing CR is removed, so both line endings parse the same.
  QList<QByteArray> lines = it->Buffer.left(end).split('\n');
  for (QByteArray& line : lines)
    if (line.endsWith('\r')) line.chop(1);
  const QList<QByteArray> parts = lines.first().split(' ');
  // Example: "GET /kova/kova_main.aspx?cuid=12345678 HTTP/1.1" splits into three parts and passes,
  // while a double space yields an empty extra part and fails.
  bool valid = parts.size() == 3 && IsMethodToken(parts[0]) && parts[1].startsWith('/') &&
               (parts[2] == "HTTP/1.1" || parts[2] == "HTTP/1.0");
  // Every header line needs a colon after at least one character; header values are not read
  // further.
  for (qsizetype i = 1; valid && i < lines.size(); ++i) valid = lines[i].indexOf(':') > 0;
  if (!valid) {
    // Only the first 80 bytes of the request line go into the log.
    emit Logged(QStringLiteral("bad request: %1").arg(QString::fromLatin1(lines.first().left(80))));
    Send(socket, Plain(400, "bad request\n"));
    return;
  }
  Answer(socket, parts[0], parts[1]);
}

void TKovaWeb::Answer(QTcpSocket* socket, const QByteArray& method, const QByteArray& target) {
  // Reached only from OnReadyRead after its lookup succeeded, so the entry exists.
  auto it = connections_.find(socket);
  // From here reads are discarded and the head deadline ends; Send restarts the timer as the write
  // timeout.
  it->Replying = true;
  it->Timer->stop();
  if (method != "GET") {
    emit Logged(QStringLiteral("%1 %2 405").arg(QString::fromLatin1(method), QString::fromLatin1(target)));
    TReply reply = Plain(405, "only GET is served\n");
    reply.Headers.append(qMakePair(QByteArray("Allow"), QByteArray("GET")));
    Send(socket, reply);
    return;
  }
  TReply reply = Route(target);
  // http500 replaces every routed reply, including 404s and 400s. err replaces only 200 replies,
  // so a page or the PDF becomes the text "@ERR" while a 404 stays.
  if (options_.Mode == TMode::Http500) {
    reply = Plain(500, "internal server error\n");
  } else if (options_.Mode == TMode::Err && reply.Status == 200) {
    reply = Plain(200, "@ERR");
  }
  // The log shows the status after the mode's change, and in the slow mode it is written before
  // the delay.
  emit Logged(QStringLiteral("GET %1 %2").arg(QString::fromLatin1(target)).arg(reply.Status));
  if (options_.Mode != TMode::Slow) {
    Send(socket, reply);
    return;
  }
  // No timer runs during the delay. The QPointer turns null if the socket is deleted meanwhile,
  // and the contains check catches one that was dropped but not yet deleted.
  QPointer<QTcpSocket> guard(socket);
  QTimer::singleShot(options_.DelayMs, this, [this, guard, reply] {
    if (guard && connections_.contains(guard.data())) Send(guard.data(), reply);
  });
}

TKovaWeb::TReply TKovaWeb::Plain(int status, const QByteArray& text) {
  TReply reply;
  reply.Status = status;
  reply.ContentType = "text/plain; charset=utf-8";
  reply.Body = text;
  return reply;
}

TKovaWeb::TReply TKovaWeb::Route(const QByteArray& target) {
  const QUrl url = QUrl::fromEncoded(target, QUrl::TolerantMode);
  // Only a path and a query: "//host/…" and "scheme:…" targets are refused.
  if (!url.isValid() || !url.scheme().isEmpty() || !url.authority().isEmpty()) return Plain(400, "bad address\n");
  // The path is fully decoded, so "%5C" arrives as a backslash for the download pattern below.
  const QString path = url.path(QUrl::FullyDecoded);
  const QUrlQuery query(url);
  // Page names compare case-insensitively, while "/" above must match exactly.
  const auto is = [&path](const char* p) { return path.compare(QLatin1String(p), Qt::CaseInsensitive) == 0; };
  // A missing cuid reads as an empty string, which is known only if the list holds an empty entry.
  const QString cuid = query.queryItemValue(QStringLiteral("cuid"), QUrl::FullyDecoded);
  const bool known = options_.Cuids.contains(cuid);

  TReply reply;
  if (path == QLatin1String("/")) {
    reply.Body = Page(QStringLiteral("kovaweb"),
                      QStringLiteral("<p>Content web service stand-in, mode %1.</p>").arg(ModeName(options_.Mode)));
  } else if (is("/kova/kova_main.aspx")) {
    // An unknown institution still gets status 200, with "@ERR" as the body.
    if (!known) return Plain(200, "@ERR");
    reply.Body = Page(QStringLiteral("KOVA 건강채널"),
                      QStringLiteral("<p>요양기관 <b id=\"cuid\">%1</b>의 시작 페이지입니다.</p>").arg(cuid.toHtmlEscaped()));
  } else if (is("/kova/kova_contents_check.aspx")) {
    if (!known) return Plain(200, "@ERR");
    reply = Plain(200, ContentCheckList());
  } else if (path.startsWith(QLatin1String("/kova/download/"), Qt::CaseInsensitive)) {
    // The configuration tool appends the package's stored path, "KOVA\" and
    // the folder name, so both separators are taken after "KOVA". Only a
    // 10-digit folder name and "start.avi" pass: no other file is reachable.
    static const QRegularExpression shape(QStringLiteral("^/kova/download/kova[/\\\\](\\d{10})/start\\.avi$"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Example: "/kova/download/KOVA\0123456789/start.avi" captures "0123456789"; any other file
    // name or folder shape gives 404.
    const QRegularExpressionMatch m = shape.match(path);
    if (!m.hasMatch()) return Plain(404, "not found\n");
    return Download(m.captured(1));
  } else if (is("/kova/mail_send.aspx")) {
    // Here the key must be exactly "yoyangNum"; the login page below also takes the joined form.
    const QString n = query.queryItemValue(QStringLiteral("yoyangNum"), QUrl::FullyDecoded);
    reply.Body = Page(QStringLiteral("KOVA 문의하기"),
                      QStringLiteral("<p>요양기관 <b id=\"yoyangNum\">%1</b>의 문의 페이지입니다.</p>\n"
                                     "<form><textarea name=\"text\"></textarea><button>보내기</button></form>")
                          .arg(n.toHtmlEscaped()));
  } else if (is("/login/login_ok.aspx")) {
    const QString n = PortalInstitution(query);
    reply.Body = Page(QStringLiteral("KOVA 포털"),
                      QStringLiteral("<p>요양기관 <b id=\"yoyangNum\">%1</b>(으)로 로그인했습니다.</p>\n<p>type: %2</p>")
                          .arg(n.toHtmlEscaped(), query.queryItemValue(QStringLiteral("type")).toHtmlEscaped()));
  } else if (is("/download/znpanel.pdf")) {
    reply.ContentType = "application/pdf";
    reply.Body = ManualPdf();
  } else {
    return Plain(404, "not found\n");
  }
  return reply;
}

TKovaWeb::TReply TKovaWeb::Download(const QString& package) {
  if (options_.ContentDir.isEmpty()) return Plain(404, "not found\n");
  const QFileInfo file(QDir(options_.ContentDir).filePath(package + QStringLiteral("/start.avi")));
  // A link leading out of the content folder is not followed.
  const QString root = QFileInfo(options_.ContentDir).canonicalFilePath();
  const QString real = file.canonicalFilePath();
  if (!file.isFile() || real.isEmpty() || !real.startsWith(root + QLatin1Char('/')))
    return Plain(404, "not found\n");
  TReply reply;
  reply.ContentType = "video/x-msvideo";
  // Only the path is kept; Send opens the file and turns a failed open into a 404.
  reply.FilePath = real;
  return reply;
}

QByteArray TKovaWeb::ContentCheckList() const {
  // A given list wins even when empty; CheckListGiven tells it apart from an unset one.
  if (options_.CheckListGiven) return options_.CheckList.toUtf8();
  if (options_.ContentDir.isEmpty()) return {};
  // The content codes (first 6 digits) of the package folders, each followed by "|".
  static const QRegularExpression package(QStringLiteral("^\\d{10}$"));
  QStringList codes;
  // Folders come sorted by name, so codes appear in ascending order. Example: 1010010001,
  // 1010010002 and 2020030001 give "101001|202003|"; names not of 10 digits are skipped.
  for (const QString& name : QDir(options_.ContentDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
    if (package.match(name).hasMatch() && !codes.contains(name.left(6))) codes << name.left(6);
  QByteArray list;
  for (const QString& code : codes) list += code.toLatin1() + '|';
  return list;
}

void TKovaWeb::Send(QTcpSocket* socket, TReply reply) {
  auto it = connections_.find(socket);
  if (it == connections_.end()) return;
  it->Replying = true;
  qint64 length = reply.Body.size();
  if (!reply.FilePath.isEmpty()) {
    // The file is a child of the socket, so it is freed with the socket even if the reply never
    // finishes.
    auto* file = new QFile(reply.FilePath, socket);
    if (!file->open(QIODevice::ReadOnly)) {
      delete file;
      reply = Plain(404, "not found\n");
      length = reply.Body.size();
    } else {
      it->File = file;
      length = file->size();
    }
  }
  // A cut reply announces the whole length and sends half of it (nothing of
  // an empty body, whose announced length is then 1).
  qint64 announced = length;
  qint64 sent = length;
  // Example: a 10-byte body announces 10 and sends 5, and a 1-byte body announces 1 and sends
  // nothing; the connection then closes short of the announced length.
  if (options_.Mode == TMode::Truncated && reply.Status == 200) {
    sent = length / 2;
    announced = qMax<qint64>(length, 1);
  }
  // Example head: "HTTP/1.1 404 Not Found", the server and type lines, the length and Connection:
  // close, then any extra headers such as Allow.
  QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.Status) + ' ' + ReasonPhrase(reply.Status) +
                    "\r\nServer: kovaweb\r\nContent-Type: " + reply.ContentType +
                    "\r\nContent-Length: " + QByteArray::number(announced) + "\r\nConnection: close\r\n";
  for (const auto& h : reply.Headers) head += h.first + ": " + h.second + "\r\n";
  head += "\r\n";
  socket->write(head);
  // A file body is left to Pump; an in-memory body goes into the socket's buffer at once.
  if (it->File) {
    it->Remaining = sent;
  } else {
    socket->write(reply.Body.left(sent));
    it->Remaining = 0;
  }
  // The entry of a refused connection has no timer, hence the check.
  if (it->Timer) it->Timer->start(options_.ReadTimeoutMs);
  // With nothing left to send, Pump closes the connection right away, after the socket sends what
  // it holds.
  Pump(socket);
}

void TKovaWeb::OnBytesWritten(QTcpSocket* socket) {
  const auto it = connections_.find(socket);
  if (it == connections_.end() || !it->Replying) return;
  // The client reads: the idle timeout starts again.
  if (it->Timer) it->Timer->start(options_.ReadTimeoutMs);
  Pump(socket);
}

// Writes the next part of a file body while the client keeps up; closes the
// connection once the body (or the part a cut reply sends) is out.
void TKovaWeb::Pump(QTcpSocket* socket) {
  const auto it = connections_.find(socket);
  if (it == connections_.end()) return;
  // Each pass reads at most 64 KiB or what is still owed. Once the buffer reaches 256 KiB the loop
  // stops, and the next bytesWritten calls Pump again.
  while (it->File && it->Remaining > 0 && socket->bytesToWrite() < kMaxBuffered) {
    const QByteArray chunk = it->File->read(qMin(kChunk, it->Remaining));
    if (chunk.isEmpty()) {  // the file shrank: the reply cannot be completed
      socket->abort();
      return;
    }
    socket->write(chunk);
    it->Remaining -= chunk.size();
  }
  // Bytes are still owed, so wait for the next bytesWritten.
  if (it->Remaining > 0) return;
  if (it->File) {
    it->File->close();
    it->File = nullptr;
  }
  // With everything queued, the connection is closed to match the Connection: close header, and
  // Drop follows from the disconnected signal.
  if (socket->state() == QAbstractSocket::ConnectedState) socket->disconnectFromHost();
}
