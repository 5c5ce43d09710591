// The message server on loopback: registration and routing in both layouts,
// acknowledgement and re-sending, recovery from bad bytes, a load of many
// clients, and the znmsgd and zncall programs, znmsgd also out of file
// descriptors and under floods of bad bytes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include <unistd.h>

#include "msgclient/MsgFrame.h"
#include "tools/MsgServer.h"

namespace {

using TLayout = TMsgServer::TLayout;

// Runs the event loop until done() holds or timeoutMs pass; done()'s last value.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 10000) {
  const QDeadlineTimer deadline(timeoutMs);
  QTimer tick;
  tick.start(5);
  while (!done()) {
    if (deadline.hasExpired()) return done();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// Runs the event loop for a while (to let bytes go out as separate arrivals).
void Pause(int ms) {
  const QDeadlineTimer deadline(ms);
  WaitFor([&] { return deadline.hasExpired(); }, ms + 1000);
}

// The marks of the tests' good frames are written with the digits 0 to 8, so
// a good stream never holds "9999", the mark of every malformed frame the
// tests write: a malformed frame cannot end by chance inside a good one.
QByteArray GoodMark() {
  static int next = 0;
  int n = next++ % 6561;  // 9^4
  QByteArray mark(4, '0');
  for (int i = 3; i >= 0; --i, n /= 9) mark[i] = static_cast<char>('0' + n % 9);
  return mark;
}
const QByteArray kBadMark = "9999";

// A number written with letters only.
QString Letters(int n) {
  QString text;
  do {
    text.prepend(QChar('a' + n % 26));
    n /= 26;
  } while (n > 0);
  return text;
}

// A client of the server written with the frames alone: it keeps what
// arrives and, in the length-prefixed layout, echoes SEND frames.
class TRawClient {
 public:
  TRawClient(TLayout layout, quint16 port) : Layout(layout) {
    QObject::connect(&Socket, &QTcpSocket::readyRead, &Socket, [this] { OnRead(); });
    Socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
  }

  void Send(const QByteArray& bytes) {
    Sent.push_back(bytes);
    Socket.write(bytes);
  }
  // A message to target as a client of the layout writes it.
  QByteArray Message(const QString& type, const QString& target, const QString& data) const {
    if (Layout == TLayout::Fixed) return MsgFrame::BuildFixed(GoodMark(), "SND", Address, target, type, data);
    return MsgFrame::BuildPrefixed(GoodMark(), MsgFrame::FourDigits(Id.toInt()), type, target, data);
  }
  QByteArray Registration(const QString& address, const QString& title) const {
    const QString data = address + "$$" + title;
    if (Layout == TLayout::Fixed) return MsgFrame::BuildFixed(GoodMark(), "INF", address, QString(), "INF", data);
    return MsgFrame::BuildPrefixed(GoodMark(), MsgFrame::FourDigits(Id.toInt()), "INF", QString(), data);
  }
  int CountData(const QString& data) const {
    int n = 0;
    for (const auto& m : Messages) n += m.Data == data ? 1 : 0;
    return n;
  }
  bool HasData(const QString& data) const { return CountData(data) > 0; }

  const TLayout Layout;
  QString Address;  // the address it registered as
  QString Id;       // length-prefixed: the number from ID**
  bool AutoEcho = true;
  std::vector<MsgFrame::TFrame> Messages;  // delivered messages, re-sends included
  std::vector<QByteArray> Echoes;          // length-prefixed: the server's echoes
  std::vector<QByteArray> Sent;
  QByteArray Buffer;
  QTcpSocket Socket;

 private:
  void OnRead() {
    Buffer += Socket.readAll();
    for (;;) {
      std::optional<MsgFrame::TFrame> f;
      if (Layout == TLayout::Fixed) {
        if (Buffer.size() < 68) return;
        if (Buffer.size() < MsgFrame::kFixedOverhead + Buffer.mid(64, 4).trimmed().toInt()) return;
        f = MsgFrame::ParseFixed(Buffer);
        EXPECT_TRUE(f) << "the server sent a malformed frame: " << Buffer.left(80).toStdString();
        if (!f) return Buffer.clear();
      } else if (const qsizetype size = InfEchoSize(); size != 0) {
        if (size < 0) return;
        Echoes.push_back(Buffer.left(size));
        Buffer.remove(0, size);
        continue;
      } else {
        f = MsgFrame::ParsePrefixed(Buffer);
        if (!f) return;
      }
      Buffer.remove(0, f->Raw.size());
      if (Layout == TLayout::Prefixed) {
        if (f->Command != QLatin1String("SEND")) {
          Echoes.push_back(f->Raw);
          continue;
        }
        if (AutoEcho) Socket.write(f->Raw);
        if (f->Type == QLatin1String("ID**")) {
          Id = f->Data;
          continue;
        }
      }
      Messages.push_back(*f);
    }
  }
  // The echo of an INF message has a three-byte type word, as clients write
  // it: its size, 0 when the buffer does not start with one, -1 while it is
  // incomplete.
  qsizetype InfEchoSize() const {
    if (Buffer.size() < 15 || Buffer.mid(4, 4) == "SEND" || Buffer.mid(8, 3) != "INF") return 0;
    const int t = Buffer.mid(11, 4).toInt();
    if (Buffer.size() < 19 + t) return -1;
    const qsizetype size = 23 + t + Buffer.mid(15 + t, 4).toInt();
    return Buffer.size() < size ? -1 : size;
  }
};

// Bytes that are no frame of the layout; kind 0 to 4. Each malformed frame is
// addressed to target, so a fault that let it through would deliver it.
QByteArray MalformedBytes(TLayout layout, int kind, const QString& sender, int id, const QString& target,
                          QRandomGenerator& random) {
  const bool fixed = layout == TLayout::Fixed;
  const auto frame = [&](const QByteArray& mark, const QByteArray& command) {
    return fixed ? MsgFrame::BuildFixed(mark, command, sender, target, "DB**", "malformed frame")
                 : MsgFrame::BuildPrefixed(mark, command, "DB**", target, "malformed frame");
  };
  const QByteArray command = fixed ? QByteArray("SND") : MsgFrame::FourDigits(id);
  QByteArray bytes = frame(kBadMark, command);
  switch (kind) {
    case 0: {  // garbage without digits
      bytes.clear();
      const int n = 1 + random.bounded(40);
      while (bytes.size() < n) {
        const char ch = static_cast<char>(random.bounded(256));
        if (ch < '0' || ch > '9') bytes += ch;
      }
      break;
    }
    case 1:  // the closing mark differs
      bytes.replace(bytes.size() - 4, 4, "9998");
      break;
    case 2:  // a length that is not a number
      if (fixed)
        bytes.replace(64, 4, "1x 4");
      else
        bytes.replace(12, 4, "00x9");
      break;
    case 3:  // truncated: the end of the data and the closing mark are missing
      bytes.chop(8);
      break;
    default:  // fixed: a reserved field not blank; prefixed: neither an id nor SEND
      if (fixed)
        bytes.replace(28, 4, "ABCD");
      else
        bytes = frame(kBadMark, "ABCD");
      break;
  }
  return bytes;
}
QByteArray MalformedBytes(TLayout layout, int kind, const TRawClient& from, const QString& target,
                          QRandomGenerator& random) {
  return MalformedBytes(layout, kind, from.Address, from.Id.toInt(), target, random);
}

// What a broken or hostile client floods a server with, about size bytes:
// random bytes, malformed frames, and frames that go nowhere (to unknown
// addresses or none, echoes of frames never sent, unknown commands).
QByteArray Garbage(TLayout layout, qsizetype size, QRandomGenerator& random) {
  const bool fixed = layout == TLayout::Fixed;
  QByteArray bytes;
  while (bytes.size() < size) {
    const QString nowhere = QStringLiteral("10.255.%1.%2").arg(random.bounded(256)).arg(random.bounded(256));
    const QByteArray mark = MsgFrame::FourDigits(random.bounded(9999));
    switch (random.bounded(5)) {
      case 0: {
        QByteArray noise(1 + random.bounded(300), Qt::Uninitialized);
        for (char& ch : noise) ch = static_cast<char>(random.bounded(256));
        bytes += noise;
        break;
      }
      case 1:
        bytes += MalformedBytes(layout, random.bounded(5), "10.255.0.1", 1 + random.bounded(9998), nowhere, random);
        break;
      case 2:
        bytes += fixed ? MsgFrame::BuildFixed(mark, "SND", "10.255.0.1", nowhere, "DB**", "nowhere")
                       : MsgFrame::BuildPrefixed(mark, MsgFrame::FourDigits(1 + random.bounded(9998)), "DB**",
                                                 nowhere, "nowhere");
        break;
      case 3:
        bytes += fixed ? MsgFrame::BuildFixed(mark, "XYZ", "10.255.0.1", nowhere, "DB**", "unknown command")
                       : MsgFrame::BuildPrefixed(mark, "SEND", "DB**", nowhere, "never sent");
        break;
      default:
        bytes += fixed ? MsgFrame::BuildFixed(mark, "SND", "10.255.0.1", QString(), "CHG*", QString())
                       : MsgFrame::BuildPrefixed(mark, "0001", "CHG*", QString(), QString());
        break;
    }
  }
  return bytes;
}

// What the server logs for each kind.
QString MalformedReason(TLayout layout, int kind) {
  switch (kind) {
    case 0:
      return "frame mark is not four digits";
    case 1:
    case 3:
      return "closing mark differs from the opening mark";
    case 2:
      return layout == TLayout::Fixed ? "data length is not a number" : "target length is not four digits";
    default:
      return layout == TLayout::Fixed ? "reserved field is not blank" : "command is neither a client id nor SEND";
  }
}

class MsgServerTest : public testing::Test {
 protected:
  void TearDown() override {
    Clients.clear();
    Server.reset();
  }

  void StartServer(TLayout layout, const std::function<void(TMsgServer::TOptions&)>& adjust = {}) {
    TMsgServer::TOptions options;
    options.Layout = layout;
    if (adjust) adjust(options);
    Server = std::make_unique<TMsgServer>(options);
    QObject::connect(Server.get(), &TMsgServer::Logged, Server.get(), [this](const QString& line) { Log << line; });
    ASSERT_TRUE(Server->Listen(QHostAddress(QHostAddress::LocalHost), 0)) << Server->ErrorString().toStdString();
  }

  // A connected client (length-prefixed: with its number), registered under
  // address unless that is empty.
  TRawClient* Connect(const QString& address) {
    Clients.push_back(std::make_unique<TRawClient>(Server->Layout(), Server->Port()));
    TRawClient* c = Clients.back().get();
    if (!WaitFor([c] { return c->Socket.state() == QAbstractSocket::ConnectedState; }))
      ADD_FAILURE() << "no connection";
    if (Server->Layout() == TLayout::Prefixed && !WaitFor([c] { return !c->Id.isEmpty(); }))
      ADD_FAILURE() << "no ID** frame";
    if (!address.isEmpty()) {
      const qint64 before = Server->Stats().Registrations;
      c->Address = address;
      c->Send(c->Registration(address, "test " + address));
      if (!WaitFor([&] { return Server->Stats().Registrations > before; })) ADD_FAILURE() << "not registered";
    }
    return c;
  }

  bool Logged(const QString& part) const {
    for (const QString& line : Log)
      if (line.contains(part)) return true;
    return false;
  }
  std::string LogText() const { return Log.join('\n').toStdString(); }

  std::unique_ptr<TMsgServer> Server;
  std::vector<std::unique_ptr<TRawClient>> Clients;
  QStringList Log;
};

// ---------------------------------------------------------------------------
// Fixed layout: registration, routing, drops.

TEST_F(MsgServerTest, FixedRoutesToTheRegisteredTargetUnchanged) {
  StartServer(TLayout::Fixed);
  TRawClient* a = Connect("127.0.0.2");
  TRawClient* b = Connect("127.0.0.3");
  TRawClient* c = Connect(QString());  // registered under its peer address only
  const QByteArray frame = a->Message("DB**", "127.0.0.3", "홍길동 님 진료실로 오세요");
  a->Send(frame);
  ASSERT_TRUE(WaitFor([&] { return b->Messages.size() == 1; }));
  EXPECT_EQ(b->Messages[0].Raw, frame);
  EXPECT_EQ(b->Messages[0].Data, "홍길동 님 진료실로 오세요");

  // Every connection is registered under its peer address: a notice to
  // 127.0.0.1 reaches all three, after anything routed to them before.
  const QByteArray notice = c->Message("CHG*", "127.0.0.1", "SCREEN REFRESH");
  c->Send(notice);
  ASSERT_TRUE(WaitFor([&] { return !a->Messages.empty() && b->Messages.size() == 2 && !c->Messages.empty(); }));
  ASSERT_EQ(a->Messages.size(), 1u);
  ASSERT_EQ(c->Messages.size(), 1u);
  EXPECT_EQ(a->Messages[0].Raw, notice);
  EXPECT_EQ(b->Messages[1].Raw, notice);
  EXPECT_EQ(c->Messages[0].Raw, notice);
  EXPECT_EQ(Server->Stats().Routed, 2);
  EXPECT_EQ(Server->Stats().Deliveries, 4);
  EXPECT_TRUE(Logged("register #1 as 127.0.0.2 (test 127.0.0.2)")) << LogText();
  EXPECT_TRUE(Logged("route #1 DB** to 127.0.0.3: #2")) << LogText();
  EXPECT_TRUE(Logged("route #3 CHG* to 127.0.0.1: #1 #2 #3")) << LogText();
}

TEST_F(MsgServerTest, FixedDropsMessagesWithoutAKnownTarget) {
  StartServer(TLayout::Fixed);
  TRawClient* a = Connect("127.0.0.2");
  TRawClient* b = Connect("127.0.0.3");
  a->Send(a->Message("DB**", "127.0.0.99", "unknown"));
  a->Send(a->Message("DB**", QString(), "no target"));
  a->Send(a->Message("DB**", "127.0.0.3", "known"));
  ASSERT_TRUE(WaitFor([&] { return !b->Messages.empty(); }));
  b->Send(b->Message("DB**", "127.0.0.2", "reply"));
  ASSERT_TRUE(WaitFor([&] { return !a->Messages.empty(); }));
  ASSERT_EQ(b->Messages.size(), 1u);
  EXPECT_EQ(b->Messages[0].Data, "known");
  ASSERT_EQ(a->Messages.size(), 1u);
  EXPECT_EQ(a->Messages[0].Data, "reply");
  EXPECT_EQ(Server->Stats().Dropped, 2);
  EXPECT_TRUE(Logged("drop #1 DB** to 127.0.0.99: no connection registered under it")) << LogText();
  EXPECT_TRUE(Logged("drop #1 DB**: no target")) << LogText();
}

TEST_F(MsgServerTest, FixedRegistrationNamesTheConnection) {
  StartServer(TLayout::Fixed);
  TRawClient* a = Connect("127.0.0.2");
  TRawClient* b = Connect("127.0.0.3");
  // A new registration replaces the addresses of the old one; an address in
  // the data that differs from the sender is registered too.
  a->Address = "127.0.0.4";
  a->Send(MsgFrame::BuildFixed(GoodMark(), "INF", "127.0.0.4", QString(), "INF", "127.0.0.5$$미르온 Media"));
  ASSERT_TRUE(WaitFor([&] { return Server->Stats().Registrations == 3; }));
  EXPECT_TRUE(Logged("register #1 as 127.0.0.4, 127.0.0.5 (미르온 Media)")) << LogText();
  b->Send(b->Message("DB**", "127.0.0.2", "old address"));
  b->Send(b->Message("DB**", "127.0.0.4", "sender address"));
  b->Send(b->Message("DB**", "127.0.0.5", "data address"));
  // A frame with another command than SND or INF is not routed.
  b->Send(MsgFrame::BuildFixed(GoodMark(), "XYZ", "127.0.0.3", "127.0.0.4", "DB**", "other command"));
  b->Send(b->Message("DB**", "127.0.0.4", "last"));
  ASSERT_TRUE(WaitFor([&] { return a->HasData("last"); }));
  ASSERT_EQ(a->Messages.size(), 3u);
  EXPECT_EQ(a->Messages[0].Data, "sender address");
  EXPECT_EQ(a->Messages[1].Data, "data address");
  EXPECT_EQ(Server->Stats().Dropped, 1);
  EXPECT_TRUE(Logged("ignore #2: command \"XYZ\"")) << LogText();
}

TEST_F(MsgServerTest, FixedDropsAClientThatDoesNotRead) {
  StartServer(TLayout::Fixed, [](TMsgServer::TOptions& o) { o.MaxPending = 64 * 1024; });
  TRawClient* a = Connect("127.0.0.2");
  TRawClient* b = Connect("127.0.0.3");
  // b stops reading: what the system buffers fills up, then the server's output.
  QObject::disconnect(&b->Socket, &QTcpSocket::readyRead, nullptr, nullptr);
  b->Socket.setReadBufferSize(1024);
  const QByteArray frame = a->Message("DB**", "127.0.0.3", QString(9000, 'z'));
  const auto dropped = [&] { return Logged("more than 65536 bytes of output not taken"); };
  for (int batch = 0; batch < 100 && !dropped(); ++batch) {
    for (int i = 0; i < 50; ++i) a->Socket.write(frame);
    WaitFor([&] { return a->Socket.bytesToWrite() < 1024 * 1024 || dropped(); }, 30000);
  }
  ASSERT_TRUE(WaitFor(dropped)) << LogText().substr(0, 2000);
  EXPECT_TRUE(Logged("disconnect #2 127.0.0.1:")) << LogText().substr(0, 2000);
  EXPECT_EQ(Server->ConnectionCount(), 1);
  a->Socket.write(a->Message("DB**", "127.0.0.2", "to myself"));
  ASSERT_TRUE(WaitFor([&] { return a->HasData("to myself"); }));
}

// ---------------------------------------------------------------------------
// Length-prefixed layout: numbers, SEND frames, echoes, re-sends.

TEST_F(MsgServerTest, PrefixedAssignsIdsRoutesAsSendAndEchoes) {
  StartServer(TLayout::Prefixed);
  TRawClient* a = Connect("127.0.0.2");
  TRawClient* b = Connect("127.0.0.3");
  EXPECT_EQ(a->Id, "1");
  EXPECT_EQ(b->Id, "2");
  // The registration is a message like any other: echoed.
  ASSERT_EQ(a->Echoes.size(), 1u);
  EXPECT_EQ(a->Echoes[0], a->Sent[0]);
  EXPECT_TRUE(Logged("register #1 as 127.0.0.2 (test 127.0.0.2)")) << LogText();

  const QByteArray frame = a->Message("DB**", "127.0.0.3", "진료실 호출");
  a->Send(frame);
  ASSERT_TRUE(WaitFor([&] { return b->Messages.size() == 1 && a->Echoes.size() == 2; }));
  EXPECT_EQ(a->Echoes[1], frame);
  const MsgFrame::TFrame& m = b->Messages[0];
  EXPECT_EQ(m.Command, "SEND");
  EXPECT_EQ(m.Type, "DB**");
  EXPECT_EQ(m.Target, "127.0.0.3");
  EXPECT_EQ(m.Data, "진료실 호출");
  EXPECT_TRUE(a->Messages.empty());
  // b's echo acknowledges the frame (as the two ID** frames were).
  ASSERT_TRUE(WaitFor([&] { return Server->Stats().Acknowledged == 3; }));
  EXPECT_EQ(Server->Stats().Resends, 0);
  EXPECT_TRUE(Logged("connect #2 from 127.0.0.1:")) << LogText();
  EXPECT_TRUE(Logged("route #1 DB** to 127.0.0.3: #2")) << LogText();
}

TEST_F(MsgServerTest, PrefixedResendsUntilTheEchoArrives) {
  StartServer(TLayout::Prefixed, [](TMsgServer::TOptions& o) {
    o.ResendIntervalMs = 100;
    o.MaxResends = 1000;
  });
  TRawClient* a = Connect("127.0.0.2");
  TRawClient* b = Connect("127.0.0.3");
  b->AutoEcho = false;
  const qint64 acknowledged = Server->Stats().Acknowledged;
  a->Send(a->Message("DB**", "127.0.0.3", "first"));
  ASSERT_TRUE(WaitFor([&] { return b->Messages.size() >= 3; }));
  for (const auto& m : b->Messages) EXPECT_EQ(m.Raw, b->Messages[0].Raw);
  EXPECT_TRUE(Logged("resend #2 DB**: send 2")) << LogText();

  b->Socket.write(b->Messages[0].Raw);
  ASSERT_TRUE(WaitFor([&] { return Server->Stats().Acknowledged == acknowledged + 1; }));
  const qint64 resends = Server->Stats().Resends;
  // Every copy of "first" was written before the echo was handled, so all
  // arrive before "second", and none after it.
  b->AutoEcho = true;
  a->Send(a->Message("DB**", "127.0.0.3", "second"));
  ASSERT_TRUE(WaitFor([&] { return b->HasData("second"); }));
  EXPECT_EQ(b->CountData("first"), 1 + resends);
  EXPECT_EQ(b->Messages.back().Data, "second");
  EXPECT_EQ(Server->Stats().GivenUp, 0);
}

TEST_F(MsgServerTest, PrefixedGivesUpAfterTheLastResend) {
  StartServer(TLayout::Prefixed, [](TMsgServer::TOptions& o) {
    o.ResendIntervalMs = 20;
    o.MaxResends = 2;
  });
  TRawClient* a = Connect("127.0.0.2");
  TRawClient* b = Connect("127.0.0.3");
  b->AutoEcho = false;
  a->Send(a->Message("DB**", "127.0.0.3", "never echoed"));
  a->Send(a->Message("DB**", "127.0.0.3", "next"));
  // The second waits until the first is given up after 1 + 2 sends.
  ASSERT_TRUE(WaitFor([&] { return b->HasData("next"); }));
  EXPECT_EQ(b->CountData("never echoed"), 3);
  EXPECT_GE(Server->Stats().GivenUp, 1);
  EXPECT_TRUE(Logged("give up #2 DB**: no echo after 3 sends")) << LogText();
}

TEST_F(MsgServerTest, PrefixedRepeatOfTheLastMessageIsDeliveredOnce) {
  // A client sends its oldest message again and again until the echo comes.
  StartServer(TLayout::Prefixed);
  TRawClient* a = Connect("127.0.0.2");
  TRawClient* b = Connect("127.0.0.3");
  const QByteArray frame = a->Message("CHG*", "127.0.0.3", "SCREEN REFRESH");
  for (int i = 0; i < 3; ++i) a->Send(frame);
  a->Send(a->Message("CHG*", "127.0.0.3", "SCHEDULE REFRESH"));
  ASSERT_TRUE(WaitFor([&] { return b->HasData("SCHEDULE REFRESH") && a->Echoes.size() == 5; }));
  ASSERT_EQ(b->Messages.size(), 2u);
  EXPECT_EQ(b->Messages[0].Data, "SCREEN REFRESH");
  EXPECT_EQ(std::count(a->Echoes.begin(), a->Echoes.end(), frame), 3);
  EXPECT_EQ(Server->Stats().Repeats, 2);
}

TEST_F(MsgServerTest, PrefixedDropsAClientThatNeverAcknowledges) {
  StartServer(TLayout::Prefixed, [](TMsgServer::TOptions& o) {
    o.MaxPending = 2000;
    o.ResendIntervalMs = 60000;
  });
  TRawClient* a = Connect("127.0.0.2");
  TRawClient* b = Connect("127.0.0.3");
  b->AutoEcho = false;
  for (int i = 0; i < 40; ++i) a->Send(a->Message("MSG*", "127.0.0.3", "message " + Letters(i).repeated(20)));
  ASSERT_TRUE(WaitFor([&] { return b->Socket.state() == QAbstractSocket::UnconnectedState; }));
  EXPECT_TRUE(Logged("disconnect #2 127.0.0.1:")) << LogText();
  EXPECT_TRUE(Logged("more than 2000 bytes of frames not acknowledged")) << LogText();
  // The server goes on serving the others.
  a->Send(a->Message("MSG*", "127.0.0.2", "to myself"));
  ASSERT_TRUE(WaitFor([&] { return a->HasData("to myself"); })) << LogText();
  EXPECT_EQ(Server->ConnectionCount(), 1);
}

// ---------------------------------------------------------------------------
// The byte stream, in both layouts: splits, batches, bad bytes, lost clients.

class MsgServerStreamTest : public MsgServerTest, public testing::WithParamInterface<TLayout> {};

TEST_P(MsgServerStreamTest, FramesSplitAndBatched) {
  StartServer(GetParam());
  TRawClient* a = Connect("127.0.0.2");
  TRawClient* b = Connect("127.0.0.3");
  // One frame in pieces, each written after the previous has gone out.
  const QByteArray frame = a->Message("DB**", "127.0.0.3", QString("대기 환자 목록 변경 ").repeated(12));
  qsizetype pos = 0;
  for (const qsizetype cut : {1, 3, 9, 40, 70, 71, 150, 300}) {
    a->Socket.write(frame.mid(pos, cut - pos));
    pos = cut;
    WaitFor([&] { return a->Socket.bytesToWrite() == 0; });
    Pause(20);
  }
  a->Socket.write(frame.mid(pos));
  ASSERT_TRUE(WaitFor([&] { return b->Messages.size() == 1; }));
  EXPECT_EQ(b->Messages[0].Data, QString("대기 환자 목록 변경 ").repeated(12));
  if (GetParam() == TLayout::Fixed) {
    EXPECT_EQ(b->Messages[0].Raw, frame);
  }

  // Several frames in one write arrive in order.
  a->Socket.write(a->Message("DB**", "127.0.0.3", "one") + a->Message("CHG*", "127.0.0.3", "two") +
                  a->Message("SHO*", "127.0.0.3", "three"));
  ASSERT_TRUE(WaitFor([&] { return b->Messages.size() == 4; }));
  EXPECT_EQ(b->Messages[1].Data, "one");
  EXPECT_EQ(b->Messages[2].Type, "CHG*");
  EXPECT_EQ(b->Messages[3].Data, "three");
  EXPECT_EQ(Server->Stats().BadFrames, 0);
}

TEST_P(MsgServerStreamTest, BadBytesCostOnlyThemselves) {
  StartServer(GetParam());
  TRawClient* a = Connect("127.0.0.2");
  TRawClient* b = Connect("127.0.0.3");
  QRandomGenerator random(7);
  // Each kind of bad bytes, then a good frame in the same write.
  for (int kind = 0; kind < 5; ++kind) {
    const QString good = "good after " + Letters(kind);
    a->Socket.write(MalformedBytes(GetParam(), kind, *a, "127.0.0.3", random) + a->Message("DB**", "127.0.0.3", good));
    ASSERT_TRUE(WaitFor([&] { return b->HasData(good); })) << "kind " << kind << "\n" << LogText();
    EXPECT_EQ(b->Messages.size(), static_cast<size_t>(kind + 1)) << "kind " << kind;
    EXPECT_TRUE(Logged(MalformedReason(GetParam(), kind))) << "kind " << kind << "\n" << LogText();
  }
  EXPECT_TRUE(Logged("bad frame #1: ")) << LogText();
  // All of them in one write, between good frames.
  QByteArray batch;
  for (int kind = 0; kind < 5; ++kind)
    batch += a->Message("DB**", "127.0.0.3", "batch " + Letters(kind)) +
             MalformedBytes(GetParam(), kind, *a, "127.0.0.3", random);
  batch += a->Message("DB**", "127.0.0.3", "batch end");
  a->Socket.write(batch);
  ASSERT_TRUE(WaitFor([&] { return b->HasData("batch end"); })) << LogText();
  EXPECT_EQ(b->Messages.size(), 11u);
  for (const auto& m : b->Messages) EXPECT_NE(m.Data, "malformed frame");
  EXPECT_EQ(Server->Stats().Dropped, 0);
  EXPECT_EQ(Server->ConnectionCount(), 2);
}

// A kind of event that repeats is logged LogBurst times per interval and then
// counted: one line sums up the rest when the interval ends or the connection
// closes, and a new interval logs in full again.
TEST_P(MsgServerStreamTest, RepeatedEventsAreSummedUp) {
  StartServer(GetParam(), [](TMsgServer::TOptions& o) {
    o.LogBurst = 3;
    o.LogIntervalMs = 1000;
  });
  TRawClient* a = Connect("127.0.0.2");
  TRawClient* b = Connect("127.0.0.3");
  QRandomGenerator random(5);
  QByteArray bytes;
  for (int i = 0; i < 20; ++i)
    bytes += MalformedBytes(GetParam(), i % 5, *a, "127.0.0.3", random) +
             a->Message("DB**", "127.0.0.99", "lost " + Letters(i));
  a->Socket.write(bytes + a->Message("DB**", "127.0.0.3", "served"));
  ASSERT_TRUE(WaitFor([&] { return b->HasData("served"); })) << LogText();
  const auto lines = [&](const QString& pattern) {
    const QRegularExpression re(pattern);
    int n = 0;
    for (const QString& line : Log) n += re.match(line).hasMatch() ? 1 : 0;
    return n;
  };
  EXPECT_EQ(lines("^bad frame #1: (?!\\d+ more)"), 3) << LogText();
  EXPECT_EQ(lines("^drop #1 DB\\*\\* to 127\\.0\\.0\\.99"), 3) << LogText();
  EXPECT_EQ(lines("^route #1 "), 1) << LogText();

  // The sums: every event is in a line of its own or in a sum.
  const QRegularExpression badSum("^bad frame #1: (\\d+) more in the last \\d+ s \\((\\d+) bytes skipped\\)$");
  const QRegularExpression dropSum("^drop #1: (\\d+) more in the last \\d+ s$");
  const auto sum = [&](const QRegularExpression& re, int group = 1) {
    for (const QString& line : Log)
      if (const QRegularExpressionMatch m = re.match(line); m.hasMatch()) return m.captured(group).toLongLong();
    return -1LL;
  };
  ASSERT_TRUE(WaitFor([&] { return sum(badSum) >= 0 && sum(dropSum) >= 0; })) << LogText();
  EXPECT_EQ(3 + sum(badSum), Server->Stats().BadFrames) << LogText();
  EXPECT_GT(sum(badSum, 2), 0) << LogText();
  EXPECT_EQ(3 + sum(dropSum), Server->Stats().Dropped) << LogText();
  EXPECT_EQ(Server->Stats().Dropped, 20);

  // A new interval: three lines, then the rest sums up at the disconnect.
  for (int i = 0; i < 5; ++i) a->Send(a->Message("DB**", "127.0.0.98", "later " + Letters(i)));
  ASSERT_TRUE(WaitFor([&] { return Server->Stats().Dropped == 25; }));
  EXPECT_EQ(lines("^drop #1 DB\\*\\* to 127\\.0\\.0\\.98"), 3) << LogText();
  a->Socket.disconnectFromHost();
  ASSERT_TRUE(WaitFor([&] { return Logged("disconnect #1 "); })) << LogText();
  const qsizetype laterSum = Log.indexOf(QRegularExpression("^drop #1: 2 more in the last \\d+ s$"));
  EXPECT_GE(laterSum, 0) << LogText();
  EXPECT_LT(laterSum, Log.indexOf(QRegularExpression("disconnect #1 .*"))) << LogText();
}

TEST_P(MsgServerStreamTest, GarbageFloodDoesNotStopTheOthers) {
  StartServer(GetParam());
  TRawClient* a = Connect("127.0.0.2");
  TRawClient* b = Connect("127.0.0.3");
  TRawClient* flooder = Connect("127.0.0.4");
  // 4 MiB of random bytes, in pieces, while a sends to b.
  QRandomGenerator random(99);
  for (int piece = 0; piece < 64; ++piece) {
    QByteArray garbage(64 * 1024, Qt::Uninitialized);
    random.fillRange(reinterpret_cast<quint32*>(garbage.data()), garbage.size() / 4);
    flooder->Socket.write(garbage);
    a->Socket.write(a->Message("DB**", "127.0.0.3", "during " + Letters(piece)));
  }
  flooder->Socket.write(flooder->Message("DB**", "127.0.0.3", "after the flood"));
  ASSERT_TRUE(WaitFor([&] { return b->HasData("after the flood") && b->Messages.size() >= 65; }, 60000))
      << b->Messages.size();
  EXPECT_EQ(b->Messages.size(), 65u);
  EXPECT_EQ(Server->ConnectionCount(), 3);
  EXPECT_GT(Server->Stats().BadFrames, 0);
}

TEST_P(MsgServerStreamTest, TruncatedFrameIsAbandonedWhenNothingCompletesIt) {
  StartServer(GetParam(), [](TMsgServer::TOptions& o) { o.StallTimeoutMs = 100; });
  TRawClient* a = Connect("127.0.0.2");
  TRawClient* b = Connect("127.0.0.3");
  // A frame announcing 600 bytes of data, of which 100 are sent; the good
  // frame behind it is shorter than the rest the first one waits for.
  const bool fixed = GetParam() == TLayout::Fixed;
  const QString data(600, 'x');
  const QByteArray truncated =
      (fixed ? MsgFrame::BuildFixed(kBadMark, "SND", "127.0.0.2", "127.0.0.3", "DB**", data)
             : MsgFrame::BuildPrefixed(kBadMark, MsgFrame::FourDigits(a->Id.toInt()), "DB**", "127.0.0.3", data))
          .left(200);
  a->Socket.write(truncated);
  WaitFor([&] { return a->Socket.bytesToWrite() == 0; });
  a->Socket.write(a->Message("DB**", "127.0.0.3", "behind"));
  ASSERT_TRUE(WaitFor([&] { return b->HasData("behind"); })) << LogText();
  EXPECT_EQ(b->Messages.size(), 1u);
  EXPECT_TRUE(Logged("frame incomplete for too long")) << LogText();
}

TEST_P(MsgServerStreamTest, ClientVanishingMidFrame) {
  StartServer(GetParam());
  TRawClient* a = Connect("127.0.0.2");
  TRawClient* b = Connect("127.0.0.3");
  {
    TRawClient* c = Connect("127.0.0.4");
    const QByteArray frame = c->Message("DB**", "127.0.0.3", "half a frame");
    c->Socket.write(frame.left(frame.size() / 2));
    WaitFor([&] { return c->Socket.bytesToWrite() == 0; });
    c->Socket.disconnectFromHost();
  }
  TRawClient* d = Connect("127.0.0.5");
  const QByteArray frame = d->Message("DB**", "127.0.0.3", "half and gone");
  d->Socket.write(frame.left(40));
  WaitFor([&] { return d->Socket.bytesToWrite() == 0; });
  d->Socket.abort();
  ASSERT_TRUE(WaitFor([&] { return Server->ConnectionCount() == 2; })) << LogText();
  EXPECT_TRUE(Logged("disconnect #3 127.0.0.1:")) << LogText();
  EXPECT_TRUE(Logged("bytes of an incomplete frame discarded")) << LogText();
  a->Send(a->Message("DB**", "127.0.0.3", "still here"));
  ASSERT_TRUE(WaitFor([&] { return b->HasData("still here"); }));
  EXPECT_EQ(b->Messages.size(), 1u);
}

TEST_P(MsgServerStreamTest, ClientBufferingTooMuchIsDropped) {
  StartServer(GetParam(), [](TMsgServer::TOptions& o) { o.MaxBuffered = 100; });
  TRawClient* a = Connect("127.0.0.2");
  TRawClient* b = Connect("127.0.0.3");
  const QByteArray big = a->Message("DB**", "127.0.0.3", QString(300, 'y'));
  a->Socket.write(big.left(150));
  ASSERT_TRUE(WaitFor([&] { return a->Socket.state() == QAbstractSocket::UnconnectedState; })) << LogText();
  EXPECT_TRUE(Logged("disconnect #1 127.0.0.1:")) << LogText();
  EXPECT_TRUE(Logged("more than 100 bytes without a complete frame")) << LogText();
  TRawClient* c = Connect("127.0.0.4");
  c->Send(c->Message("DB**", "127.0.0.3", "served"));
  ASSERT_TRUE(WaitFor([&] { return b->HasData("served"); }));
}

// 50 clients send 10 000 messages to each other, with malformed frames among
// them, written in pieces of random size: every good message reaches its
// target once, nothing else is delivered, and the server still serves.
TEST_P(MsgServerStreamTest, LoadOfFiftyClients) {
  const TLayout layout = GetParam();
  StartServer(layout);
  constexpr int kClients = 50, kMessages = 10000;
  std::vector<TRawClient*> clients;
  for (int i = 0; i < kClients; ++i) clients.push_back(Connect(QStringLiteral("127.0.1.%1").arg(i + 1)));
  ASSERT_EQ(Server->Stats().Registrations, kClients);

  QRandomGenerator random(20240601);
  std::vector<QByteArray> streams(kClients);
  std::vector<int> goodSent(kClients, 0);
  std::map<QString, int> receiverOf;
  int malformed = 0;
  const char* const types[] = {"DB**", "CHG*", "MSG*", "SHO*"};
  for (int k = 0; k < kMessages; ++k) {
    const int from = k % kClients;
    int to = (k * 7 + 3 + k / kClients) % kClients;
    if (to == from) to = (to + 1) % kClients;
    const QString data = "load " + Letters(k);
    receiverOf[data] = to;
    if (k % 9 == 4)
      streams[from] += MalformedBytes(layout, malformed++ % 5, *clients[from], clients[to]->Address, random);
    streams[from] += clients[from]->Message(types[k % 4], clients[to]->Address, data);
    ++goodSent[from];
  }
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < kClients; ++i) {
    for (qsizetype pos = 0; pos < streams[i].size();) {
      const qsizetype n = 1 + random.bounded(3000);
      clients[i]->Socket.write(streams[i].mid(pos, n));
      pos += n;
    }
  }
  const auto received = [&] {
    size_t n = 0;
    for (const TRawClient* c : clients) n += c->Messages.size();
    return n;
  };
  ASSERT_TRUE(WaitFor([&] { return received() >= static_cast<size_t>(kMessages); }, 120000)) << received();
  const qint64 elapsed = timer.elapsed();

  // Two rounds of notices: once every client's first one has arrived, the
  // server has handled every stream to its end, so when the second round has
  // arrived, every delivery of the load has arrived before it.
  for (const QString round : {"end one", "end two"}) {
    for (int i = 0; i < kClients; ++i)
      clients[i]->Send(clients[i]->Message("CHG*", clients[(i + 1) % kClients]->Address, round));
    ASSERT_TRUE(WaitFor(
        [&] {
          for (const TRawClient* c : clients)
            if (!c->HasData(round)) return false;
          return true;
        },
        60000));
  }

  std::map<QString, int> seen;
  int misdelivered = 0;
  for (int j = 0; j < kClients; ++j) {
    for (const auto& m : clients[j]->Messages) {
      if (m.Data.startsWith("end ")) continue;
      const auto it = receiverOf.find(m.Data);
      if (it == receiverOf.end() || it->second != j)
        ++misdelivered;
      else
        ++seen[m.Data];
    }
    EXPECT_EQ(clients[j]->CountData("end one"), 1);
    EXPECT_EQ(clients[j]->CountData("end two"), 1);
    // Length-prefixed: one echo per good frame (registration and notices
    // included), none for the malformed ones.
    if (layout == TLayout::Prefixed) {
      const size_t expected = static_cast<size_t>(goodSent[j] + 3);
      WaitFor([&] { return clients[j]->Echoes.size() >= expected; });
      EXPECT_EQ(clients[j]->Echoes.size(), expected);
    }
  }
  int duplicated = 0;
  for (const auto& [data, count] : seen) duplicated += count > 1 ? 1 : 0;
  EXPECT_EQ(misdelivered, 0);
  EXPECT_EQ(duplicated, 0);
  EXPECT_EQ(seen.size(), static_cast<size_t>(kMessages));
  const TMsgServer::TStats& stats = Server->Stats();
  EXPECT_EQ(stats.Routed, kMessages + 2 * kClients);
  EXPECT_EQ(stats.Deliveries, kMessages + 2 * kClients);
  EXPECT_EQ(stats.Dropped, 0);
  EXPECT_EQ(stats.GivenUp, 0);
  EXPECT_GT(stats.BadFrames, 0);
  EXPECT_EQ(Server->ConnectionCount(), kClients);

  TRawClient* late = Connect("127.0.2.1");
  clients[0]->Send(clients[0]->Message("DB**", "127.0.2.1", "still serving"));
  ASSERT_TRUE(WaitFor([&] { return late->HasData("still serving"); }));

  std::printf(
      "[ load     ] %s layout: %d messages (%d malformed frames among them) from %d clients delivered in %lld ms;"
      " %lld bad stretches skipped, %lld re-sends\n",
      qPrintable(TMsgServer::LayoutName(layout)), kMessages, malformed, kClients, static_cast<long long>(elapsed),
      static_cast<long long>(stats.BadFrames), static_cast<long long>(stats.Resends));
}

INSTANTIATE_TEST_SUITE_P(Layouts, MsgServerStreamTest, testing::Values(TLayout::Fixed, TLayout::Prefixed),
                         [](const testing::TestParamInfo<TLayout>& info) {
                           return TMsgServer::LayoutName(info.param).toStdString();
                         });

// ---------------------------------------------------------------------------
// The programs: znmsgd between a raw client and zncall.

struct TRun {
  int Exit = -1;
  QString Out, Err;
};

// Runs zncall while this process's sockets keep being served.
TRun RunZncall(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(ZN_ZNCALL_BINARY), args);
  if (!p.waitForStarted()) return {};
  WaitFor([&] { return p.state() == QProcess::NotRunning; }, 30000);
  if (p.state() != QProcess::NotRunning) {
    p.kill();
    p.waitForFinished();
  }
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

class ProgramsTest : public testing::TestWithParam<TLayout> {
 protected:
  void SetUp() override {
    Layout = TMsgServer::LayoutName(GetParam());
    Daemon.start(QStringLiteral(ZN_ZNMSGD_BINARY), {"--listen", "127.0.0.1", "--port", "0", "--layout", Layout});
    ASSERT_TRUE(Daemon.waitForStarted());
    const QRegularExpression listening("listening on 127\\.0\\.0\\.1:(\\d+), (\\w+) layout");
    QRegularExpressionMatch match;
    ASSERT_TRUE(WaitFor([&] {
      match = listening.match(DaemonLog());
      return match.hasMatch() || Daemon.state() == QProcess::NotRunning;
    }));
    ASSERT_TRUE(match.hasMatch()) << DaemonLog().toStdString();
    EXPECT_EQ(match.captured(2), Layout);
    Port = match.captured(1).toUShort();
  }
  void TearDown() override {
    Daemon.terminate();
    if (!Daemon.waitForFinished(5000)) {
      Daemon.kill();
      Daemon.waitForFinished(5000);
    }
  }
  QString DaemonLog() {
    Err += QString::fromUtf8(Daemon.readAllStandardError());
    return Err;
  }
  // A raw client registered as address.
  std::unique_ptr<TRawClient> Panel(const QString& address) {
    auto c = std::make_unique<TRawClient>(GetParam(), Port);
    c->Address = address;
    EXPECT_TRUE(WaitFor([&] { return c->Socket.state() == QAbstractSocket::ConnectedState; }));
    if (GetParam() == TLayout::Prefixed) {
      EXPECT_TRUE(WaitFor([&] { return !c->Id.isEmpty(); }));
      c->Send(c->Registration(address, "미르온 Media"));
      EXPECT_TRUE(WaitFor([&] { return c->Echoes.size() == 1; }));  // the echo tells it is registered
    } else {
      c->Send(c->Registration(address, "미르온 Media"));
      EXPECT_TRUE(WaitFor([&] { return DaemonLog().contains("as " + address + " (미르온 Media)"); }))
          << DaemonLog().toStdString();
    }
    return c;
  }
  QStringList Options() const { return {"--port", QString::number(Port), "--layout", Layout}; }

