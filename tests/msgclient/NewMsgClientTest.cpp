// The message client against a message server played by the test (a real
// QTcpServer on 127.0.0.1) and the clinic options of a clinic of its own on
// the test database server.
#include <gtest/gtest.h>

#include "TestWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>

#include "TestClinic.h"
#include "msgclient/MsgFrame.h"
#include "msgclient/NewMsgClient.h"
#include "platform/Cp949.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"

namespace {

// The message server: accepts connections and keeps what the newest one sent.
class TTestMsgServer {
 public:
  // The server listens on the loopback address at port 0, so the system picks a free port that
  // Port() reports. The result of listen is kept because SetUp asserts on it before any test runs.
  TTestMsgServer() {
    listening_ = server_.listen(QHostAddress::LocalHost, 0);
    // The loop takes every pending connection. Each new one becomes peer_ and clears received_, so
    // Received() holds only what the newest connection sent, while connections_ counts all of
    // them.
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        peer_ = socket;
        received_.clear();
        ++connections_;
        QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] {
          // Bytes from an older socket that is still open are dropped, so they never mix into the
          // newest connection's stream.
          if (socket == peer_) received_ += socket->readAll();
        });
      }
    });
  }
  bool Listening() const { return listening_; }
  int Port() const { return server_.serverPort(); }
  int Connections() const { return connections_; }
  QTcpSocket* Peer() const { return peer_; }
  const QByteArray& Received() const { return received_; }

  void Write(const QByteArray& bytes) {
    // A fatal assertion returns only from Write. A test that writes before any client has
    // connected fails here instead of dereferencing a null peer.
    ASSERT_NE(peer_, nullptr);
    peer_->write(bytes);
    peer_->flush();
  }
  // Reads from the connection without the event loop (inside a client's
  // event) until size bytes have come.
  void ReadDirectly(qsizetype size) {
    // waitForReadyRead blocks this thread for up to ten seconds per wait. It emits readyRead
    // itself, so the lambda above appends to received_. The loop ends once size bytes are there or
    // a wait gives up.
    while (received_.size() < size && peer_->waitForReadyRead(10000)) {
    }
  }

 private:
  QTcpServer server_;
  QTcpSocket* peer_ = nullptr;
  QByteArray received_;
  int connections_ = 0;
  bool listening_ = false;
};

// The complete frames of a stream, in order.
QList<MsgFrame::TFrame> PrefixedFrames(const QByteArray& stream) {
  QList<MsgFrame::TFrame> frames;
  QByteArray rest = stream;
  // Frames are cut from the front one at a time. The first position where no complete frame parses
  // ends the list, so a trailing partial frame or trailing junk is left out.
  while (const auto frame = MsgFrame::ParsePrefixed(rest)) {
    frames << *frame;
    rest.remove(0, frame->Raw.size());
  }
  return frames;
}
QList<MsgFrame::TFrame> FixedFrames(const QByteArray& stream) {
  QList<MsgFrame::TFrame> frames;
  qsizetype offset = 0;
  // The fixed layout parses at an offset into the unchanged stream instead of removing what was
  // read.
  while (const auto frame = MsgFrame::ParseFixed(stream, offset)) {
    frames << *frame;
    offset += frame->Raw.size();
  }
  return frames;
}
// The first frame of the stream whose target is target.
std::optional<MsgFrame::TFrame> FrameTo(const QByteArray& stream, const QString& target) {
  for (const MsgFrame::TFrame& frame : PrefixedFrames(stream))
    if (frame.Target == target) return frame;
  return std::nullopt;
}

QByteArray Fixed(const QString& command, const QString& type, const QString& data, const QByteArray& mark = "0123") {
  return MsgFrame::BuildFixed(mark, command, "10.0.0.1", "127.0.0.1", type, data);
}
// Builds a length-prefixed frame with the command "SEND" and the target 127.0.0.1.
QByteArray Send(const QString& type, const QString& data, const QByteArray& mark = "0456") {
  return MsgFrame::BuildPrefixed(mark, "SEND", type, "127.0.0.1", data);
}

