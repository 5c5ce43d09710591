// kovaweb as a program on a loopback port: each address, each mode, and the
// requests it refuses, over real sockets.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <vector>

namespace {

// The program, started on a free port.
class TKovaWebProcess {
 public:
  // Passing --port 0 lets the program pick its own port, which it reports on its first line of
  // standard output. The constructor reads until that line is complete, the program exits, or 20 s
  // pass. Port() stays 0 when the line never comes or does not match, and every test checks for
  // that before sending anything.
  explicit TKovaWebProcess(const QStringList& args) {
    // Standard error is kept apart so nothing the program writes there can end up in front of the
    // listening line, which must start the output.
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start(ZN_KOVAWEB_BINARY, QStringList{"--port", "0", "--quiet"} + args);
    const QDeadlineTimer deadline(20000);
    QByteArray out;
    while (!out.contains('\n') && !deadline.hasExpired() && process_.state() != QProcess::NotRunning) {
      process_.waitForReadyRead(200);
      out += process_.readAllStandardOutput();
    }
    const QByteArray prefix = "kovaweb: listening on 127.0.0.1:";
    if (out.startsWith(prefix)) port_ = static_cast<quint16>(out.mid(prefix.size()).trimmed().toUInt());
  }
  // The program gets SIGTERM and 5 s to end. Only after that is it killed, so one test's server
  // cannot outlive the test.
  ~TKovaWebProcess() {
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
      process_.kill();
      process_.waitForFinished(5000);
    }
  }
  quint16 Port() const { return port_; }
  QString Url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path); }

 private:
  QProcess process_;
  quint16 port_ = 0;
};

struct THttp {
  int Status = -1;  // -1: no status line arrived
  QMap<QByteArray, QByteArray> Headers;  // names in lower case
  QByteArray Body;
  bool Closed = false;  // the server closed the connection
};

// The head ends at the first blank line. Without one, the result keeps Status -1, no headers and
// an empty body. The body is everything after the blank line, not cut to Content-Length, so tests
// can compare the two. For example, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n" gives
// 404 and content-length "0".
THttp Parse(const QByteArray& raw) {
  THttp r;
  const qsizetype end = raw.indexOf("\r\n\r\n");
  if (end < 0) return r;
  const QList<QByteArray> lines = raw.left(end).split('\n');
  // Head lines are split on '\n' only, so trimming removes the '\r' each one still carries.
  const QList<QByteArray> status = lines.first().trimmed().split(' ');
  // A status is taken only when the version word is exactly HTTP/1.1, so any other version leaves
  // -1.
  if (status.size() >= 2 && status[0] == "HTTP/1.1") r.Status = status[1].toInt();
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const qsizetype colon = lines[i].indexOf(':');
    // Names are lower-cased so lookups ignore case. A repeated header keeps its last value.
    r.Headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
  }
  r.Body = raw.mid(end + 4);
  return r;
}

// Sends raw bytes and reads until the server closes the connection.
THttp Exchange(quint16 port, const QByteArray& request) {
  // This returns a default THttp (Status -1, Closed false) when no connection is made within 5 s.
  // Otherwise it reads until the server closes, so every case also checks that the server ends the
  // connection by itself.
  QTcpSocket socket;
  socket.connectToHost(QStringLiteral("127.0.0.1"), port);
  if (!socket.waitForConnected(5000)) return {};
  socket.write(request);
  socket.waitForBytesWritten(5000);
  QByteArray raw;
  const QDeadlineTimer deadline(20000);
  while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
    socket.waitForReadyRead(200);
    raw += socket.readAll();
  }
  // This picks up bytes that arrived together with the close and were not read inside the loop.
  raw += socket.readAll();
  THttp r = Parse(raw);
  // Closed is false only when the 20 s deadline ran out with the connection still open.
  r.Closed = socket.state() != QAbstractSocket::ConnectedState;
  return r;
}