  QProcess Daemon;
  QString Err, Layout;
  quint16 Port = 0;
};

TEST_P(ProgramsTest, ZncallReachesThePanelThroughZnmsgd) {
  const std::unique_ptr<TRawClient> panel = Panel("127.0.0.2");
  const bool fixed = GetParam() == TLayout::Fixed;

  TRun r = RunZncall(QStringList{"call", "--to", "127.0.0.2", "--room", "R01", "--patient", "홍길동"} + Options());
  ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
  ASSERT_TRUE(WaitFor([&] { return panel->Messages.size() == 1; })) << DaemonLog().toStdString();
  const MsgFrame::TFrame call = panel->Messages[0];
  EXPECT_EQ(call.Command, fixed ? "SND" : "SEND");
  EXPECT_EQ(call.Type, "DB**");
  EXPECT_EQ(call.Target, "127.0.0.2");
  if (fixed) {
    EXPECT_EQ(call.Sender, "127.0.0.1");
  }
  const auto notice = MsgFrame::ParseCallNotice(call.Data);
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->Kind, "L");
  EXPECT_EQ(notice->Room, "R01");
  EXPECT_EQ(notice->Patient, "홍길동");

  r = RunZncall(QStringList{"notify", "--to", "127.0.0.2", "SCREEN REFRESH", "--from", "127.0.0.7"} + Options());
  ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
  ASSERT_TRUE(WaitFor([&] { return panel->Messages.size() == 2; })) << DaemonLog().toStdString();
  EXPECT_EQ(panel->Messages[1].Type, "CHG*");
  EXPECT_EQ(panel->Messages[1].Data, "SCREEN REFRESH");
  if (fixed) {
    EXPECT_EQ(panel->Messages[1].Sender, "127.0.0.7");
  }

