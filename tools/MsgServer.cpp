#include "tools/MsgServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <deque>

#include "msgclient/MsgFrame.h"
#include "msgclient/MsgStream.h"
#include "platform/Cp949.h"

namespace {

// An IPv4 peer of a dual-stack listener is shown as IPv4.
QString AddressText(const QHostAddress& address) {
  bool v4 = false;
  const quint32 ip = address.toIPv4Address(&v4);
  return v4 ? QHostAddress(ip).toString() : address.toString();
}

// "address$$title": the address before the first "$$", the title after it.
std::pair<QString, QString> SplitRegistration(const QString& data) {
  const qsizetype at = data.indexOf(QLatin1String("$$"));
  if (at < 0) return {data.trimmed(), QString()};
  return {data.left(at).trimmed(), data.mid(at + 2).trimmed()};
}

}  // namespace

struct TMsgServer::TConnection {
  int Number = 0;  // in order of acceptance, for the log
  QTcpSocket* Socket = nullptr;
  QString Peer;                 // the peer's address: every connection is registered under it
  QString Endpoint;             // address:port, for the log
  QStringList Names;            // the addresses its INF message named
  std::unique_ptr<TMsgStream> Input;  // bytes not yet cut into frames
  QTimer Stall;                       // runs while Input holds an incomplete frame
  bool Closed = false;
  bool Processing = false;
  // Length-prefixed layout.
  int Id = 0;
  std::deque<QByteArray> Outbox;  // SEND frames for the client; the first is in flight
  qsizetype OutboxBytes = 0;
  int HeadSends = 0;  // how often the first has been sent
  QTimer Resend;
  QByteArray LastMessage;  // the client's last message: a repeat of it is only echoed
  QByteArray LastAcked;    // the last SEND frame the client echoed
};

TMsgServer::TMsgServer(const TOptions& options, QObject* parent)
    : QObject(parent), Options_(options), Listener_(new QTcpServer(this)) {
  connect(Listener_, &QTcpServer::newConnection, this, &TMsgServer::OnNewConnection);
}

TMsgServer::~TMsgServer() {
  // The sockets belong to the listener and outlive the connections: silence them.
  for (auto& [socket, c] : Connections_) socket->disconnect(this);
  Connections_.clear();
}

bool TMsgServer::Listen(const QHostAddress& address, quint16 port) { return Listener_->listen(address, port); }

quint16 TMsgServer::Port() const { return Listener_->serverPort(); }

QString TMsgServer::ErrorString() const { return Listener_->errorString(); }

int TMsgServer::ConnectionCount() const {
  int count = 0;
  for (const auto& [socket, c] : Connections_) count += c->Closed ? 0 : 1;
  return count;
}

QString TMsgServer::LayoutName(TLayout layout) {
  return layout == TLayout::Fixed ? QStringLiteral("fixed") : QStringLiteral("prefixed");
}

bool TMsgServer::ParseLayout(const QString& text, TLayout& layout) {
  if (text == QLatin1String("fixed"))
    layout = TLayout::Fixed;
  else if (text == QLatin1String("prefixed"))
    layout = TLayout::Prefixed;
  else
    return false;
  return true;
}

void TMsgServer::Log(const QString& line) { emit Logged(line); }

int TMsgServer::NextId() {
  for (int tries = 0; tries < 9999; ++tries) {
    LastId_ = LastId_ % 9999 + 1;
    bool used = false;
    for (const auto& [socket, c] : Connections_) used = used || (!c->Closed && c->Id == LastId_);
    if (!used) break;
  }
  return LastId_;
}

void TMsgServer::OnNewConnection() {
  while (QTcpSocket* socket = Listener_->nextPendingConnection()) {
    auto owned = std::make_unique<TConnection>();
    TConnection& c = *owned;
    c.Number = ++LastNumber_;
    c.Socket = socket;
    c.Peer = AddressText(socket->peerAddress());
    c.Endpoint = c.Peer + QLatin1Char(':') + QString::number(socket->peerPort());
    c.Input = std::make_unique<TMsgStream>(Options_.Layout == TLayout::Fixed ? MsgFrame::TLayout::Fixed
                                                                             : MsgFrame::TLayout::Prefixed);
    c.Stall.setSingleShot(true);
    c.Resend.setSingleShot(true);
    // Frames go out at once; a flooding client is read a piece at a time so
    // that the others get their turn.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket->setReadBufferSize(64 * 1024);
    connect(socket, &QTcpSocket::readyRead, this, [this, &c] { OnReadyRead(c); });
    connect(socket, &QTcpSocket::disconnected, this, [this, &c] { OnDisconnected(c); });
    connect(&c.Stall, &QTimer::timeout, this, [this, &c] { Pump(c, true); });
    connect(&c.Resend, &QTimer::timeout, this, [this, &c] { OnResendTimeout(c); });
    Connections_.emplace(socket, std::move(owned));
    ++Stats_.Connections;
    if (Options_.Layout == TLayout::Prefixed) {
      c.Id = NextId();
      Log(QStringLiteral("connect #%1 from %2, id %3").arg(c.Number).arg(c.Endpoint).arg(c.Id));
      // The client's number, the first frame it gets.
      Enqueue(c, MsgFrame::BuildPrefixed(MsgFrame::RandomMark(), "SEND", QStringLiteral("ID**"), QString(),
                                         QString::number(c.Id)));
    } else {
      Log(QStringLiteral("connect #%1 from %2").arg(c.Number).arg(c.Endpoint));
    }
    if (socket->bytesAvailable() > 0) OnReadyRead(c);
  }
}