// The target goes in unencoded, so tests can send dots, backslashes and percent escapes exactly as
// written.
QByteArray Get(const QByteArray& target) { return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"; }

// A GET through Qt's HTTP client with a transfer timeout, as the
// configuration tool makes it.
struct TClientResult {
  QNetworkReply::NetworkError Error;
  int Status;
  QByteArray Body;
};
// The transfer timeout aborts the request with OperationCanceledError when no data moves for
// timeoutMs. A missing status attribute reads as 0.
TClientResult ClientGet(const QUrl& url, int timeoutMs) {
  QNetworkAccessManager manager;
  QNetworkRequest request(url);
  request.setTransferTimeout(timeoutMs);
  // The reply is declared after the manager, so it is destroyed first, while its manager still
  // exists.
  std::unique_ptr<QNetworkReply> reply(manager.get(request));
  QEventLoop loop;
  QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // The loop is entered only when the reply has not already finished, so it never waits for a
  // signal that was already sent.
  if (!reply->isFinished()) loop.exec();
  return {reply->error(), reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
          reply->isOpen() ? reply->readAll() : QByteArray()};
}

// A content folder: two packages with a video, one without, and a file
// beside the folder that no address may reach.
class TContent {
 public:
  // Each package folder is named with ten digits. The check list the server builds from them is
  // the first six digits of each, for example 1010010130 gives 101001. The folder "notapackage"
  // must not show up in that list.
  TContent() {
    QDir(dir_.path()).mkpath("KOVA/1010010130");
    QDir(dir_.path()).mkpath("KOVA/2020030100");
    QDir(dir_.path()).mkpath("KOVA/3030030200");
    QDir(dir_.path()).mkpath("KOVA/notapackage");
    // This gives 1000 bytes cycling 0 to 250 (i = 251 gives 0 again), so the video holds zero
    // bytes and any byte lost or changed in transit fails the comparison.
    for (int i = 0; i < 1000; ++i) video_ += static_cast<char>(i % 251);
    Write("KOVA/1010010130/start.avi", video_);
    // The second package's start.avi holds only "RIFF". The third package has only start.swf, so
    // asking it for start.avi must give 404.
    Write("KOVA/2020030100/start.avi", "RIFF");
    Write("KOVA/3030030200/start.swf", "FWS");
    // secret.txt lies next to KOVA for the traversal cases. secret.avi inside a package checks
    // that only start.avi is ever served.
    Write("secret.txt", "secret");
    Write("KOVA/1010010130/secret.avi", "secret");
  }
  QString Kova() const { return dir_.filePath("KOVA"); }
  const QByteArray& Video() const { return video_; }

 private:
  // A failed open is a fatal failure that returns from Write only, so the constructor goes on with
  // the next file.
  void Write(const QString& name, const QByteArray& data) {
    QFile f(dir_.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
  }
  QTemporaryDir dir_;
  QByteArray video_;
};

}  // namespace

TEST(KovaWebTest, AnswersEachAddressAndRefusesTheRest) {
  TContent content;
  // --cuid makes 12345678 the only known institution, replacing the numbers the program knows when
  // started without it.
  TKovaWebProcess web({"--content", content.Kova(), "--cuid", "12345678"});
  ASSERT_NE(web.Port(), 0);

  // Exact compares the whole body. Contains and Lacks only look for text inside it.
  enum TCheck { Exact, Contains, Lacks };
  struct TCase {
    const char* name;
    QByteArray request;
    int status;
    TCheck check;
    QByteArray text;
  };
  const TCase cases[] = {
      {"start page of a known institution", Get("/kova/kova_main.aspx?cuid=12345678"), 200, Contains, "12345678"},
      {"start page is no failure", Get("/kova/kova_main.aspx?cuid=12345678"), 200, Lacks, "@ERR"},
      {"start page of an unknown institution", Get("/kova/kova_main.aspx?cuid=99999999"), 200, Exact, "@ERR"},
      {"built-in numbers are replaced by --cuid", Get("/kova/kova_main.aspx?cuid=11100001"), 200, Exact, "@ERR"},
      {"start page without a number", Get("/kova/kova_main.aspx"), 200, Exact, "@ERR"},
      {"path case does not matter", Get("/KOVA/Kova_Main.aspx?cuid=12345678"), 200, Contains, "12345678"},
      {"check list from the package folders", Get("/kova/kova_contents_check.aspx?cuid=12345678"), 200, Exact,
       "101001|202003|303003|"},
      {"check list of an unknown institution", Get("/kova/kova_contents_check.aspx?cuid=1"), 200, Exact, "@ERR"},
      {"package video", Get("/kova/download/KOVA/1010010130/start.avi"), 200, Exact, content.Video()},
      {"package video, stored path with a backslash", Get("/kova/download/KOVA%5C2020030100/start.avi"), 200,
       Exact, "RIFF"},
      {"package without a video", Get("/kova/download/KOVA/3030030200/start.avi"), 404, Lacks, "FWS"},
      {"unknown package", Get("/kova/download/KOVA/9999999999/start.avi"), 404, Lacks, "RIFF"},
      {"other file of a package", Get("/kova/download/KOVA/1010010130/secret.avi"), 404, Lacks, "secret"},
      {"traversal", Get("/kova/download/KOVA/../secret.txt"), 404, Lacks, "secret"},
      {"encoded traversal", Get("/kova/download/KOVA/%2e%2e/%2e%2e/secret.txt"), 404, Lacks, "secret"},
      {"traversal behind a package", Get("/kova/download/KOVA/1010010130/../../secret.txt"), 404, Lacks, "secret"},
      {"traversal in the package name", Get("/kova/download/KOVA/..%2F..%2Fsecret.txt/start.avi"), 404, Lacks,
       "secret"},
      {"inquiry page", Get("/kova/Mail_Send.aspx?yoyangNum=12345678"), 200, Contains, "12345678"},
      {"portal login as the tool forms it", Get("/Login/login_ok.aspx?yoyangNum12345678&type=crm"), 200, Contains,
       "12345678"},
      {"portal login with a key and value", Get("/Login/login_ok.aspx?yoyangNum=12345678&type=crm"), 200, Contains,
       "12345678"},
      {"manual", Get("/download/ZnPanel.pdf"), 200, Contains, "%PDF-1.4"},
      {"unknown page", Get("/kova/nothing.aspx"), 404, Lacks, "@ERR"},
      {"absolute address", Get("//example.com/kova/kova_main.aspx?cuid=12345678"), 400, Lacks, "12345678"},
      {"POST", "POST /kova/kova_main.aspx?cuid=12345678 HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", 405, Lacks,
       "12345678"},
      {"HEAD", "HEAD /download/ZnPanel.pdf HTTP/1.1\r\n\r\n", 405, Lacks, "%PDF"},
      {"garbage", "\x01\x02garbage\xff\r\n\r\n", 400, Lacks, "@ERR"},
      {"no path", "GET kova_main.aspx HTTP/1.1\r\n\r\n", 400, Lacks, "@ERR"},
      {"unknown version", "GET / HTTP/9.9\r\n\r\n", 400, Lacks, "@ERR"},
      {"header without a colon", "GET / HTTP/1.1\r\nHost 127.0.0.1\r\n\r\n", 400, Lacks, "@ERR"},
      {"head too long", "GET /" + QByteArray(20000, 'a') + " HTTP/1.1\r\n\r\n", 400, Lacks, "@ERR"},
  };
  // Each case uses a fresh connection to the same server. Every answer, errors included, must
  // close the connection and announce a Content-Length equal to the body received. A missing
  // header reads as 0, so it passes only with an empty body.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const THttp r = Exchange(web.Port(), c.request);
    EXPECT_EQ(r.Status, c.status);
    EXPECT_TRUE(r.Closed);
    EXPECT_EQ(r.Headers.value("content-length").toLongLong(), r.Body.size());
    if (c.check == Exact) {
      EXPECT_EQ(r.Body, c.text);
    } else if (c.check == Contains) {
      EXPECT_TRUE(r.Body.contains(c.text)) << r.Body.left(200).toStdString();
    } else {
      EXPECT_FALSE(r.Body.contains(c.text));
    }
    // Refused methods must name GET as the one allowed method.
    if (c.status == 405) {
      EXPECT_EQ(r.Headers.value("allow"), "GET");
    }
  }
}