  r = RunZncall(QStringList{"changed", "--to", "127.0.0.2"} + Options());
  ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
  ASSERT_TRUE(WaitFor([&] { return panel->Messages.size() == 3; })) << DaemonLog().toStdString();
  EXPECT_EQ(panel->Messages[2].Type, "DB**");
  EXPECT_EQ(panel->Messages[2].Data, "DB CHANGED");
  EXPECT_FALSE(MsgFrame::ParseCallNotice(panel->Messages[2].Data));

  for (const QString line : {"route #2 DB** to 127.0.0.2: #1", "route #3 CHG* to 127.0.0.2: #1",
                             "route #4 DB** to 127.0.0.2: #1", "disconnect #2 127.0.0.1:"})
    EXPECT_TRUE(WaitFor([&] { return DaemonLog().contains(line); })) << DaemonLog().toStdString();
}

TEST_P(ProgramsTest, QuietDaemonLogsOnlyItsStart) {
  QProcess quiet;
  quiet.start(QStringLiteral(ZN_ZNMSGD_BINARY),
              {"--listen", "127.0.0.1", "--port", "0", "--layout", Layout, "--quiet"});
  ASSERT_TRUE(quiet.waitForStarted());
  QString err;
  QRegularExpressionMatch match;
  ASSERT_TRUE(WaitFor([&] {
    err += QString::fromUtf8(quiet.readAllStandardError());
    match = QRegularExpression("listening on 127\\.0\\.0\\.1:(\\d+)").match(err);
    return match.hasMatch();
  }));
  const TRun r = RunZncall({"changed", "--to", "127.0.0.9", "--port", match.captured(1), "--layout", Layout});
  EXPECT_EQ(r.Exit, 0) << r.Err.toStdString();
  quiet.terminate();
  ASSERT_TRUE(quiet.waitForFinished(5000));
  EXPECT_EQ(quiet.exitCode(), 0);
  err += QString::fromUtf8(quiet.readAllStandardError());
  EXPECT_FALSE(err.contains("connect")) << err.toStdString();
  EXPECT_FALSE(err.contains("drop")) << err.toStdString();
  EXPECT_TRUE(err.contains("znmsgd: stopped")) << err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Layouts, ProgramsTest, testing::Values(TLayout::Fixed, TLayout::Prefixed),
                         [](const testing::TestParamInfo<TLayout>& info) {
                           return TMsgServer::LayoutName(info.param).toStdString();
                         });