class NewMsgClientTest : public testing::Test {
 protected:
  // Each test gets a clinic schema of its own and points the product folder at it. The shown
  // messages are cleared, so a later check sees only this test's messages.
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    ASSERT_TRUE(server_.Listening());
    clinic_ = std::make_unique<TestClinicSchema>();
    folder_.UseClinic(*clinic_);
    ClearShownMessages();
  }

  void SetOption(const QString& key, const QString& value) {
    // The option row for the key is deleted before the insert, so setting a key twice leaves one
    // row with the latest value.
    clinic_->Sql(QStringLiteral("DELETE FROM FOPTION WHERE SETUPSECT = '%1';"
                                "INSERT INTO FOPTION VALUES ('ZADUZU', 'ZADUZU', '%1', '%2')")
                     .arg(key, value));
  }

  // Every event of the client goes to log_ as "KIND:data".
  void Hook(TNewMsgClient& client) {
    // note makes one handler per event kind. A sender other than the client's TcpControl adds a
    // separate "wrong sender" entry, which then breaks any size or equality check on log_.
    const auto note = [this, &client](const QString& kind) {
      return [this, &client, kind](QObject* sender, const QString& data) {
        log_ << kind + ':' + data;
        if (sender != client.TcpControl()) log_ << QStringLiteral("wrong sender");
      };
    };
    client.OnChangeDB = note("DB");
    client.OnChangeMsg = note("MSG");
    client.OnConnectMsg = note("CON");
    client.OnZnsMsg = note("ZNS");
    client.OnChangeEnv = note("CHG");
    client.OnShowDis = note("SHO");
    // The error kind is written as its number, for example "ERROR4/10061:text".
    client.OnErrorMsg = [this](QObject*, TErrMsgType kind, int& code, const QString& text) {
      log_ << QStringLiteral("ERROR%1/%2:%3").arg(kind).arg(code).arg(text);
    };
    client.OnChangeUpdate = [this](QObject*) { log_ << QStringLiteral("UPDATE"); };
    // lost_ counts the OnConnectionLost calls, so a test can tell one loss from two.
    client.OnConnectionLost = [this](TNewMsgClient*) { ++lost_; };
  }

  // Connects with the fixed layout ("ZN-ZOZ USE" missing) through
  // "Live Service Port", and waits for the registration frame.
  void ConnectFixed(TNewMsgClient& client) {
    // The port given to ConnectToServer is 1. In the fixed layout the client connects to "Live
    // Service Port" instead, and this option is set to the test server's port here.
    SetOption(QStringLiteral("Live Service Port"), QString::number(server_.Port()));
    ASSERT_TRUE(client.ConnectToServer(QStringLiteral("127.0.0.1"), 1));
    ASSERT_TRUE(client.FixedLayout());
    // Exactly one fixed frame means the registration the client sends after connecting.
    ASSERT_TRUE(WaitUntil([&] { return FixedFrames(server_.Received()).size() == 1; }));
  }
  // Connects with the length-prefixed layout on the given port.
  void ConnectPrefixed(TNewMsgClient& client) {
    // Setting "ZN-ZOZ USE" to "0" turns the fixed layout off, so the port passed to
    // ConnectToServer is the one used.
    SetOption(QStringLiteral("ZN-ZOZ USE"), QStringLiteral("0"));
    const int before = server_.Connections();
    ASSERT_TRUE(client.ConnectToServer(QStringLiteral("127.0.0.1"), server_.Port()));
    ASSERT_FALSE(client.FixedLayout());
    // The wait needs both State() at 7 and one more accepted connection than before, so a
    // connection left over from an earlier case does not count.
    ASSERT_TRUE(WaitUntil([&] { return client.State() == 7 && server_.Connections() == before + 1; }));
  }
  // Sends frame until done() holds: a frame that shares an arrival with an
  // earlier one is not read in the length-prefixed layout.
  void DeliverUntil(const QByteArray& frame, const std::function<bool()>& done) {
    // Up to fifty writes, each followed by a wait of up to half a second, about 25 seconds in all.
    // The same frame may therefore reach the client more than once, so done() must hold however
    // often it is handled.
    for (int attempt = 0; attempt < 50; ++attempt) {
      server_.Write(frame);
      if (WaitUntil(done, 500)) return;
    }
    // FAIL returns from DeliverUntil; the caller's next steps still run.
    FAIL() << "frame never handled: " << frame.constData();
  }

  // server_ is built before SetUp runs, which is why SetUp can assert that it listens. Clients are
  // locals of the tests, so they are gone before the fixture's members.
  TTestMsgServer server_;
  std::unique_ptr<TestClinicSchema> clinic_;
  TestProductFolder folder_;
  QStringList log_;
  int lost_ = 0;
};

}  // namespace

TEST_F(NewMsgClientTest, ClinicOptionsChooseLayoutAndPort) {
  // Each case gives the options and the values read from them. In "on with spaces", " 1 " still
  // means on, the port "abc" falls back to 110 and " 3000 " gives 3000. In "off", the passed 5555
  // is the server port while the live port 7000 and the trimmed IP are still read.
  const struct {
    const char* name;
    QList<QPair<QString, QString>> options;
    bool fixed;
    int serverPort, livePort, filePort;
    const char* liveIP;
  } cases[] = {
      {"no options", {}, true, 110, 110, 2000, ""},
      {"on", {{"ZN-ZOZ USE", "1"}, {"Live Service Port", "7000"}}, true, 7000, 7000, 2000, ""},
      {"on with spaces, port not a number",
       {{"ZN-ZOZ USE", " 1 "}, {"Live Service Port", "abc"}, {"File Server Port", " 3000 "}},
       true, 110, 110, 3000, ""},
      {"off",
       {{"ZN-ZOZ USE", "0"}, {"Live Service Port", "7000"}, {"Live Service IP", " 10.9.8.7 "}},
       false, 5555, 7000, 2000, "10.9.8.7"},
      {"empty", {{"ZN-ZOZ USE", ""}}, false, 5555, 110, 2000, ""},
      {"other value", {{"ZN-ZOZ USE", "Y"}}, false, 5555, 110, 2000, ""},
  };
  // FOPTION is emptied for every case, so no option carries over into the next one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clinic_->Sql(QStringLiteral("DELETE FROM FOPTION"));
    for (const auto& [key, value] : c.options) SetOption(key, value);
    TNewMsgClient client;
    // ConnectToServer returns true once the options are read, even though nothing listens on 5555
    // or 110. Only the chosen host and port and the running connect timer are checked, not a
    // finished connection.
    ASSERT_TRUE(client.ConnectToServer(QStringLiteral("127.0.0.1"), 5555));
    EXPECT_EQ(client.FixedLayout(), c.fixed);
    EXPECT_EQ(client.ServerAddress(), "127.0.0.1");
    EXPECT_EQ(client.ServerPort(), c.serverPort);
    EXPECT_EQ(client.LiveServicePort(), c.livePort);
    EXPECT_EQ(client.FileServerPort(), c.filePort);
    EXPECT_EQ(client.LiveServiceIP(), QString(c.liveIP));
    // The connection is attempted on that port.
    EXPECT_EQ(client.TcpControl()->RemoteHost, "127.0.0.1");
    EXPECT_EQ(client.TcpControl()->RemotePort, c.serverPort);
    EXPECT_TRUE(client.ConnectTimer().isActive());
  }

  // A NULL value is no "1"; a statement that fails means the old layout.
  clinic_->Sql(QStringLiteral("DELETE FROM FOPTION; INSERT INTO FOPTION VALUES ('Z', 'Z', 'ZN-ZOZ USE', NULL)"));
  // The NULL row makes "ZN-ZOZ USE" neither empty nor "1", and the client takes the
  // length-prefixed layout.
  TNewMsgClient nullClient;
  ASSERT_TRUE(nullClient.ConnectToServer(QStringLiteral("127.0.0.1"), 5555));
  EXPECT_FALSE(nullClient.FixedLayout());

  // Options that cannot be read (the database is away) decide nothing: the
  // connect fails and is tried again later, when they can be read.
  TestClinicSchema noOptions({QStringLiteral("FOPTION")});
  // Under this schema the option read fails, so ConnectToServer returns false and sets nothing.
  folder_.UseClinic(noOptions);
  TNewMsgClient failing;
  EXPECT_FALSE(failing.ConnectToServer(QStringLiteral("127.0.0.1"), 5555));
  folder_.UseClinic(*clinic_);
  // Back on the clinic's schema, the NULL row from above is still in FOPTION, so the layout is
  // length-prefixed. The port is the passed 5555, and the other values are the defaults 110 and
  // 2000 with an empty IP.
  ASSERT_TRUE(failing.ConnectToServer(QStringLiteral("127.0.0.1"), 5555));
  EXPECT_FALSE(failing.FixedLayout());
  EXPECT_EQ(failing.ServerPort(), 5555);
  EXPECT_EQ(failing.LiveServicePort(), 110);
  EXPECT_EQ(failing.FileServerPort(), 2000);
  EXPECT_EQ(failing.LiveServiceIP(), "");
}

