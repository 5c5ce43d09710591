#pragma once
// TTcpControl: the TCP client control of the message client, a QTcpSocket
// seen the way the Windows control showed it: State codes (0 closed,
// 6 connecting, 7 connected, 8 closing, 9 error), Winsock error numbers, and
// events that arrive later from the event loop, like window messages, so that
// a handler may close, reconnect or drop the control safely.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

class QTcpSocket;

class TTcpControl : public QObject {
  Q_OBJECT

 public:
  enum : int {
    StateClosed = 0,
    StateConnecting = 6,
    StateConnected = 7,
    StateClosing = 8,  // the other side has closed; Close() has not been called yet
    StateError = 9,
  };
  // Winsock status codes of the errors the message client reacts to.
  static constexpr int ConnectionRefused = 10061;
  static constexpr int HostNotFound = 11002;

  explicit TTcpControl(QObject* parent = nullptr);
  ~TTcpControl() override;

  QString RemoteHost;
  int RemotePort = 0;

  // This PC's address on the connection (IPv4 text); without a connection the
  // PC's first address (loopback when it has none).
  QString LocalIP() const;
  int State() const;

  // Starts connecting to host:port (they become RemoteHost and RemotePort) and
  // returns at once; OnConnect or OnError follows. Throws std::runtime_error
  // when it cannot start: empty host, port outside 1 to 65535, or the control
  // is neither closed nor failed.
  void Connect(const QString& host, int port);
  // Hands the bytes to the system now; ignored without a connection.
  void SendData(const QByteArray& bytes);
  // Everything received and not read yet.
  QByteArray GetData();
  // Closes at once; no event of the closed connection is raised afterwards.
  void Close();

  std::function<void()> OnConnect;
  std::function<void(int bytesWaiting)> OnDataArrival;
  // The other side closed the connection, or it broke.
  std::function<void()> OnClose;
  std::function<void(int statusCode, const QString& description)> OnError;

  // The Winsock status code standing for a QAbstractSocket::SocketError.
  static int StatusCode(int socketError);

 private:
  // Raises an event later from the event loop, unless the connection it
  // belongs to has been closed or replaced by then.
  void Post(std::function<void()> raise);

  QTcpSocket* socket_;
  unsigned generation_ = 0;  // counts Connect and Close calls
  bool closing_ = false;     // inside Close(): the socket's own signals are ours
  bool failed_ = false;      // the last attempt or connection ended with an error
  bool peerClosed_ = false;  // the other side closed; reported as State 8
};