// ---------------------------------------------------------------------------
// znmsgd under load: out of file descriptors, flooded with bad bytes.

// znmsgd on a free port of 127.0.0.1, started through a shell command when
// one is given (to lower its limits); its standard error is kept.
class TDaemon {
 public:
  explicit TDaemon(TLayout layout, const QString& shellPrefix = QString()) {
    const QStringList args = {"--listen", "127.0.0.1", "--port", "0", "--layout", TMsgServer::LayoutName(layout)};
    if (shellPrefix.isEmpty())
      Process.start(QStringLiteral(ZN_ZNMSGD_BINARY), args);
    else
      Process.start("sh", QStringList{"-c", shellPrefix + " && exec \"$0\" \"$@\"", ZN_ZNMSGD_BINARY} + args);
    if (!Process.waitForStarted()) return;
    const QRegularExpression listening("listening on 127\\.0\\.0\\.1:(\\d+)");
    WaitFor([&] {
      const QRegularExpressionMatch match = listening.match(Log());
      Port = match.hasMatch() ? match.captured(1).toUShort() : 0;
      return Port != 0 || Process.state() == QProcess::NotRunning;
    });
  }
  ~TDaemon() {
    Process.terminate();
    if (!Process.waitForFinished(5000)) {
      Process.kill();
      Process.waitForFinished(5000);
    }
  }
  QString Log() {
    Err += QString::fromUtf8(Process.readAllStandardError());
    return Err;
  }
  int Count(const QString& part) { return static_cast<int>(Log().count(part)); }
  // Processor time it has used, in seconds (user and system).
  double CpuSeconds() const {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(Process.processId()));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    // After "pid (name) ": state, then utime and stime as the 12th and 13th fields.
    const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
    if (fields.size() < 13) return -1;
    return static_cast<double>(fields[11].toLongLong() + fields[12].toLongLong()) / ::sysconf(_SC_CLK_TCK);
  }

  QProcess Process;
  QString Err;
  quint16 Port = 0;
};