void TMsgServer::OnReadyRead(TConnection& c) { Pump(c, false); }

void TMsgServer::Pump(TConnection& c, bool stalled) {
  // Writing to a socket may report its loss at once, and so call back here;
  // the input of a connection is never processed twice over.
  if (c.Closed || c.Processing) return;
  c.Processing = true;
  if (stalled) {
    // The incomplete frame is given up; cutting resumes at the next candidate.
    c.Input->GiveUpIncomplete();
    Process(c);
  }
  while (!c.Closed && c.Socket->bytesAvailable() > 0) {
    c.Input->Append(c.Socket->readAll());
    Process(c);
  }
  c.Processing = false;
}

void TMsgServer::OnDisconnected(TConnection& c) {
  if (c.Closed) return;
  // Bytes that came with the close are still handled.
  OnReadyRead(c);
  if (c.Closed) return;
  const qsizetype pending = c.Input->Pending();
  Drop(c, pending == 0 ? QString() : QStringLiteral("%1 bytes of an incomplete frame discarded").arg(pending));
}

void TMsgServer::Process(TConnection& c) {
  while (!c.Closed) {
    const std::optional<TMsgStream::TPiece> piece = c.Input->Next();
    if (!piece) break;
    if (!piece->IsFrame) {
      ++Stats_.BadFrames;
      Log(QStringLiteral("bad frame #%1: %2; %3 bytes skipped")
              .arg(c.Number)
              .arg(QLatin1String(piece->Reason))
              .arg(piece->Skipped));
    } else if (Options_.Layout == TLayout::Fixed) {
      HandleFixed(c, piece->Raw);
    } else {
      HandlePrefixed(c, piece->Raw, piece->TypeWidth);
    }
  }
  if (c.Closed) return;
  const qsizetype pending = c.Input->Pending();
  if (pending > Options_.MaxBuffered) {
    Drop(c, QStringLiteral("more than %1 bytes without a complete frame").arg(Options_.MaxBuffered));
    return;
  }
  if (pending == 0)
    c.Stall.stop();
  else
    c.Stall.start(Options_.StallTimeoutMs);
}

void TMsgServer::HandleFixed(TConnection& c, const QByteArray& raw) {
  const std::optional<MsgFrame::TFrame> f = MsgFrame::ParseFixed(raw);
  if (!f || f->Raw.size() != raw.size()) {
    ++Stats_.BadFrames;
    Log(QStringLiteral("bad frame #%1: unreadable; %2 bytes skipped").arg(c.Number).arg(raw.size()));
    return;
  }
  if (f->Command == QLatin1String("INF")) {
    const auto [address, title] = SplitRegistration(f->Data);
    QStringList names;
    if (!f->Sender.isEmpty()) names << f->Sender;
    if (!address.isEmpty() && address != f->Sender) names << address;
    Register(c, names, title);
  } else if (f->Command == QLatin1String("SND")) {
    // Delivered unchanged; this layout has no acknowledgement.
    Route(c, f->Type, f->Target, f->Raw);
  } else {
    Log(QStringLiteral("ignore #%1: command \"%2\"").arg(c.Number).arg(f->Command));
  }
}

void TMsgServer::HandlePrefixed(TConnection& c, const QByteArray& raw, int typeWidth) {
  const std::optional<MsgFrame::TFrame> f = MsgFrame::ParsePrefixed(raw, typeWidth);
  if (!f) {
    ++Stats_.BadFrames;
    Log(QStringLiteral("bad frame #%1: unreadable; %2 bytes skipped").arg(c.Number).arg(raw.size()));
    return;
  }
  if (f->Command == QLatin1String("SEND")) {
    // The client's echo of a SEND frame: the acknowledgement of the one in flight.
    if (!c.Outbox.empty() && raw == c.Outbox.front()) {
      ++Stats_.Acknowledged;
      c.Resend.stop();
      c.LastAcked = raw;
      c.OutboxBytes -= raw.size();
      c.Outbox.pop_front();
      SendHead(c);
    } else if (raw != c.LastAcked) {
      Log(QStringLiteral("ignore #%1: echo of a frame not sent to it").arg(c.Number));
    }
    return;
  }
  // A client's message: acknowledged by echoing it. A client sends its oldest
  // message again and again until the echo arrives, so a repeat of the last
  // message is echoed but not delivered again.
  Write(c, raw);
  if (raw == c.LastMessage) {
    ++Stats_.Repeats;
    return;
  }
  c.LastMessage = raw;
  if (f->Type == QLatin1String("INF")) {
    const auto [address, title] = SplitRegistration(f->Data);
    Register(c, address.isEmpty() ? QStringList() : QStringList{address}, title);
    return;
  }
  Route(c, f->Type, f->Target, MsgFrame::BuildPrefixed(MsgFrame::RandomMark(), "SEND", f->Type, f->Target, f->Data));
}

