#include "tools/MsgServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <deque>

#include "msgclient/MsgFrame.h"
#include "platform/Cp949.h"

namespace {

// What the bytes at the start of a buffer are.
enum class ECut { Complete, Incomplete, Malformed };
struct TCut {
  ECut Kind = ECut::Incomplete;
  qsizetype Size = 0;  // Complete: the frame's length in bytes
  int TypeWidth = 4;   // length-prefixed: the width of the type word
  const char* Reason = "";
};

TCut Complete(qsizetype size, int typeWidth = 4) { return {ECut::Complete, size, typeWidth, ""}; }
TCut Incomplete() { return {ECut::Incomplete, 0, 4, ""}; }
TCut Malformed(const char* reason) { return {ECut::Malformed, 0, 4, reason}; }

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

enum class EField { Ok, Short, Bad };

// Whether the bytes [offset, offset + length) are decimal digits; Short when
// those present are digits but the rest has not arrived.
EField Digits(const char* p, qsizetype n, qsizetype offset, int length) {
  for (qsizetype i = offset; i < offset + length; ++i) {
    if (i >= n) return EField::Short;
    if (!IsDigit(p[i])) return EField::Bad;
  }
  return EField::Ok;
}

int Number(const char* p, qsizetype offset, int length) {
  int value = 0;
  for (qsizetype i = offset; i < offset + length; ++i) value = value * 10 + (p[i] - '0');
  return value;
}

// Fixed layout: mark(4) command(4) sender(20) reserved(4) target(20)
// reserved(4) type(8) length(4) data mark(4). Besides the marks and the
// length, the blank reserved fields and the absence of control bytes in the
// header tell a frame from other bytes.
TCut CutFixed(const char* p, qsizetype n) {
  switch (Digits(p, n, 0, 4)) {
    case EField::Bad:
      return Malformed("frame mark is not four digits");
    case EField::Short:
      return Incomplete();
    case EField::Ok:
      break;
  }
  for (qsizetype i = 4; i < std::min<qsizetype>(n, 64); ++i) {
    if (static_cast<unsigned char>(p[i]) < 0x20) return Malformed("control byte in the header");
    if (((i >= 28 && i < 32) || (i >= 52 && i < 56)) && p[i] != ' ') return Malformed("reserved field is not blank");
  }
  // Right-aligned digits after spaces; all spaces mean 0.
  int length = 0;
  bool digits = false;
  for (qsizetype i = 64; i < 68; ++i) {
    if (i >= n) return Incomplete();
    if (p[i] == ' ' && !digits) continue;
    if (!IsDigit(p[i])) return Malformed("data length is not a number");
    digits = true;
    length = length * 10 + (p[i] - '0');
  }
  const qsizetype size = MsgFrame::kFixedOverhead + length;
  if (n < size) return Incomplete();
  if (std::memcmp(p, p + 68 + length, 4) != 0) return Malformed("closing mark differs from the opening mark");
  return Complete(size);
}

// Length-prefixed layout after a type word of typeWidth bytes: target
// length(4) target data length(4) data mark(4).
TCut CutPrefixedAfterType(const char* p, qsizetype n, int typeWidth) {
  const qsizetype t0 = 8 + typeWidth;
  switch (Digits(p, n, t0, 4)) {
    case EField::Bad:
      return Malformed("target length is not four digits");
    case EField::Short:
      return Incomplete();
    case EField::Ok:
      break;
  }
  const qsizetype d0 = t0 + 4 + Number(p, t0, 4);
  switch (Digits(p, n, d0, 4)) {
    case EField::Bad:
      return Malformed("data length is not four digits");
    case EField::Short:
      return Incomplete();
    case EField::Ok:
      break;
  }
  const qsizetype size = d0 + 4 + Number(p, d0, 4) + 4;
  if (n < size) return Incomplete();
  if (std::memcmp(p, p + size - 4, 4) != 0) return Malformed("closing mark differs from the opening mark");
  return Complete(size, typeWidth);
}

// Length-prefixed layout: mark(4), then a client's id (four digits) or "SEND"
// (the echo of a frame the server sent), a type word of four bytes, except
// "INF" and "TOOLCOML" which clients write as they are, then the lengths.
TCut CutPrefixed(const char* p, qsizetype n) {
  switch (Digits(p, n, 0, 4)) {
    case EField::Bad:
      return Malformed("frame mark is not four digits");
    case EField::Short:
      return Incomplete();
    case EField::Ok:
      break;
  }
  switch (Digits(p, n, 4, 4)) {
    case EField::Short:
      return Incomplete();
    case EField::Ok:
      break;
    case EField::Bad:
      for (qsizetype i = 4; i < 8; ++i) {
        if (i >= n) return Incomplete();
        if (p[i] != "SEND"[i - 4]) return Malformed("command is neither a client id nor SEND");
      }
  }
  for (qsizetype i = 8; i < 12; ++i) {
    if (i >= n) return Incomplete();
    if (static_cast<unsigned char>(p[i]) < 0x20) return Malformed("control byte in the type word");
  }
  const TCut four = CutPrefixedAfterType(p, n, 4);
  if (four.Kind == ECut::Complete) return four;
  bool waiting = four.Kind == ECut::Incomplete;
  for (const auto& [word, width] : {std::pair{"INF", 3}, std::pair{"TOOLCOML", 8}}) {
    if (n < 8 + width || std::memcmp(p + 8, word, width) != 0) continue;
    const TCut odd = CutPrefixedAfterType(p, n, width);
    if (odd.Kind == ECut::Complete) return odd;
    waiting = waiting || odd.Kind == ECut::Incomplete;
  }
  return waiting ? Incomplete() : four;
}

// A length-prefixed frame whose type word is not four bytes wide (cut already).
MsgFrame::TFrame ParseOddWidth(const QByteArray& raw, int width) {
  MsgFrame::TFrame f;
  const qsizetype t0 = 8 + width;
  const int t = raw.mid(t0, 4).toInt();
  const qsizetype d0 = t0 + 4 + t;
  f.Mark = raw.left(4);
  f.Command = QString::fromLatin1(raw.mid(4, 4));
  f.Type = Cp949::Decode(raw.mid(8, width));
  f.Target = Cp949::Decode(raw.mid(t0 + 4, t));
  f.Data = Cp949::Decode(raw.mid(d0 + 4, raw.mid(d0, 4).toInt()));
  f.Raw = raw;
  return f;
}

// The next position after pos that could start a frame: marks are digits.
qsizetype NextCandidate(const QByteArray& bytes, qsizetype pos) {
  ++pos;
  while (pos < bytes.size() && !IsDigit(bytes[pos])) ++pos;
  return pos;
}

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
  QByteArray Input;             // bytes not yet cut into frames
  QTimer Stall;                 // runs while Input holds an incomplete frame
  const char* SkipReason = "";  // the malformed stretch being skipped
  qsizetype Skipped = 0;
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
  if (stalled && !c.Input.isEmpty()) {
    // The incomplete frame is given up; cutting resumes at the next candidate.
    const qsizetype next = NextCandidate(c.Input, 0);
    c.SkipReason = "frame incomplete for too long";
    c.Skipped = next;
    c.Input.remove(0, next);
    Process(c);
  }
  while (!c.Closed && c.Socket->bytesAvailable() > 0) {
    c.Input += c.Socket->readAll();
    Process(c);
  }
  c.Processing = false;
}