// A client of the daemon registered as address (it has its number first).
std::unique_ptr<TRawClient> Registered(TLayout layout, quint16 port, const QString& address) {
  auto c = std::make_unique<TRawClient>(layout, port);
  c->Address = address;
  if (!WaitFor([&] { return c->Socket.state() == QAbstractSocket::ConnectedState; })) return nullptr;
  if (layout == TLayout::Prefixed && !WaitFor([&] { return !c->Id.isEmpty(); })) return nullptr;
  c->Send(c->Registration(address, "test " + address));
  return c;
}

// Out of descriptors, znmsgd neither spins nor gives up: it pauses accepting,
// says so once, and serves new clients once descriptors are free again.
TEST(ZnmsgdUnderLoadTest, OutOfDescriptorsItPausesAndRecovers) {
  const TLayout layout = TLayout::Prefixed;
  TDaemon daemon(layout, "ulimit -n 32");
  ASSERT_NE(daemon.Port, 0) << daemon.Log().toStdString();
  // More connections than it has descriptors for: the rest wait in the
  // system's queue of the listening socket.
  std::vector<std::unique_ptr<QTcpSocket>> crowd;
  for (int i = 0; i < 45; ++i) {
    crowd.push_back(std::make_unique<QTcpSocket>());
    crowd.back()->connectToHost(QHostAddress(QHostAddress::LocalHost), daemon.Port);
  }
  ASSERT_TRUE(WaitFor([&] {
    return std::all_of(crowd.begin(), crowd.end(),
                       [](const auto& s) { return s->state() == QAbstractSocket::ConnectedState; });
  }));
  Pause(500);
  const double before = daemon.CpuSeconds();
  QElapsedTimer clock;
  clock.start();
  Pause(2000);
  const double share = (daemon.CpuSeconds() - before) / (static_cast<double>(clock.elapsed()) / 1000);
  std::printf("[ fds      ] znmsgd out of descriptors used %.1f %% of a core\n", share * 100);
  EXPECT_GE(before, 0);
  EXPECT_LT(share, 0.3);
  EXPECT_EQ(daemon.Count("cannot accept connections"), 1) << daemon.Log().toStdString();

  crowd.clear();
  const std::unique_ptr<TRawClient> panel = Registered(layout, daemon.Port, "127.0.0.2");
  ASSERT_TRUE(panel) << daemon.Log().toStdString();
  ASSERT_TRUE(WaitFor([&] { return panel->Echoes.size() == 1; })) << daemon.Log().toStdString();
  const std::unique_ptr<TRawClient> sender = Registered(layout, daemon.Port, "127.0.0.3");
  ASSERT_TRUE(sender);
  sender->Send(sender->Message("DB**", "127.0.0.2", "served again"));
  ASSERT_TRUE(WaitFor([&] { return panel->HasData("served again"); })) << daemon.Log().toStdString();
  EXPECT_TRUE(WaitFor([&] { return daemon.Count("accepting connections again after ") == 1; }))
      << daemon.Log().toStdString();
}