TEST_F(NewMsgClientTest, ReconnectKeepsTheLayoutWhileTheDatabaseIsAway) {
  TNewMsgClient client;
  Hook(client);
  ConnectFixed(client);
  const int livePort = client.ServerPort();

  // The message server restarts while the options cannot be read: the client
  // connects again as before and registers in the fixed layout.
  TestClinicSchema noOptions({QStringLiteral("FOPTION")});
  // A client that has read its options once keeps the layout and port it read. ConnectToServer
  // returns true here, although a fresh client fails under the same schema.
  folder_.UseClinic(noOptions);
  const int before = server_.Connections();
  ASSERT_TRUE(client.ConnectToServer(QStringLiteral("127.0.0.1"), 1));
  EXPECT_TRUE(client.FixedLayout());
  EXPECT_EQ(client.ServerPort(), livePort);
  // The new connection cleared received_, so the single fixed frame is the new registration.
  ASSERT_TRUE(WaitUntil([&] { return server_.Connections() == before + 1 && FixedFrames(server_.Received()).size() == 1; }));
  EXPECT_EQ(FixedFrames(server_.Received())[0].Command, "INF");
  // A "DB**" frame with the command "SND" reaches OnChangeDB, which Hook logs as "DB:".
  server_.Write(Fixed("SND", "DB**", "after the restart"));
  ASSERT_TRUE(WaitUntil([&] { return log_.contains("DB:after the restart"); }));
}

TEST_F(NewMsgClientTest, SenderIsThePanelsOwnAddress) {
  // Several panels on one machine share its socket address; each registers
  // and sends under the address it was found by.
  TNewMsgClient client;
  // The local IP is set before connecting because the registration already carries it, both as
  // sender and at the start of its data before "$$".
  client.SetLocalIP(QStringLiteral("10.9.8.7"));
  ConnectFixed(client);
  const MsgFrame::TFrame registration = FixedFrames(server_.Received())[0];
  EXPECT_EQ(registration.Sender, "10.9.8.7");
  EXPECT_TRUE(registration.Data.startsWith("10.9.8.7$$")) << registration.Data.toStdString();
  // Later frames also use the set address as sender, not the socket's own address.
  client.SetMsgType(mMsgMsg);
  ASSERT_TRUE(client.SendText(QStringLiteral("hi"), QStringLiteral("10.0.0.2")));
  ASSERT_TRUE(WaitUntil([&] { return FixedFrames(server_.Received()).size() == 2; }));
  EXPECT_EQ(FixedFrames(server_.Received())[1].Sender, "10.9.8.7");
}

// Frames as TCP delivers them: one in many pieces, many in one piece, a
// piece that never completes.
class NewMsgClientStreamTest : public NewMsgClientTest, public testing::WithParamInterface<bool> {
 protected:
  // The test parameter chooses the layout: true is fixed, false is length-prefixed.
  bool FixedLayout() const { return GetParam(); }
  void Connect(TNewMsgClient& client) {
    if (FixedLayout())
      ConnectFixed(client);
    else
      ConnectPrefixed(client);
  }
  QByteArray Notice(const QString& type, const QString& data, int n) const {
    // Marks repeat every 9999 notices, so notice 9999 gets the same mark as notice 0. Frames are
    // told apart by their data, not by their marks.
    const QByteArray mark = MsgFrame::FourDigits(n % 9999);
    return FixedLayout() ? Fixed("SND", type, data, mark) : Send(type, data, mark);
  }
};

TEST_P(NewMsgClientStreamTest, SplitAndBatchedFramesAreAllHandledInOrder) {
  TNewMsgClient client;
  Hook(client);
  Connect(client);

  // A call notice written one byte at a time.
  const QString call = MsgFrame::BuildCallNotice("L", "R1", "홍길동");
  // Each byte is written on its own, followed by processEvents, so the client gets the frame in
  // many small arrivals and must put them together into one event.
  const QByteArray split = Notice("DB**", call, 1);
  for (char byte : split) {
    server_.Write(QByteArray(1, byte));
    QCoreApplication::processEvents();
  }
  ASSERT_TRUE(WaitUntil([&] { return log_.size() == 1; }));
  EXPECT_EQ(log_[0], "DB:" + call);

  // Ten thousand notices in one write.
  log_.clear();
  QByteArray burst;
  // Notice i carries the data "i", so the order check below compares the i-th entry with "DB:i".
  // The wait uses >= and then an exact count, which also catches a notice handled twice.
  for (int i = 0; i < 10000; ++i) burst += Notice("DB**", QString::number(i), i);
  server_.Write(burst);
  ASSERT_TRUE(WaitUntil([&] { return log_.size() >= 10000; }, 60000)) << log_.size();
  EXPECT_EQ(log_.size(), 10000);
  EXPECT_EQ(log_.first(), "DB:0");
  EXPECT_EQ(log_.last(), "DB:9999");
  bool ordered = true;
  for (int i = 0; i < log_.size(); ++i) ordered = ordered && log_[i] == QStringLiteral("DB:%1").arg(i);
  EXPECT_TRUE(ordered);

  // Half a frame that is never completed is given up; what comes later is read.
  log_.clear();
  // With a 200 ms stall time, the first 30 bytes of a frame are dropped once nothing completes
  // them. PendingBytes returning to 0 shows the drop, and the later frame is then read alone, so
  // "lost" never appears.
  client.SetStallTimeoutMs(200);
  server_.Write(Notice("DB**", "lost", 2).left(30));
  ASSERT_TRUE(WaitUntil([&] { return client.PendingBytes() == 0; }));
  server_.Write(Notice("DB**", "later", 3));
  ASSERT_TRUE(WaitUntil([&] { return !log_.isEmpty(); }));
  EXPECT_EQ(log_, QStringList{"DB:later"});
}