void TMsgServer::OnDisconnected(TConnection& c) {
  if (c.Closed) return;
  // Bytes that came with the close are still handled.
  OnReadyRead(c);
  if (c.Closed) return;
  Drop(c,
       c.Input.isEmpty() ? QString() : QStringLiteral("%1 bytes of an incomplete frame discarded").arg(c.Input.size()));
}

void TMsgServer::Process(TConnection& c) {
  const QByteArray& input = c.Input;
  const bool fixed = Options_.Layout == TLayout::Fixed;
  qsizetype pos = 0;
  while (pos < input.size() && !c.Closed) {
    const char* p = input.constData() + pos;
    const qsizetype n = input.size() - pos;
    const TCut cut = fixed ? CutFixed(p, n) : CutPrefixed(p, n);
    if (cut.Kind == ECut::Incomplete) break;
    if (cut.Kind == ECut::Malformed) {
      if (c.Skipped == 0) c.SkipReason = cut.Reason;
      const qsizetype next = NextCandidate(input, pos);
      c.Skipped += next - pos;
      pos = next;
      continue;
    }
    EndSkip(c);
    if (fixed)
      HandleFixed(c, input, pos, cut.Size);
    else
      HandlePrefixed(c, input.mid(pos, cut.Size), cut.TypeWidth);
    pos += cut.Size;
  }
  EndSkip(c);
  if (c.Closed) return;
  c.Input.remove(0, pos);
  if (c.Input.size() > Options_.MaxBuffered) {
    Drop(c, QStringLiteral("more than %1 bytes without a complete frame").arg(Options_.MaxBuffered));
    return;
  }
  if (c.Input.isEmpty())
    c.Stall.stop();
  else
    c.Stall.start(Options_.StallTimeoutMs);
}

void TMsgServer::EndSkip(TConnection& c) {
  if (c.Skipped == 0) return;
  ++Stats_.BadFrames;
  Log(QStringLiteral("bad frame #%1: %2; %3 bytes skipped")
          .arg(c.Number)
          .arg(QLatin1String(c.SkipReason))
          .arg(c.Skipped));
  c.Skipped = 0;
}

void TMsgServer::HandleFixed(TConnection& c, const QByteArray& input, qsizetype offset, qsizetype size) {
  const std::optional<MsgFrame::TFrame> f = MsgFrame::ParseFixed(input, offset);
  if (!f || f->Raw.size() != size) {
    ++Stats_.BadFrames;
    Log(QStringLiteral("bad frame #%1: unreadable; %2 bytes skipped").arg(c.Number).arg(size));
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
  const std::optional<MsgFrame::TFrame> f =
      typeWidth == 4 ? MsgFrame::ParsePrefixed(raw) : std::optional(ParseOddWidth(raw, typeWidth));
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