// Sockets that each keep a flood of garbage queued for the daemon and
// discard what it sends back.
class TFlood {
 public:
  TFlood(TLayout layout, quint16 port, int clients, quint32 seed) {
    QRandomGenerator random(seed);
    for (int i = 0; i < 4; ++i) Blocks.push_back(Garbage(layout, 256 * 1024, random));
    for (int i = 0; i < clients; ++i) {
      Sockets.push_back(std::make_unique<QTcpSocket>());
      QTcpSocket* s = Sockets.back().get();
      QObject::connect(s, &QTcpSocket::readyRead, s, [s] { s->readAll(); });
      QObject::connect(s, &QTcpSocket::bytesWritten, s, [this, s] { Fill(*s); });
      s->connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    }
    for (const auto& s : Sockets) Fill(*s);
  }
  void Stop() {
    Stopped = true;
    for (const auto& s : Sockets) s->disconnectFromHost();
  }
  qint64 Sent = 0;

 private:
  void Fill(QTcpSocket& s) {
    while (!Stopped && s.bytesToWrite() < 1024 * 1024) {
      const QByteArray& block = Blocks[static_cast<size_t>(Next++ % Blocks.size())];
      s.write(block);
      Sent += block.size();
    }
  }
  std::vector<QByteArray> Blocks;
  std::vector<std::unique_ptr<QTcpSocket>> Sockets;
  qint64 Next = 0;
  bool Stopped = false;
};