TEST_P(NewMsgClientStreamTest, NoticesDuringANestedLoopWaitTheirTurn) {
  // A handler that runs a nested event loop (what a modal box does) holds
  // the notices that arrive meanwhile; they are handled after it, in order.
  TNewMsgClient client;
  Hook(client);
  Connect(client);
  QStringList seenInsideTheLoop;
  // This handler replaces Hook's DB handler; the other kinds are still logged by Hook.
  client.OnChangeDB = [&](QObject*, const QString& data) {
    log_ << "DB:" + data;
    if (data != "first") return;
    // Three notices are written while the handler is still running, two of them in one write.
    server_.Write(Notice("DB**", "second", 11) + Notice("MSG*", "third", 12));
    server_.Write(Notice("DB**", MsgFrame::BuildCallNotice("L", "R1", "김철수"), 13));
    // The nested loop runs for 300 ms and quits on the single-shot timer owned by box. The notices
    // written above arrive during this time.
    QEventLoop box;
    QTimer::singleShot(300, &box, &QEventLoop::quit);
    box.exec();
    // The snapshot taken after the loop holds only "DB:first": nothing was handled inside the
    // handler, and everything came later in arrival order.
    seenInsideTheLoop = log_;
  };
  server_.Write(Notice("DB**", "first", 10));
  ASSERT_TRUE(WaitUntil([&] { return log_.size() == 4; })) << log_.join(' ').toStdString();
  EXPECT_EQ(seenInsideTheLoop, QStringList{"DB:first"});
  EXPECT_EQ(log_, (QStringList{"DB:first", "DB:second", "MSG:third",
                               "DB:" + MsgFrame::BuildCallNotice("L", "R1", "김철수")}));
  // The client is free again and goes on.
  EXPECT_FALSE(client.Busy());
  // Busy() is false again, and a later notice is still handled.
  server_.Write(Notice("DB**", "afterwards", 14));
  ASSERT_TRUE(WaitUntil([&] { return log_.size() == 5; }));
}

