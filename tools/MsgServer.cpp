#include "tools/MsgServer.h"

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <deque>

#include <sys/socket.h>
#include <unistd.h>

#include "msgclient/MsgFrame.h"
#include "msgclient/MsgStream.h"
#include "platform/Cp949.h"

namespace {

// A turn of a connection handles at most this many pieces (frames or skipped
// stretches) and reads at most this many bytes; the socket buffers a few
// turns' worth.
constexpr int kTurnPieces = 64;
constexpr qint64 kReadChunk = 16 * 1024;
constexpr qint64 kSocketBuffer = 64 * 1024;
// Connections accepted per pass of the event loop; pauses before accepting
// again after a failure, doubled per failure.
constexpr int kAcceptBatch = 32;
constexpr int kFirstAcceptPauseMs = 50;
constexpr int kMaxAcceptPauseMs = 1000;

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
  QTcpSocket* Socket = nullptr;                   // none for a connection in process
  std::function<void(const QByteArray&)> Output;  // in process: where its output goes
  QString Peer;                 // the peer's address: every connection is registered under it
  QString Endpoint;             // address:port, for the log
  QStringList Names;            // the addresses its INF message named
  std::unique_ptr<TMsgStream> Input;  // bytes not yet cut into frames
  QTimer Stall;                       // runs while Input holds an incomplete frame
  QObject Turns;                      // receives its queued turn: gone with the connection
  bool Closed = false;
  bool Processing = false;
  bool TurnQueued = false;
  // Length-prefixed layout.
  int Id = 0;
  std::deque<QByteArray> Outbox;  // SEND frames for the client; the first is in flight
  qsizetype OutboxBytes = 0;
  int HeadSends = 0;  // how often the first has been sent
  QTimer Resend;
  QByteArray LastMessage;  // the client's last message: a repeat of it is only echoed
  QByteArray LastAcked;    // the last SEND frame the client echoed
  // Per kind of repeated event: the interval being counted.
  struct TLogInterval {
    QElapsedTimer Start;    // invalid: no interval open
    int Logged = 0;         // lines written in it
    qint64 Suppressed = 0;  // events counted instead
    qint64 Bytes = 0;       // bad frames: bytes skipped by those
  };
  std::array<TLogInterval, static_cast<size_t>(EEvent::Count)> LogIntervals;
};

TMsgServer::TMsgServer(const TOptions& options, QObject* parent)
    : QObject(parent), Options_(options), Listener_(new QTcpServer(this)) {
  AcceptRetry_.setSingleShot(true);
  connect(&AcceptRetry_, &QTimer::timeout, this, [this] {
    if (AcceptNotifier_) AcceptNotifier_->setEnabled(true);
  });
  AcceptSettled_.setSingleShot(true);
  AcceptSettled_.setInterval(kMaxAcceptPauseMs);
  connect(&AcceptSettled_, &QTimer::timeout, this, &TMsgServer::OnAcceptSettled);
  Summary_.setInterval(std::clamp(Options_.LogIntervalMs, 0, 1000));
  connect(&Summary_, &QTimer::timeout, this, &TMsgServer::OnSummaryTimeout);
}

TMsgServer::~TMsgServer() {
  // The sockets belong to the listener and outlive the connections: silence them.
  for (auto& [number, c] : Connections_)
    if (c->Socket) c->Socket->disconnect(this);
  Connections_.clear();
}

bool TMsgServer::Listen(const QHostAddress& address, quint16 port) {
  if (!Listener_->listen(address, port)) return false;
  // QTcpServer would accept too, but its socket engine keeps the first error
  // it meets (running out of descriptors) and reports it again after every
  // later batch of connections; accepting here sees each error as it is.
  Listener_->pauseAccepting();
  AcceptNotifier_ = std::make_unique<QSocketNotifier>(Listener_->socketDescriptor(), QSocketNotifier::Read);
  connect(AcceptNotifier_.get(), &QSocketNotifier::activated, this, &TMsgServer::OnAcceptReady);
  return true;
}

quint16 TMsgServer::Port() const { return Listener_->serverPort(); }

QString TMsgServer::ErrorString() const { return Listener_->errorString(); }

int TMsgServer::ConnectionCount() const {
  int count = 0;
  for (const auto& [number, c] : Connections_) count += c->Closed ? 0 : 1;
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
    for (const auto& [number, c] : Connections_) used = used || (!c->Closed && c->Id == LastId_);
    if (!used) break;
  }
  return LastId_;
}