// Nine clients flood znmsgd with garbage for six seconds while a client sends
// a notice to a panel every 20 ms: the notices arrive promptly all the same.
// (A server that lets the flood slow down each echo of the panel falls behind
// the notices, and their delay grows for as long as the flood lasts.)
TEST(ZnmsgdUnderLoadTest, FloodingClientsDoNotDelayTheOthers) {
  const TLayout layout = TLayout::Prefixed;
  TDaemon daemon(layout);
  ASSERT_NE(daemon.Port, 0) << daemon.Log().toStdString();
  const std::unique_ptr<TRawClient> panel = Registered(layout, daemon.Port, "127.0.0.2");
  const std::unique_ptr<TRawClient> sender = Registered(layout, daemon.Port, "127.0.0.3");
  ASSERT_TRUE(panel && sender);
  ASSERT_TRUE(WaitFor([&] { return panel->Echoes.size() == 1 && sender->Echoes.size() == 1; }));

  TFlood flood(layout, daemon.Port, 9, 41);
  QElapsedTimer clock;
  clock.start();
  std::vector<qint64> sentAt, latency;
  QTimer notices;
  QObject::connect(&notices, &QTimer::timeout, &notices, [&] {
    sender->Send(sender->Message("CHG*", "127.0.0.2", "notice " + Letters(static_cast<int>(sentAt.size()))));
    sentAt.push_back(clock.elapsed());
  });
  notices.start(20);
  const auto arrived = [&] {
    for (size_t i = latency.size(); i < sentAt.size(); ++i) {
      if (!panel->HasData("notice " + Letters(static_cast<int>(i)))) break;
      latency.push_back(clock.elapsed() - sentAt[i]);
    }
    return latency.size();
  };
  WaitFor([&] {
    arrived();
    return clock.elapsed() > 6000;
  });
  notices.stop();
  flood.Stop();
  EXPECT_TRUE(WaitFor([&] { return arrived() == sentAt.size(); }, 60000))
      << latency.size() << " of " << sentAt.size() << " notices arrived";
  ASSERT_FALSE(latency.empty());
  std::vector<qint64> sorted = latency;
  std::sort(sorted.begin(), sorted.end());
  std::printf("[ flood    ] %lld MB of garbage from 9 clients; %zu notices: median %lld ms, worst %lld ms\n",
              static_cast<long long>(flood.Sent >> 20), sorted.size(),
              static_cast<long long>(sorted[sorted.size() / 2]), static_cast<long long>(sorted.back()));
  // Fair turns keep this to milliseconds; seconds would mean the flood starves the others.
  EXPECT_LT(sorted.back(), 3000);
  EXPECT_GE(sentAt.size(), 10u);
}