// The download at /download/ZnPanel.pdf is checked as a PDF: its content type, its first and last
// lines, and that its cross-reference table points at the objects it names.
TEST(KovaWebTest, ManualIsAWellFormedPdf) {
  TKovaWebProcess web({});
  ASSERT_NE(web.Port(), 0);
  const THttp r = Exchange(web.Port(), Get("/download/ZnPanel.pdf"));
  ASSERT_EQ(r.Status, 200);
  EXPECT_EQ(r.Headers.value("content-type"), "application/pdf");
  EXPECT_TRUE(r.Body.startsWith("%PDF-1.4\n"));
  EXPECT_TRUE(r.Body.endsWith("%%EOF\n"));
  // startxref names the offset of the cross-reference table, whose entries
  // name the offsets of the objects.
  const qsizetype at = r.Body.lastIndexOf("startxref\n");
  ASSERT_GT(at, 0);
  // Adding 10 skips "startxref\n". For example, a tail of "startxref\n523\n%%EOF\n" gives 523.
  const qsizetype xref = r.Body.mid(at + 10).split('\n').first().toLongLong();
  // "0 6" declares six entries starting at object 0, so objects 1 to 5 must be listed.
  ASSERT_TRUE(r.Body.mid(xref).startsWith("xref\n0 6\n"));
  const QList<QByteArray> entries = r.Body.mid(xref).split('\n').mid(3, 5);
  // The first ten characters of each entry are a byte offset. Object i+1 must begin exactly there
  // with "i+1 0 obj".
  for (int i = 0; i < 5; ++i)
    EXPECT_TRUE(r.Body.mid(entries[i].left(10).toLongLong()).startsWith(QByteArray::number(i + 1) + " 0 obj"));
}