void TMsgServer::OnAcceptReady() {
  // The rest waits for the next pass: the listening socket stays readable.
  for (int attempt = 0; attempt < kAcceptBatch; ++attempt) {
    const int descriptor = ::accept4(static_cast<int>(Listener_->socketDescriptor()), nullptr, nullptr, SOCK_CLOEXEC);
    if (descriptor < 0) {
      const int error = errno;
      if (error == EAGAIN || error == EWOULDBLOCK) return;
      // The connection went before it was taken, or a signal came: the next.
      if (error == EINTR || error == ECONNABORTED || error == EPROTO || error == EPERM) continue;
      OnAcceptError(error);
      return;
    }
    auto* socket = new QTcpSocket(Listener_);
    if (!socket->setSocketDescriptor(descriptor)) {
      ::close(descriptor);
      delete socket;
      continue;
    }
    // Accepting works again; once it has worked for a while, it has recovered.
    if (AcceptFailures_ > 0 && !AcceptSettled_.isActive()) AcceptSettled_.start();
    // Frames go out at once; the socket holds a few turns of input.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket->setReadBufferSize(kSocketBuffer);
    const QString peer = AddressText(socket->peerAddress());
    TConnection& c = Open(socket, {}, peer, peer + QLatin1Char(':') + QString::number(socket->peerPort()));
    connect(socket, &QTcpSocket::readyRead, this, [this, &c] { OnReadyRead(c); });
    connect(socket, &QTcpSocket::disconnected, this, [this, &c] { OnDisconnected(c); });
    if (socket->bytesAvailable() > 0) OnReadyRead(c);
  }
}

void TMsgServer::OnAcceptError(int error) {
  // Mostly out of file descriptors: the connection waits in the system's
  // queue, and trying again at once would only spin. Accepting pauses and
  // tries again after a pause that grows per failure.
  AcceptNotifier_->setEnabled(false);
  AcceptSettled_.stop();
  ++Stats_.AcceptErrors;
  if (AcceptFailures_++ == 0)
    Log(QStringLiteral("cannot accept connections: %1; trying again after pauses of up to %2 ms")
            .arg(QString::fromLocal8Bit(std::strerror(error)))
            .arg(kMaxAcceptPauseMs));
  AcceptPauseMs_ = AcceptPauseMs_ == 0 ? kFirstAcceptPauseMs : std::min(2 * AcceptPauseMs_, kMaxAcceptPauseMs);
  AcceptRetry_.start(AcceptPauseMs_);
}

void TMsgServer::OnAcceptSettled() {
  Log(QStringLiteral("accepting connections again after %1 failed attempts").arg(AcceptFailures_));
  AcceptFailures_ = 0;
  AcceptPauseMs_ = 0;
}

TMsgServer::TConnection& TMsgServer::Open(QTcpSocket* socket, std::function<void(const QByteArray&)> output,
                                          const QString& peer, const QString& endpoint) {
  auto owned = std::make_unique<TConnection>();
  TConnection& c = *owned;
  c.Number = ++LastNumber_;
  c.Socket = socket;
  c.Output = std::move(output);
  c.Peer = peer;
  c.Endpoint = endpoint;
  c.Input = std::make_unique<TMsgStream>(Options_.Layout == TLayout::Fixed ? MsgFrame::TLayout::Fixed
                                                                           : MsgFrame::TLayout::Prefixed);
  c.Stall.setSingleShot(true);
  c.Resend.setSingleShot(true);
  connect(&c.Stall, &QTimer::timeout, this, [this, &c] { Pump(c, true); });
  connect(&c.Resend, &QTimer::timeout, this, [this, &c] { OnResendTimeout(c); });
  Connections_.emplace(c.Number, std::move(owned));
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
  return c;
}

int TMsgServer::OpenInProcess(const QString& peer, std::function<void(const QByteArray&)> output) {
  return Open(nullptr, std::move(output), peer, peer + QStringLiteral(" (in process)")).Number;
}

TMsgServer::TConnection* TMsgServer::InProcess(int number) const {
  const auto it = Connections_.find(number);
  return it == Connections_.end() || it->second->Socket || it->second->Closed ? nullptr : it->second.get();
}

void TMsgServer::ReceiveInProcess(int number, const QByteArray& bytes) {
  TConnection* c = InProcess(number);
  if (!c) return;
  c->Input->Append(bytes);
  // Called back from its own turn, the turn in progress cuts them.
  if (c->Processing) return;
  c->Processing = true;
  while (Turn(*c)) {
  }
  c->Processing = false;
}

void TMsgServer::CloseInProcess(int number) {
  if (TConnection* c = InProcess(number)) OnDisconnected(*c);
}

void TMsgServer::OnReadyRead(TConnection& c) {
  // A connection with a turn queued takes it when its time comes.
  if (!c.TurnQueued) Pump(c, false);
}

