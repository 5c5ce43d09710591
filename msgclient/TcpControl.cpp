/*
 * Presents a QTcpSocket through callbacks, a numeric State and Winsock-style status codes, with
 * every callback raised later from the event loop instead of inside the socket's signal. Each
 * signal handler first updates failed_ or peerClosed_, so State is right at once, then hands the
 * callback to Post, which tags it with the current generation_. Connect, Close and the destructor
 * raise generation_, so an event queued for an earlier connection is dropped when its turn comes.
 * Connect is refused unless State is closed or error, so after the peer closes, Close must run
 * before the next Connect.
 */
#include "msgclient/TcpControl.h"

#include <QHostAddress>
#include <QMetaObject>
#include <QTcpSocket>
#include <QtGlobal>
#include <climits>
#include <exception>
#include <stdexcept>

#include "platform/HostInfo.h"

TTcpControl::TTcpControl(QObject* parent) : QObject(parent), socket_(new QTcpSocket(this)) {
  connect(socket_, &QTcpSocket::connected, this, [this] {
    failed_ = false;
    Post([this] {
      if (OnConnect) OnConnect();
    });
  });
  connect(socket_, &QTcpSocket::readyRead, this, [this] {
    Post([this] {
      // Counted when the queued event runs: if a handler already drained the socket with GetData,
      // a later queued readyRead finds 0 and raises nothing.
      const qint64 waiting = socket_->bytesAvailable();
      // Clamped because the callback takes an int.
      if (waiting > 0 && OnDataArrival) OnDataArrival(static_cast<int>(qMin<qint64>(waiting, INT_MAX)));
    });
  });
  connect(socket_, &QTcpSocket::disconnected, this, [this] {
    // Close's own abort emits this signal while closing_ is set; that disconnect is not reported.
    if (closing_) return;
    // Set now so State reports closing even before OnClose runs; only Close clears it.
    peerClosed_ = true;
    Post([this] {
      if (OnClose) OnClose();
    });
  });
  connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
    // A closing peer is reported by OnClose, as the Windows control did.
    if (closing_ || error == QAbstractSocket::RemoteHostClosedError) return;
    failed_ = true;
    const int code = StatusCode(error);
    // The text is taken now, while it still describes this error, not when the queued handler
    // runs.
    const QString text = socket_->errorString();
    Post([this, code, text] {
      if (OnError) OnError(code, text);
    });
  });
}

TTcpControl::~TTcpControl() {
  ++generation_;
  socket_->disconnect(this);
  socket_->abort();
}

QString TTcpControl::LocalIP() const {
  if (socket_->state() == QAbstractSocket::ConnectedState) {
    QHostAddress address = socket_->localAddress();
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4) address = QHostAddress(v4);  // "::ffff:a.b.c.d" as "a.b.c.d"
    return address.toString();
  }
  const QStringList own = HostInfo::IPv4Addresses();
  return own.isEmpty() ? QStringLiteral("127.0.0.1") : own.first();
}

int TTcpControl::State() const {
  switch (socket_->state()) {
    case QAbstractSocket::HostLookupState:
    case QAbstractSocket::ConnectingState: return StateConnecting;
    case QAbstractSocket::ConnectedState: return StateConnected;
    case QAbstractSocket::ClosingState: return StateClosing;
    default: break;
  }
  // The socket is unconnected but the peer closed: State stays at closing until Close resets the
  // flag.
  if (peerClosed_) return StateClosing;
  return failed_ ? StateError : StateClosed;
}

void TTcpControl::Connect(const QString& host, int port) {
  if (host.trimmed().isEmpty()) throw std::runtime_error("TCP control: no remote host");
  if (port < 1 || port > 65535) throw std::runtime_error("TCP control: invalid remote port");
  // After an error State is 9 and a new Connect is allowed; after the peer closed it is 8 and
  // Connect throws until Close is called.
  const int state = State();
  if (state != StateClosed && state != StateError)
    throw std::runtime_error("TCP control: wrong protocol or connection state for the requested transaction");
  ++generation_;
  failed_ = false;
  peerClosed_ = false;
  RemoteHost = host;
  RemotePort = port;
  // RemoteHost keeps the text as given; only the trimmed host is looked up.
  socket_->connectToHost(host.trimmed(), static_cast<quint16>(port));
}

void TTcpControl::SendData(const QByteArray& bytes) {
  if (socket_->state() != QAbstractSocket::ConnectedState) return;
  socket_->write(bytes);
  // flush hands the buffered bytes to the system now instead of when control returns to the event
  // loop.
  socket_->flush();
}

QByteArray TTcpControl::GetData() { return socket_->readAll(); }

void TTcpControl::Close() {
  // The order matters: generation_ goes up first so events already queued are dropped, closing_
  // covers the signals abort emits, and the flags are cleared afterwards so State reads closed.
  ++generation_;
  closing_ = true;
  socket_->abort();
  closing_ = false;
  failed_ = false;
  peerClosed_ = false;
}

int TTcpControl::StatusCode(int socketError) {
  switch (static_cast<QAbstractSocket::SocketError>(socketError)) {
    case QAbstractSocket::ConnectionRefusedError: return ConnectionRefused;            // WSAECONNREFUSED
    case QAbstractSocket::HostNotFoundError: return HostNotFound;                      // WSATRY_AGAIN
    case QAbstractSocket::SocketTimeoutError: return 10060;                            // WSAETIMEDOUT
    case QAbstractSocket::NetworkError: return 10065;                                  // WSAEHOSTUNREACH
    case QAbstractSocket::SocketAccessError: return 10013;                             // WSAEACCES
    case QAbstractSocket::SocketResourceError: return 10055;                           // WSAENOBUFS
    case QAbstractSocket::AddressInUseError: return 10048;                             // WSAEADDRINUSE
    case QAbstractSocket::SocketAddressNotAvailableError: return 10049;                // WSAEADDRNOTAVAIL
    case QAbstractSocket::UnsupportedSocketOperationError: return 10045;               // WSAEOPNOTSUPP
    case QAbstractSocket::RemoteHostClosedError: return 10054;                         // WSAECONNRESET
    default: return 10053;                                                             // WSAECONNABORTED
  }
}

void TTcpControl::Post(std::function<void()> raise) {
  const unsigned generation = generation_;
  QMetaObject::invokeMethod(
      this,
      [this, generation, raise = std::move(raise)] {
        // A Connect, Close or destructor since posting changed generation_, so the event belonged
        // to an old connection and is dropped.
        if (generation != generation_) return;
        // An exception leaving a handler stops here, like the application's
        // handler of a window message, and the program goes on.
        try {
          raise();
        } catch (const std::exception& e) {
          qWarning("TCP control: exception in an event handler: %s", e.what());
        }
      },
      Qt::QueuedConnection);
}