// Two servers run side by side, one without options and one given a check list.
TEST(KovaWebTest, CheckListAndKnownNumbersFromOptions) {
  TKovaWebProcess defaults({});
  TKovaWebProcess given({"--check", "101001|202003|"});
  ASSERT_NE(defaults.Port(), 0);
  ASSERT_NE(given.Port(), 0);
  // With no --cuid, 11100001 is a known institution.
  EXPECT_TRUE(Exchange(defaults.Port(), Get("/kova/kova_main.aspx?cuid=11100001")).Body.contains("11100001"));
  // With neither --check nor --content, the check list is an empty body.
  EXPECT_EQ(Exchange(defaults.Port(), Get("/kova/kova_contents_check.aspx?cuid=12345678")).Body, "");
  // A list given with --check comes back exactly as given.
  EXPECT_EQ(Exchange(given.Port(), Get("/kova/kova_contents_check.aspx?cuid=12345678")).Body, "101001|202003|");
}

// Each mode gets its own server process, all sharing one content folder.
TEST(KovaWebTest, ModesFailAsTheServiceDoes) {
  TContent content;
  struct TCase {
    const char* mode;
    QByteArray target;
    int status;
    QByteArray body;  // the whole body; empty: only its length is checked
    bool cut;         // the body is shorter than the announced length
  };
  const TCase cases[] = {
      {"ok", "/kova/kova_contents_check.aspx?cuid=12345678", 200, "101001|202003|303003|", false},
      {"err", "/kova/kova_main.aspx?cuid=12345678", 200, "@ERR", false},
      {"err", "/kova/kova_contents_check.aspx?cuid=12345678", 200, "@ERR", false},
      {"err", "/kova/download/KOVA/1010010130/start.avi", 200, "@ERR", false},
      {"http500", "/kova/kova_main.aspx?cuid=12345678", 500, "", false},
      {"http500", "/download/ZnPanel.pdf", 500, "", false},
      {"truncated", "/kova/download/KOVA/1010010130/start.avi", 200, "", true},
      {"truncated", "/download/ZnPanel.pdf", 200, "", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.target.toStdString());
    // This starts a fresh server for every case, because the mode holds for the whole life of the
    // process.
    TKovaWebProcess web({"--content", content.Kova(), "--cuid", "12345678", "--mode", c.mode});
    ASSERT_NE(web.Port(), 0);
    const THttp r = Exchange(web.Port(), Get(c.target));
    EXPECT_EQ(r.Status, c.status);
    EXPECT_TRUE(r.Closed);
    // An empty expected body means the case checks only that the body length matches, or does not
    // match, the announced length.
    if (!c.body.isEmpty()) {
      EXPECT_EQ(r.Body, c.body);
    }
    const qint64 announced = r.Headers.value("content-length").toLongLong();
    // In a cut answer the header announces the full length, but the connection closes early.
    // Exchange still sees the close, and the body comes up short.
    if (c.cut) {
      EXPECT_GT(announced, 0);
      EXPECT_LT(r.Body.size(), announced);
    } else {
      EXPECT_EQ(r.Body.size(), announced);
    }
  }
}

// A truncated download must reach a Qt client as a network error, not as a short but successful
// file.
TEST(KovaWebTest, ClientSeesTheCutDownloadAsAnError) {
  TContent content;
  TKovaWebProcess web({"--content", content.Kova(), "--mode", "truncated"});
  ASSERT_NE(web.Port(), 0);
  const TClientResult r = ClientGet(QUrl(web.Url("/kova/download/KOVA/1010010130/start.avi")), 5000);
  // Only "some error" is required, not which one.
  EXPECT_NE(r.Error, QNetworkReply::NoError);
}