void TMsgServer::Register(TConnection& c, const QStringList& names, const QString& title) {
  c.Names = names;
  ++Stats_.Registrations;
  Log(QStringLiteral("register #%1 as %2 (%3)")
          .arg(c.Number)
          .arg(names.isEmpty() ? QStringLiteral("no address") : names.join(QLatin1String(", ")))
          .arg(title));
}

std::vector<TMsgServer::TConnection*> TMsgServer::Receivers(const QString& target) const {
  std::vector<TConnection*> result;
  for (const auto& [socket, c] : Connections_) {
    if (!c->Closed && (c->Peer == target || c->Names.contains(target))) result.push_back(c.get());
  }
  std::sort(result.begin(), result.end(),
            [](const TConnection* a, const TConnection* b) { return a->Number < b->Number; });
  return result;
}

void TMsgServer::Route(TConnection& from, const QString& type, const QString& target, const QByteArray& delivery) {
  const QString to = target.trimmed();
  if (to.isEmpty()) {
    ++Stats_.Dropped;
    Log(QStringLiteral("drop #%1 %2: no target").arg(from.Number).arg(type));
    return;
  }
  const std::vector<TConnection*> receivers = Receivers(to);
  if (receivers.empty()) {
    ++Stats_.Dropped;
    Log(QStringLiteral("drop #%1 %2 to %3: no connection registered under it").arg(from.Number).arg(type, to));
    return;
  }
  ++Stats_.Routed;
  QStringList numbers;
  for (const TConnection* r : receivers) numbers << QStringLiteral("#%1").arg(r->Number);
  Log(QStringLiteral("route #%1 %2 to %3: %4").arg(from.Number).arg(type, to, numbers.join(QLatin1Char(' '))));
  for (TConnection* r : receivers) {
    ++Stats_.Deliveries;
    if (Options_.Layout == TLayout::Fixed)
      Write(*r, delivery);
    else
      Enqueue(*r, delivery);
  }
}

void TMsgServer::Write(TConnection& c, const QByteArray& bytes) {
  if (c.Closed) return;
  c.Socket->write(bytes);
  // Output waits in the socket until the event loop runs; what the system
  // does not take at once is what the client has not read.
  if (c.Socket->bytesToWrite() > Options_.MaxPending &&
      (c.Socket->flush(), c.Socket->bytesToWrite() > Options_.MaxPending))
    Drop(c, QStringLiteral("more than %1 bytes of output not taken").arg(Options_.MaxPending));
}

void TMsgServer::Enqueue(TConnection& c, const QByteArray& frame) {
  if (c.Closed) return;
  c.Outbox.push_back(frame);
  c.OutboxBytes += frame.size();
  if (c.OutboxBytes > Options_.MaxPending) {
    Drop(c, QStringLiteral("more than %1 bytes of frames not acknowledged").arg(Options_.MaxPending));
    return;
  }
  if (c.Outbox.size() == 1) SendHead(c);
}

void TMsgServer::SendHead(TConnection& c) {
  // One SEND frame at a time: a client reads one frame per arrival, so frames
  // sent together could be lost; the next goes out when the echo is in.
  if (c.Closed || c.Outbox.empty()) return;
  c.HeadSends = 1;
  Write(c, c.Outbox.front());
  if (!c.Closed) c.Resend.start(Options_.ResendIntervalMs);
}

void TMsgServer::OnResendTimeout(TConnection& c) {
  if (c.Closed || c.Outbox.empty()) return;
  const QByteArray& head = c.Outbox.front();
  const QString type = Cp949::Decode(head.mid(8, 4));
  if (c.HeadSends > Options_.MaxResends) {
    ++Stats_.GivenUp;
    Log(QStringLiteral("give up #%1 %2: no echo after %3 sends").arg(c.Number).arg(type).arg(c.HeadSends));
    c.OutboxBytes -= head.size();
    c.Outbox.pop_front();
    SendHead(c);
    return;
  }
  ++c.HeadSends;
  ++Stats_.Resends;
  Log(QStringLiteral("resend #%1 %2: send %3").arg(c.Number).arg(type).arg(c.HeadSends));
  Write(c, head);
  if (!c.Closed) c.Resend.start(Options_.ResendIntervalMs);
}

void TMsgServer::Drop(TConnection& c, const QString& reason) {
  if (c.Closed) return;
  c.Closed = true;
  c.Stall.stop();
  c.Resend.stop();
  Log(QStringLiteral("disconnect #%1 %2%3")
          .arg(c.Number)
          .arg(c.Endpoint, reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
  QTcpSocket* socket = c.Socket;
  socket->disconnect(this);
  socket->abort();
  // Forgotten later: the caller may still be working on this connection.
  QTimer::singleShot(0, this, [this, socket] {
    Connections_.erase(socket);
    socket->deleteLater();
  });
}