void TMsgServer::Pump(TConnection& c, bool stalled) {
  // Writing to a socket may report its loss at once, and so call back here;
  // the input of a connection is never processed twice over.
  if (c.Closed || c.Processing) return;
  c.Processing = true;
  // The incomplete frame is given up, unless the bytes that may complete it
  // are here but not yet read; cutting resumes at the next candidate.
  if (stalled && !(c.Socket && c.Socket->bytesAvailable() > 0)) c.Input->GiveUpIncomplete();
  const bool more = Turn(c);
  c.Processing = false;
  if (more && !c.Closed && !c.TurnQueued) {
    // The rest after the other connections have had their turn: a queued
    // call runs in the next pass of the event loop, which polls the sockets.
    c.TurnQueued = true;
    QMetaObject::invokeMethod(
        &c.Turns,
        [this, &c] {
          c.TurnQueued = false;
          Pump(c, false);
        },
        Qt::QueuedConnection);
  }
}

bool TMsgServer::Turn(TConnection& c) {
  const auto unread = [&c] { return c.Socket && c.Socket->bytesAvailable() > 0; };
  int budget = kTurnPieces;
  bool drained = Process(c, budget);
  if (drained && !c.Closed && unread()) {
    c.Input->Append(c.Socket->read(kReadChunk));
    drained = Process(c, budget);
  }
  if (c.Closed) return false;
  if (!drained || unread()) {
    // The rest is here already: nothing waits for the network.
    c.Stall.stop();
    return true;
  }
  const qsizetype pending = c.Input->Pending();
  if (pending > Options_.MaxBuffered) {
    Drop(c, QStringLiteral("more than %1 bytes without a complete frame").arg(Options_.MaxBuffered));
    return false;
  }
  if (pending == 0)
    c.Stall.stop();
  else
    c.Stall.start(Options_.StallTimeoutMs);
  return false;
}

void TMsgServer::OnDisconnected(TConnection& c) {
  if (c.Closed) return;
  // Bytes that came with the close are still handled, all of them now.
  if (!c.Processing) {
    c.Processing = true;
    while (Turn(c)) {
    }
    c.Processing = false;
  }
  if (c.Closed) return;
  const qsizetype pending = c.Input->Pending();
  Drop(c, pending == 0 ? QString() : QStringLiteral("%1 bytes of an incomplete frame discarded").arg(pending));
}