TEST(KovaWebTest, SlowReplyOutlastsTheClientTimeoutAndComesLater) {
  // The reply waits 2.5 s; a client waiting 0.3 s gives up, one that waits
  // longer gets the page.
  TKovaWebProcess web({"--mode", "slow", "--delay-ms", "2500"});
  ASSERT_NE(web.Port(), 0);
  // The 300 ms transfer timeout ends before the 2500 ms delay, so the client gives up.
  const TClientResult impatient = ClientGet(QUrl(web.Url("/kova/kova_main.aspx?cuid=12345678")), 300);
  EXPECT_EQ(impatient.Error, QNetworkReply::OperationCanceledError);
  // With 30 s allowed, the same delayed page arrives whole.
  const TClientResult patient = ClientGet(QUrl(web.Url("/kova/kova_main.aspx?cuid=12345678")), 30000);
  EXPECT_EQ(patient.Error, QNetworkReply::NoError);
  EXPECT_TRUE(patient.Body.contains("12345678"));
}

// Qt's client must reach both the start page and a download whose address holds the stored
// backslash path.
TEST(KovaWebTest, ServesQtClientsWithTheToolsAddresses) {
  TContent content;
  TKovaWebProcess web({"--content", content.Kova()});
  ASSERT_NE(web.Port(), 0);
  const TClientResult page = ClientGet(QUrl(web.Url("/kova/kova_main.aspx?cuid=12345678")), 5000);
  EXPECT_EQ(page.Error, QNetworkReply::NoError);
  EXPECT_EQ(page.Status, 200);
  // The download address holds the stored path "KOVA\1010010130" as it is.
  const TClientResult video = ClientGet(QUrl(web.Url("/kova/download/KOVA\\1010010130/start.avi")), 5000);
  // The C++ literal holds a single backslash, exactly as the path is stored. The bytes must match
  // TContent's video.
  EXPECT_EQ(video.Error, QNetworkReply::NoError);
  EXPECT_EQ(video.Body, content.Video());
}

// With a 300 ms read timeout, half-sent and empty requests are closed, and the server keeps
// serving afterwards.
TEST(KovaWebTest, ClientsThatNeverFinishTheirRequestAreClosed) {
  TKovaWebProcess web({"--read-timeout-ms", "300"});
  ASSERT_NE(web.Port(), 0);
  // Part of a request: answered 408 and closed.
  const THttp dribble = Exchange(web.Port(), "GET /kova/kova_main.aspx?cu");
  // The request line was never finished and the head never ended, so the read timeout gives 408.
  EXPECT_EQ(dribble.Status, 408);
  EXPECT_TRUE(dribble.Closed);
  // Nothing at all: closed without an answer.
  const THttp silent = Exchange(web.Port(), "");
  // Nothing was written, so the server closes without sending a status line, and Parse keeps -1.
  EXPECT_EQ(silent.Status, -1);
  EXPECT_TRUE(silent.Closed);
  // This checks that the timed-out connections did not stop the server from accepting new ones.
  const THttp after = Exchange(web.Port(), Get("/kova/kova_main.aspx?cuid=12345678"));
  EXPECT_EQ(after.Status, 200);
}

// With a limit of 20 open connections, a 21st must get 503 at once. The first 20 are still served
// once they finish.
TEST(KovaWebTest, ConnectionsBeyondTheLimitAreAnsweredBusy) {
  TKovaWebProcess web({"--max-connections", "20"});
  ASSERT_NE(web.Port(), 0);
  std::vector<std::unique_ptr<QTcpSocket>> idle;
  for (int i = 0; i < 20; ++i) {
    idle.push_back(std::make_unique<QTcpSocket>());
    idle.back()->connectToHost(QStringLiteral("127.0.0.1"), web.Port());
    ASSERT_TRUE(idle.back()->waitForConnected(5000));
    // A request line without the blank line that ends the head keeps each connection open and
    // counted.
    idle.back()->write("GET / HTTP/1.1\r\n");
    idle.back()->waitForBytesWritten(1000);
  }
  // All 20 slots are held, so this connection gets 503 and is closed.
  EXPECT_EQ(Exchange(web.Port(), Get("/")).Status, 503);
  // The idle ones finish their requests and are served.
  for (auto& s : idle) {
    // The blank line completes each head. The socket then reads until the server closes it.
    s->write("\r\n");
    const QDeadlineTimer deadline(10000);
    QByteArray raw;
    while (s->state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
      s->waitForReadyRead(200);
      raw += s->readAll();
    }
    EXPECT_EQ(Parse(raw + s->readAll()).Status, 200);
  }
  idle.clear();
  // Once the server has seen them go, a new connection is served again.
  int status = -1;
  // The server notices the closed sockets only after a while. This retries up to 50 times, 100 ms
  // apart, which is about 5 s.
  for (int attempt = 0; attempt < 50 && status != 200; ++attempt) {
    status = Exchange(web.Port(), Get("/")).Status;
    if (status != 200) QThread::msleep(100);
  }
  EXPECT_EQ(status, 200);
}