// A few seconds of garbage from a few clients write a bounded log: the first
// lines of each kind per client, then one line that sums up the rest.
class ZnmsgdFloodLogTest : public testing::TestWithParam<TLayout> {};

TEST_P(ZnmsgdFloodLogTest, FloodLogIsBounded) {
  TDaemon daemon(GetParam());
  ASSERT_NE(daemon.Port, 0) << daemon.Log().toStdString();
  constexpr int kFlooders = 3;
  TFlood flood(GetParam(), daemon.Port, kFlooders, 7);
  Pause(2000);
  flood.Stop();
  ASSERT_TRUE(WaitFor([&] { return daemon.Count("disconnect #") == kFlooders; }, 60000))
      << daemon.Log().right(3000).toStdString();
  const QStringList lines = daemon.Log().split('\n', Qt::SkipEmptyParts);
  std::printf("[ log      ] %lld MB of garbage from %d clients: %lld log lines\n",
              static_cast<long long>(flood.Sent >> 20), kFlooders, static_cast<long long>(lines.size()));
  // Per client: connect, disconnect, and six kinds of repeated events of at
  // most five lines and a sum each; twice that in case the flood outlasts an
  // interval of 10 s on a slow machine.
  EXPECT_LE(lines.size(), 1 + kFlooders * 2 * (2 + 6 * 6)) << daemon.Log().left(5000).toStdString();
  EXPECT_TRUE(daemon.Log().contains(QRegularExpression("bad frame #1: \\d+ more in the last \\d+ s")))
      << daemon.Log().left(5000).toStdString();
  EXPECT_GT(flood.Sent, 1 << 20);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ZnmsgdFloodLogTest, testing::Values(TLayout::Fixed, TLayout::Prefixed),
                         [](const testing::TestParamInfo<TLayout>& info) {
                           return TMsgServer::LayoutName(info.param).toStdString();
                         });

TEST(ZncallTest, FailsClearly) {
  // No server on the port.
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress(QHostAddress::LocalHost), 0));
  const QString closedPort = QString::number(probe.serverPort());
  probe.close();
  TRun r = RunZncall({"changed", "--to", "127.0.0.2", "--port", closedPort});
  EXPECT_EQ(r.Exit, 1);
  EXPECT_TRUE(r.Err.contains("cannot connect to the message server at 127.0.0.1:" + closedPort)) << r.Err.toStdString();

  // A server that accepts but never assigns a number.
  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress(QHostAddress::LocalHost), 0));
  const QStringList prefixed = {"--port", QString::number(silent.serverPort()), "--layout", "prefixed", "--timeout",
                                "0.5"};
  r = RunZncall(QStringList{"changed", "--to", "127.0.0.2"} + prefixed);
  EXPECT_EQ(r.Exit, 2);
  EXPECT_TRUE(r.Err.contains("no client number (ID**)")) << r.Err.toStdString();

  // A server that assigns a number but never echoes the message.
  QTcpServer deaf;
  ASSERT_TRUE(deaf.listen(QHostAddress(QHostAddress::LocalHost), 0));
  QObject::connect(&deaf, &QTcpServer::newConnection, &deaf, [&deaf] {
    while (QTcpSocket* s = deaf.nextPendingConnection())
      s->write(MsgFrame::BuildPrefixed("0001", "SEND", "ID**", QString(), "7"));
  });
  r = RunZncall({"notify", "--to", "127.0.0.2", "SCREEN REFRESH", "--port", QString::number(deaf.serverPort()),
                 "--layout", "prefixed", "--timeout", "0.5"});
  EXPECT_EQ(r.Exit, 2);
  EXPECT_TRUE(r.Err.contains("did not acknowledge")) << r.Err.toStdString();

  // Usage errors.
  EXPECT_EQ(RunZncall({"call", "--to", "127.0.0.2", "--room", "R01"}).Exit, 64);
  EXPECT_EQ(RunZncall({"notify", "SCREEN REFRESH"}).Exit, 64);
  EXPECT_EQ(RunZncall({"ring", "--to", "127.0.0.2"}).Exit, 64);
}

}  // namespace