INSTANTIATE_TEST_SUITE_P(Layouts, NewMsgClientStreamTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Fixed" : "Prefixed"; });

TEST_F(NewMsgClientTest, FixedLayoutRegistersAndSendsEachFrameOnce) {
  const QString title = QCoreApplication::applicationName();
  QCoreApplication::setApplicationName(QStringLiteral("대기실 TV"));
  TNewMsgClient client;
  ConnectFixed(client);
  QCoreApplication::setApplicationName(title);

  // The client picks the mark, so the test reads it from the first four received bytes; the frame
  // also ends with it.
  const QByteArray mark = server_.Received().left(4);
  const QByteArray registration = mark + " INF" + "           127.0.0.1" + QByteArray(4 + 20 + 4, ' ') + "     INF" +
                                  "  20" + "127.0.0.1$$" + "\xB4\xEB\xB1\xE2\xBD\xC7" + " TV" + mark;
  EXPECT_EQ(server_.Received(), registration);
  EXPECT_EQ(client.MsgType(), mInfMsg);
  EXPECT_EQ(client.ServerPort(), server_.Port());
  // The connect timer stops once the registration is sent.
  EXPECT_TRUE(WaitUntil([&] { return !client.ConnectTimer().isActive(); }));

  // The next message: sent once, trimmed, with the layout's "SND".
  client.SetMsgType(mMsgMsg);
  // The text and the target are trimmed before sending. The target is right-aligned in 20 bytes,
  // and the length "   4" counts the four bytes of the trimmed text.
  ASSERT_TRUE(client.SendText(QStringLiteral("  다음  "), QStringLiteral(" 10.0.0.7 ")));
  ASSERT_TRUE(WaitUntil([&] { return FixedFrames(server_.Received()).size() == 2; }));
  const QByteArray next = server_.Received().mid(registration.size(), 4);
  EXPECT_EQ(server_.Received(), registration + next + " SND" + "           127.0.0.1" + "    " +
                                    "            10.0.0.7" + "    " + "    MSG*" + "   4" + "\xB4\xD9\xC0\xBD" + next);
  // Nothing is repeated in the fixed layout: the send timer stops, the queue empties and still
  // only two frames have arrived, all without an echo.
  EXPECT_TRUE(WaitUntil([&] { return !client.SendTimer().isActive(); }));
  EXPECT_EQ(client.QueueCount(), 0);
  EXPECT_EQ(FixedFrames(server_.Received()).size(), 2);
}

TEST_F(NewMsgClientTest, FixedArrivalRaisesItsEventsInOrder) {
  TNewMsgClient client;
  Hook(client);
  ConnectFixed(client);

  // "DSND" frames are handled like "SND" frames, and the data keeps its leading and trailing
  // spaces on the way in.
  server_.Write(Fixed("SND", "DB**", "L01 call", "0001") + Fixed("SND", "MSG*", "안녕", "0002") +
                Fixed("DSND", "CHG*", " SCREEN REFRESH ", "0003"));
  ASSERT_TRUE(WaitUntil([&] { return log_.size() >= 3; }));
  EXPECT_EQ(log_, QStringList({"DB:L01 call", "MSG:안녕", "CHG: SCREEN REFRESH "}));

  // A wrong closing mark costs only its own frame: the frames around it,
  // and those of later arrivals, are handled.
  log_.clear();
  QByteArray broken = Fixed("SND", "SHO*", "two", "0005");
  // Only the closing mark is changed, so the opening and closing marks differ and this one frame
  // is skipped.
  broken.replace(broken.size() - 4, 4, "0006");
  server_.Write(Fixed("SND", "ZNS*", "one", "0004") + broken + Fixed("SND", "CON*", "three", "0007"));
  ASSERT_TRUE(WaitUntil([&] { return log_.size() >= 2; }));
  // A separate later arrival shows that reading still works after the broken frame.
  server_.Write(Fixed("SND", "CON*", "after", "0008"));
  ASSERT_TRUE(WaitUntil([&] { return log_.size() >= 3; }));
  EXPECT_EQ(log_, QStringList({"ZNS:one", "CON:three", "CON:after"}));

  // Only "SND" and "DSND" frames are handled: "INF" and others are skipped.
  log_.clear();
  // The three frames share one arrival, and only the "SND" frame raises an event.
  server_.Write(Fixed("INF", "DB**", "inf", "0009") + Fixed("ACK", "DB**", "ack", "0010") +
                Fixed("SND", "DB**", "snd", "0011"));
  ASSERT_TRUE(WaitUntil([&] { return !log_.isEmpty(); }));
  EXPECT_EQ(log_, QStringList({"DB:snd"}));
}

TEST_F(NewMsgClientTest, FixedTypeWordsRaiseTheirEvents) {
  SetOption(QStringLiteral("Live Service IP"), QStringLiteral("10.20.30.40"));
  TNewMsgClient client;
  Hook(client);
  ConnectFixed(client);

  // Each type word with its expected log entry. "ID**" only sets ClientId. "LUPDSTAT" raises
  // OnChangeUpdate. "CONSSEND", "RESESEND" and unknown words raise nothing. The three error words
  // log the kind and code shown.
  const struct {
    const char* type;
    const char* data;
    const char* logged;  // nullptr: no event
  } cases[] = {
      {"ID**", "17", nullptr},
      {"DB**", "db", "DB:db"},
      {"MSG*", "msg", "MSG:msg"},
      {"CON*", "con", "CON:con"},
      {"ERD*", "erd", "ERROR6/10001:erd"},
      {"ERR*", "err", "ERROR0/10001:err"},
      {"ERM*", "erm", "ERROR7/10001:erm"},
      {"ZNS*", "zns", "ZNS:zns"},
      {"CHG*", "chg", "CHG:chg"},
      {"SHO*", "sho", "SHO:sho"},
      {"CONSSEND", "x", nullptr},
      {"RESESEND", "y", nullptr},
      {"OTHER", "z", nullptr},
      {"LUPDSTAT", "", "UPDATE"},
      {"SHO*", "last", "SHO:last"},
  };
  QByteArray arrival;
  QStringList expected;
  // Marks count up from 100, so every frame in the arrival has a mark of its own.
  int mark = 100;
  for (const auto& c : cases) {
    arrival += Fixed("SND", c.type, c.data, MsgFrame::FourDigits(mark++));
    if (c.logged) expected << c.logged;
  }
  server_.Write(arrival);
  ASSERT_TRUE(WaitUntil([&] { return log_.size() >= expected.size(); }));
  EXPECT_EQ(log_, expected);
  EXPECT_EQ(client.ClientId(), "17");
  // "LUPDSTAT" without a program folder creates the empty registry value.
  bool exists = false;
  // The exists flag separates a value that is there but empty from one that is missing.
  EXPECT_EQ(Registry::ReadString(QStringLiteral("SOFTWARE\\Norvel\\ZOZ\\Environ"), QStringLiteral("Path"), &exists),
            "");
  EXPECT_TRUE(exists);
}

TEST_F(NewMsgClientTest, UpdaterAndPopupProgramsStart) {
  // Outside programs as scripts that record how they were started; the names
  // differ in case and ".exe" from the ones asked for.
  QTemporaryDir tools;
  ASSERT_TRUE(tools.isValid());
  // Each script is written to the temporary folder and made executable by its owner only.
  const auto script = [&](const QString& name, const QByteArray& body) {
    QFile file(tools.path() + '/' + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body + "\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  };
  // The updater writes its arguments one per line to a ".tmp" file and then renames it, so the
  // test never reads a file that is only half written.
  script("znupdatel", R"(printf '%s\n' "$@" > "$0.tmp" && mv "$0.tmp" "$0.args")");
  // The popup program records only how many arguments it got.
  script("ZnPopup.exe", R"(echo "$#" > "$0.tmp" && mv "$0.tmp" "$0.started")");
  // The Path value is stored with a space on each side, yet the programs are still found in that
  // folder.
  Registry::WriteString(QStringLiteral("SOFTWARE\\Norvel\\ZOZ\\Environ"), QStringLiteral("Path"),
                        " " + tools.path() + " ");
  SetOption(QStringLiteral("Live Service IP"), QStringLiteral("10.20.30.40"));
  // The file server port 2100 becomes the updater's fourth argument below.
  SetOption(QStringLiteral("File Server Port"), QStringLiteral("2100"));

  TNewMsgClient client;
  Hook(client);
  ConnectFixed(client);
  // Both frames go in one write: "LUPDSTAT" with the default mark and the popup command with mark
  // "0124".
  server_.Write(Fixed("SND", "LUPDSTAT", "") + Fixed("SND", "POPUCOML", "공지 사항", "0124"));

  const QString args = tools.path() + "/znupdatel.args";
  const QString started = tools.path() + "/ZnPopup.exe.started";
  ASSERT_TRUE(WaitUntil([&] { return QFile::exists(args) && QFile::exists(started); }));
  EXPECT_EQ(log_, QStringList({"UPDATE"}));
  // The updater's arguments, in order: server address, server port, live service IP, file server
  // port.
  EXPECT_EQ(ReadText(args), QStringLiteral("127.0.0.1\n%1\n10.20.30.40\n2100\n").arg(server_.Port()));
  // "0" means the popup program was started without arguments.
  EXPECT_EQ(ReadText(started), "0\n");
  // The popup text is written to znpopup.txt in the system folder, ending with CR LF, and is
  // checked byte for byte.
  QFile popup(folder_.System() + "/znpopup.txt");
  ASSERT_TRUE(popup.open(QIODevice::ReadOnly));
  EXPECT_EQ(popup.readAll(), QByteArray("\xB0\xF8\xC1\xF6 \xBB\xE7\xC7\xD7\r\n"));
}

TEST_F(NewMsgClientTest, PrefixedSendFrameIsEchoedBeforeItsEvent) {
  TNewMsgClient client;
  Hook(client);
  ConnectPrefixed(client);

  const QByteArray frame = Send("DB**", "환자 호출");
  QByteArray echoedAtEvent;
  client.OnChangeDB = [&](QObject*, const QString& data) {
    // ReadDirectly blocks while the event loop is not running, so the echo must already have been
    // written before OnChangeDB is called.
    server_.ReadDirectly(frame.size());
    echoedAtEvent = server_.Received();
    log_ << "DB:" + data;
  };
  server_.Write(frame);
  ASSERT_TRUE(WaitUntil([&] { return !log_.isEmpty(); }));
  EXPECT_EQ(log_, QStringList({"DB:환자 호출"}));
  // The echo is the received frame byte for byte, mark included.
  EXPECT_EQ(echoedAtEvent, frame);

  // Other kinds are acknowledged and dispatched alike.
  const QByteArray change = Send("CHG*", " SCREEN REFRESH ", "0457");
  server_.Write(change);
  ASSERT_TRUE(WaitUntil([&] { return log_.size() == 2; }));
  EXPECT_EQ(log_.last(), "CHG: SCREEN REFRESH ");
  // The stream is exactly the two frames, each echoed once, and echoes add nothing to the client's
  // own queue.
  ASSERT_TRUE(WaitUntil([&] { return server_.Received().size() >= frame.size() + change.size(); }));
  EXPECT_EQ(server_.Received(), frame + change);
  EXPECT_EQ(client.QueueCount(), 0);
}

TEST_F(NewMsgClientTest, PrefixedMessageRepeatsUntilItsEcho) {
  TNewMsgClient client;
  Hook(client);
  ConnectPrefixed(client);
  client.SetMsgType(mMsgMsg);
  ASSERT_TRUE(client.SendText(QStringLiteral(" hello "), QStringLiteral(" 10.0.0.9 ")));

  ASSERT_TRUE(WaitUntil([&] { return PrefixedFrames(server_.Received()).size() >= 3; }));
  const QList<MsgFrame::TFrame> copies = PrefixedFrames(server_.Received());
  const QByteArray mark = copies.first().Mark;
  // Length-prefixed layout: mark, client id in four digits, type, target length, target, data
  // length, trimmed data, mark again. For example "hello" gives the length "0005".
  const QByteArray expected = mark + "0000" + "MSG*" + "0008" + "10.0.0.9" + "0005" + "hello" + mark;
  for (const MsgFrame::TFrame& copy : copies) EXPECT_EQ(copy.Raw, expected);

  // An echo that differs (another mark) removes nothing.
  QByteArray other = expected;
  // The opening mark is changed to one that surely differs from the client's mark.
  other.replace(0, 4, mark == "0001" ? "0002" : "0001");
  // The closing mark is set to match the new opening, so the frame is well formed but not the
  // client's.
  other.replace(other.size() - 4, 4, other.left(4));
  server_.Write(other);
  // The marker is handled after the wrong echo, so the queue count below is read only once the
  // wrong echo has been processed.
  DeliverUntil(Send("DB**", "marker"), [&] { return log_.contains("DB:marker"); });
  EXPECT_EQ(client.QueueCount(), 1);

  // The echo removes it; the next message follows and the first is not sent again.
  server_.Write(expected);
  // The exact echo empties the queue.
  ASSERT_TRUE(WaitUntil([&] { return client.QueueCount() == 0; }));
  ASSERT_TRUE(client.SendText(QStringLiteral("next"), QStringLiteral("10.0.0.9")));
  ASSERT_TRUE(WaitUntil([&] {
    for (const MsgFrame::TFrame& frame : PrefixedFrames(server_.Received()))
      if (frame.Data == "next") return true;
    return false;
  }));
  // After the first frame with "next", no copy of "hello" follows.
  bool nextSeen = false;
  for (const MsgFrame::TFrame& frame : PrefixedFrames(server_.Received())) {
    nextSeen = nextSeen || frame.Data == "next";
    if (nextSeen) {
      EXPECT_NE(frame.Data, "hello");
    }
  }
}

TEST_F(NewMsgClientTest, FullQueueRefusesTheMessage) {
  TNewMsgClient client;
  const struct {
    int bufferSize;
    int accepted;
  } cases[] = {{100, 99}, {3, 2}, {1, 0}};
  // A buffer size of n accepts n - 1 messages: 100 gives 99, 3 gives 2, 1 gives 0. None is echoed,
  // so all stay queued.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bufferSize);
    ConnectPrefixed(client);  // a fresh, empty queue
    client.SetBufferSize(c.bufferSize);
    for (int i = 1; i <= c.accepted; ++i) ASSERT_TRUE(client.SendText(QString::number(i), "10.0.0.9")) << i;
    EXPECT_FALSE(client.SendText(QStringLiteral("refused"), "10.0.0.9"));
    EXPECT_EQ(client.QueueCount(), c.accepted);
  }
}

TEST_F(NewMsgClientTest, LongTextIsCutTo210Bytes) {
  TNewMsgClient client;
  ConnectPrefixed(client);
  const QString ga(1, QChar(0xAC00));  // 가: two bytes
  // Up to 211 bytes are kept; longer text is cut to at most 210 bytes without splitting a two-byte
  // syllable. For "e" plus 106 syllables (213 bytes), 105 syllables would make 211 bytes, so 104
  // are kept (209 bytes).
  const struct {
    QString text;
    QString sent;
  } cases[] = {
      {QString(211, 'a'), QString(211, 'a')},
      {QString(212, 'b'), QString(210, 'b')},
      {QString(250, 'c'), QString(210, 'c')},
      {"d" + ga.repeated(105), "d" + ga.repeated(105)},  // 211 bytes
      {ga.repeated(106), ga.repeated(105)},               // 212 bytes
      {"e" + ga.repeated(106), "e" + ga.repeated(104)},   // no syllable is split
  };
  int n = 0;
  for (const auto& c : cases) {
    const QString target = QStringLiteral("case%1").arg(++n);
    SCOPED_TRACE(target.toStdString());
    ASSERT_TRUE(client.SendText(c.text, target));
    ASSERT_TRUE(WaitUntil([&] { return FrameTo(server_.Received(), target).has_value(); }));
    const MsgFrame::TFrame frame = *FrameTo(server_.Received(), target);
    EXPECT_EQ(frame.Data, c.sent);
    // Sixteen bytes of mark, id, type and target length come before the target, so the data length
    // field follows the target.
    EXPECT_EQ(frame.Raw.mid(16 + target.size(), 4), MsgFrame::FourDigits(Cp949::ByteLength(c.sent)));
    // Echoing the frame empties the queue before the next case sends its own message.
    server_.Write(frame.Raw);
    ASSERT_TRUE(WaitUntil([&] { return client.QueueCount() == 0; }));
  }
}

TEST_F(NewMsgClientTest, AssignedIdGoesIntoTheNextFrames) {
  TNewMsgClient client;
  ConnectPrefixed(client);
  // The id goes into four digits: short ids are padded with zeros and longer ones keep only their
  // first four digits, so "12345" gives "1234".
  const struct {
    const char* id;
    const char* field;
  } cases[] = {{"12", "0012"}, {"7", "0007"}, {"12345", "1234"}, {"0", "0000"}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    DeliverUntil(Send("ID**", c.id, MsgFrame::FourDigits(++n)), [&] { return client.ClientId() == c.id; });
    const QString target = QStringLiteral("id%1").arg(n);
    ASSERT_TRUE(client.SendText(QStringLiteral("text"), target));
    ASSERT_TRUE(WaitUntil([&] { return FrameTo(server_.Received(), target).has_value(); }));
    const MsgFrame::TFrame frame = *FrameTo(server_.Received(), target);
    // Bytes 4 to 7 of a frame hold the client id.
    EXPECT_EQ(frame.Raw.mid(4, 4), QByteArray(c.field));
    server_.Write(frame.Raw);
    ASSERT_TRUE(WaitUntil([&] { return client.QueueCount() == 0; }));
  }
}

TEST_F(NewMsgClientTest, ClosedConnectionIsReportedAndRemadeBySendText) {
  TNewMsgClient client;
  Hook(client);
  ConnectPrefixed(client);
  // DeliverUntil is used because the id frame may arrive together with an earlier one.
  DeliverUntil(Send("ID**", "5"), [&] { return client.ClientId() == "5"; });
  // Two messages without echo: one is dropped when the connection is gone.
  ASSERT_TRUE(client.SendText(QStringLiteral("one"), QStringLiteral("10.0.0.9")));
  // Neither message is echoed, so the first one is repeated and the second waits in the queue.
  ASSERT_TRUE(client.SendText(QStringLiteral("two"), QStringLiteral("10.0.0.9")));
  ASSERT_TRUE(WaitUntil([&] { return FrameTo(server_.Received(), "10.0.0.9").has_value(); }));

  // The server closes the connection.
  server_.Peer()->disconnectFromHost();
  ASSERT_TRUE(WaitUntil([&] { return lost_ > 0 && !client.SendTimer().isActive(); }));
  EXPECT_EQ(lost_, 1);
  // After the loss the id is back to "0" and State() to 0. One message stays queued, and no error
  // is logged for a peer closing the connection.
  EXPECT_EQ(client.ClientId(), "0");
  EXPECT_EQ(client.State(), 0);
  EXPECT_EQ(client.QueueCount(), 1);
  EXPECT_TRUE(log_.filter("ERROR").isEmpty());

  // The next SendText connects again (whatever it returns itself).
  client.SendText(QStringLiteral("again"), QStringLiteral("10.0.0.9"));
  // The second connection comes from the SendText just before it.
  ASSERT_TRUE(WaitUntil([&] { return server_.Connections() == 2 && client.State() == 7; }));
  ASSERT_TRUE(client.SendText(QStringLiteral("after"), QStringLiteral("10.0.0.8")));
  // The frame kept from before the loss goes first; each is echoed once.
  QList<QByteArray> echoed;
  ASSERT_TRUE(WaitUntil([&] {
    for (const MsgFrame::TFrame& frame : PrefixedFrames(server_.Received())) {
      if (frame.Target == "10.0.0.8") return true;
      if (!echoed.contains(frame.Raw)) {
        echoed << frame.Raw;
        server_.Write(frame.Raw);
      }
    }
    return false;
  }));
  ASSERT_FALSE(echoed.isEmpty());
  // The first frame sent after reconnecting is "two", the message kept from before the loss.
  EXPECT_EQ(PrefixedFrames(echoed.first()).value(0).Data, "two");
  // The reconnection did not report another loss.
  EXPECT_EQ(lost_, 1);
}

TEST_F(NewMsgClientTest, RefusedConnectionIsReported) {
  int closedPort = 0;
  {
    // A server is opened only to get a free port and is closed at the end of this block, so
    // nothing in the test listens there anymore.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    closedPort = probe.serverPort();
  }
  SetOption(QStringLiteral("ZN-ZOZ USE"), QStringLiteral("0"));
  TNewMsgClient client;
  Hook(client);
  QObject* errorSender = nullptr;
  // The handler set by Hook is wrapped, so the log is kept and the sender is also captured.
  const auto logError = client.OnErrorMsg;
  client.OnErrorMsg = [&](QObject* sender, TErrMsgType kind, int& code, const QString& text) {
    errorSender = sender;
    logError(sender, kind, code, text);
  };
  ASSERT_TRUE(client.ConnectToServer(QStringLiteral("127.0.0.1"), closedPort));
  ASSERT_TRUE(WaitUntil([&] { return lost_ > 0; }));
  // Exactly one error entry is logged, with kind 4 and the text shown.
  EXPECT_EQ(log_, QStringList({"ERROR4/10061:서버와의 연결이 끊겼거나, 서버가 없습니다."}));
  EXPECT_EQ(errorSender, client.TcpControl());
  EXPECT_EQ(client.State(), 9);

  // Sending tries one connection, which is refused as well.
  EXPECT_FALSE(client.SendText(QStringLiteral("x"), QStringLiteral("10.0.0.9")));
  // The refused text is not queued, and the failed connection attempt adds one more loss and one
  // more error entry.
  EXPECT_EQ(client.QueueCount(), 0);
  ASSERT_TRUE(WaitUntil([&] { return lost_ == 2; }));
  EXPECT_EQ(log_.size(), 2);
}

TEST_F(NewMsgClientTest, SendTextRefusesEmptyTextAndUnknownKinds) {
  TNewMsgClient client;
  ConnectPrefixed(client);
  // Text made only of spaces is refused.
  EXPECT_FALSE(client.SendText(QStringLiteral("   "), QStringLiteral("10.0.0.9")));
  // Kind 8 lies past mShwDis and is refused; nothing is queued for either refusal.
  client.SetMsgType(static_cast<TMymsgType>(8));
  EXPECT_FALSE(client.SendText(QStringLiteral("text"), QStringLiteral("10.0.0.9")));
  EXPECT_EQ(client.QueueCount(), 0);
  // Every kind's type word goes into the frame.
  const char* words[] = {"DB**", "MSG*", "CON*", "INF", "TOOLCOML", "ZNS*", "CHG*", "SHO*"};
  // words is indexed by the kind's value, so it lists the type words in kind order starting at
  // mDBMsg. "INF" has no padding here.
  for (int kind = mDBMsg; kind <= mShwDis; ++kind) {
    client.SetMsgType(static_cast<TMymsgType>(kind));
    EXPECT_EQ(TNewMsgClient::TypeWord(client.MsgType()), words[kind]);
  }
  client.SetMsgType(mChgEnv);
  ASSERT_TRUE(client.SendText(QStringLiteral("SCREEN REFRESH"), QStringLiteral("10.0.0.6")));
  ASSERT_TRUE(WaitUntil([&] { return FrameTo(server_.Received(), "10.0.0.6").has_value(); }));
  EXPECT_EQ(FrameTo(server_.Received(), "10.0.0.6")->Type, "CHG*");
}

TEST(NewMsgClientPropertiesTest, DefaultsAndRangeChecks) {
  ClearShownMessages();
  TNewMsgClient client;
  EXPECT_EQ(client.MsgType(), mDBMsg);
  EXPECT_EQ(client.Retry(), 0);
  EXPECT_EQ(client.BufferSize(), 100);
  EXPECT_EQ(client.TimeInterval(), 10);
  EXPECT_EQ(client.ClientId(), "0");
  EXPECT_FALSE(client.FixedLayout());
  EXPECT_FALSE(client.Busy());
  EXPECT_EQ(client.State(), 0);
  // The remote port is 100 before any ConnectToServer call.
  EXPECT_EQ(client.TcpControl()->RemotePort, 100);
  EXPECT_FALSE(client.SendTimer().isActive());
  EXPECT_FALSE(client.ConnectTimer().isActive());

  // The range messages shown when a value is out of range.
  const QString bufferText = QStringLiteral("BufferSize must be >0 and <=100.");
  const QString intervalText = QStringLiteral("TimeInterval must be >0 and <=5000.");
  // Each case resets the value first, so an out-of-range value leaves 100 or 10 in place and shows
  // one message. Valid values are 1 to 100 for the buffer size and 1 to 5000 for the interval.
  const struct {
    bool buffer;  // else TimeInterval
    int value;
    int expected;
    bool shown;
  } cases[] = {
      {true, 0, 100, true},   {true, 101, 100, true},   {true, -5, 100, true}, {true, 1, 1, false},
      {true, 100, 100, false}, {false, 0, 10, true},    {false, 5001, 10, true}, {false, 5000, 5000, false},
      {false, 1, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.buffer ? "BufferSize" : "TimeInterval").arg(c.value).toStdString());
    ClearShownMessages();
    if (c.buffer) {
      client.SetBufferSize(100);
      client.SetBufferSize(c.value);
      EXPECT_EQ(client.BufferSize(), c.expected);
    } else {
      client.SetTimeInterval(10);
      client.SetTimeInterval(c.value);
      EXPECT_EQ(client.TimeInterval(), c.expected);
    }
    EXPECT_EQ(ShownMessages(), c.shown ? QStringList({c.buffer ? bufferText : intervalText}) : QStringList());
  }
  // The timers keep the interval of creation.
  client.SetTimeInterval(5000);
  // SetTimeInterval leaves both timers at the 10 ms they were created with.
  EXPECT_EQ(client.SendTimer().interval(), 10);
  EXPECT_EQ(client.ConnectTimer().interval(), 10);
}