bool TMsgServer::Process(TConnection& c, int& budget) {
  while (!c.Closed) {
    if (budget <= 0) return false;
    const std::optional<TMsgStream::TPiece> piece = c.Input->Next();
    if (!piece) return true;
    --budget;
    if (!piece->IsFrame) {
      ++Stats_.BadFrames;
      if (Admit(c, EEvent::BadFrame, piece->Skipped))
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
  return true;
}

void TMsgServer::HandleFixed(TConnection& c, const QByteArray& raw) {
  const std::optional<MsgFrame::TFrame> f = MsgFrame::ParseFixed(raw);
  if (!f || f->Raw.size() != raw.size()) {
    ++Stats_.BadFrames;
    if (Admit(c, EEvent::BadFrame, raw.size()))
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
  } else if (Admit(c, EEvent::Ignore)) {
    Log(QStringLiteral("ignore #%1: command \"%2\"").arg(c.Number).arg(f->Command));
  }
}

void TMsgServer::HandlePrefixed(TConnection& c, const QByteArray& raw, int typeWidth) {
  const std::optional<MsgFrame::TFrame> f = MsgFrame::ParsePrefixed(raw, typeWidth);
  if (!f) {
    ++Stats_.BadFrames;
    if (Admit(c, EEvent::BadFrame, raw.size()))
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
    } else if (raw != c.LastAcked && Admit(c, EEvent::Ignore)) {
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
  // The type word goes on as its bytes: re-encoding bytes that are no valid
  // text would change its width and leave the receiver a frame it cannot cut.
  const QByteArray type = raw.mid(8, typeWidth);
  Route(c, f->Type, f->Target,
        MsgFrame::BuildPrefixedWithTypeBytes(MsgFrame::RandomMark(), "SEND", type, f->Target, f->Data));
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
  // In order of their numbers, as the map holds them.
  for (const auto& [number, c] : Connections_) {
    if (!c->Closed && (c->Peer == target || c->Names.contains(target))) result.push_back(c.get());
  }
  return result;
}

void TMsgServer::Route(TConnection& from, const QString& type, const QString& target, const QByteArray& delivery) {
  const QString to = target.trimmed();
  if (to.isEmpty()) {
    ++Stats_.Dropped;
    if (Admit(from, EEvent::Drop)) Log(QStringLiteral("drop #%1 %2: no target").arg(from.Number).arg(type));
    return;
  }
  const std::vector<TConnection*> receivers = Receivers(to);
  if (receivers.empty()) {
    ++Stats_.Dropped;
    if (Admit(from, EEvent::Drop))
      Log(QStringLiteral("drop #%1 %2 to %3: no connection registered under it").arg(from.Number).arg(type, to));
    return;
  }
  ++Stats_.Routed;
  if (Admit(from, EEvent::Route)) {
    QStringList numbers;
    for (const TConnection* r : receivers) numbers << QStringLiteral("#%1").arg(r->Number);
    Log(QStringLiteral("route #%1 %2 to %3: %4").arg(from.Number).arg(type, to, numbers.join(QLatin1Char(' '))));
  }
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
  if (!c.Socket) {
    c.Output(bytes);
    return;
  }
  // What came with the close is still handled; the answers have no one to go to.
  if (c.Socket->state() != QAbstractSocket::ConnectedState) return;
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
    if (Admit(c, EEvent::GiveUp))
      Log(QStringLiteral("give up #%1 %2: no echo after %3 sends").arg(c.Number).arg(type).arg(c.HeadSends));
    c.OutboxBytes -= head.size();
    c.Outbox.pop_front();
    SendHead(c);
    return;
  }
  ++c.HeadSends;
  ++Stats_.Resends;
  if (Admit(c, EEvent::Resend))
    Log(QStringLiteral("resend #%1 %2: send %3").arg(c.Number).arg(type).arg(c.HeadSends));
  Write(c, head);
  if (!c.Closed) c.Resend.start(Options_.ResendIntervalMs);
}

void TMsgServer::Drop(TConnection& c, const QString& reason) {
  if (c.Closed) return;
  c.Closed = true;
  c.Stall.stop();
  c.Resend.stop();
  Summarize(c, true);
  Log(QStringLiteral("disconnect #%1 %2%3")
          .arg(c.Number)
          .arg(c.Endpoint, reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
  if (QTcpSocket* socket = c.Socket) {
    socket->disconnect(this);
    socket->abort();
  }
  // Forgotten later: the caller may still be working on this connection.
  QTimer::singleShot(0, this, [this, number = c.Number] {
    const auto it = Connections_.find(number);
    if (it == Connections_.end()) return;
    QTcpSocket* socket = it->second->Socket;
    Connections_.erase(it);
    if (socket) socket->deleteLater();
  });
}

bool TMsgServer::Admit(TConnection& c, EEvent event, qint64 bytes) {
  TConnection::TLogInterval& interval = c.LogIntervals[static_cast<size_t>(event)];
  if (interval.Start.isValid() && interval.Start.hasExpired(Options_.LogIntervalMs)) {
    Summarize(c, false);
    interval = {};
  }
  if (!interval.Start.isValid()) interval.Start.start();
  if (interval.Logged < Options_.LogBurst) {
    ++interval.Logged;
    return true;
  }
  ++interval.Suppressed;
  interval.Bytes += bytes;
  if (!Summary_.isActive()) Summary_.start();
  return false;
}

void TMsgServer::Summarize(TConnection& c, bool all) {
  static const char* const kNames[] = {"route", "drop", "bad frame", "ignore", "resend", "give up"};
  static_assert(std::size(kNames) == static_cast<size_t>(EEvent::Count));
  for (size_t kind = 0; kind < c.LogIntervals.size(); ++kind) {
    TConnection::TLogInterval& interval = c.LogIntervals[kind];
    if (!interval.Start.isValid() || !(all || interval.Start.hasExpired(Options_.LogIntervalMs))) continue;
    if (interval.Suppressed > 0) {
      const qint64 seconds = std::max<qint64>(1, (interval.Start.elapsed() + 999) / 1000);
      QString line = QStringLiteral("%1 #%2: %3 more in the last %4 s")
                         .arg(QLatin1String(kNames[kind]))
                         .arg(c.Number)
                         .arg(interval.Suppressed)
                         .arg(seconds);
      if (static_cast<EEvent>(kind) == EEvent::BadFrame)
        line += QStringLiteral(" (%1 bytes skipped)").arg(interval.Bytes);
      Log(line);
    }
    interval = {};
  }
}

void TMsgServer::OnSummaryTimeout() {
  bool counting = false;
  for (auto& [number, c] : Connections_) {
    if (c->Closed) continue;
    Summarize(*c, false);
    for (const TConnection::TLogInterval& interval : c->LogIntervals) counting = counting || interval.Suppressed > 0;
  }
  if (!counting) Summary_.stop();
}

void TMsgServer::FlushLog() {
  for (auto& [number, c] : Connections_)
    if (!c->Closed) Summarize(*c, true);
  Summary_.stop();
}
