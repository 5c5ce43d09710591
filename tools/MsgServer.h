#pragma once
// The clinic's message server: the programs of the clinic's PCs connect to
// it, register under their PC's address, and address messages to a PC; the
// server delivers each message to every connection registered under the
// target address, and drops (and logs) a message whose target is empty or
// unknown. One server speaks one of the two frame layouts of MsgFrame.
//
// Registration: every connection is registered under its peer address; an
// "INF" message ("address$$title") adds the address it names and, in the
// fixed layout, its sender field (a later INF replaces the earlier names).
// Fixed layout: "SND" frames are delivered unchanged; nothing is
// acknowledged. Length-prefixed layout: a client first gets an "ID**" SEND
// frame with its number; each of its messages is echoed back unchanged as the
// acknowledgement and delivered as a SEND frame; a client's repeat of its last
// message is echoed again but not delivered again. SEND frames go to a client
// one at a time: the next leaves when the client has echoed the previous one;
// one not echoed is sent again every ResendIntervalMs, at most MaxResends
// times, then given up.
//
// Input is a byte stream: each connection keeps a buffer and cuts complete
// frames from it. Bytes that cannot start a frame (a mark that is not four
// digits, a non-blank reserved field, a length that is not a number, closing
// and opening marks that differ) are skipped up to the next digit that could
// start a frame, and cutting resumes there, so a bad frame costs only itself
// and one log line. A frame that stays incomplete for StallTimeoutMs is
// skipped the same way, so a truncated frame cannot hold back the frames
// behind it. A connection is dropped when its unprocessed input or its
// untaken output exceeds the limits.
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;

class TMsgServer : public QObject {
  Q_OBJECT

 public:
  enum class TLayout { Fixed, Prefixed };

  struct TOptions {
    TLayout Layout = TLayout::Fixed;
    // Length-prefixed layout: a SEND frame not echoed within this time is
    // sent again, at most MaxResends times; then it is given up.
    int ResendIntervalMs = 1000;
    int MaxResends = 5;
    // How long an incomplete frame may wait for the rest of its bytes.
    int StallTimeoutMs = 2000;
    // A connection is dropped when this many bytes of its input are not yet
    // cut into frames, or when this many bytes of output wait for it.
    qsizetype MaxBuffered = 1 << 20;
    qsizetype MaxPending = 1 << 20;
  };

  // Counters since the start, for tests and diagnostics.
  struct TStats {
    qint64 Connections = 0;    // connections accepted
    qint64 Registrations = 0;  // INF messages handled
    qint64 Routed = 0;         // messages delivered to at least one connection
    qint64 Deliveries = 0;     // frames delivered, one per receiving connection
    qint64 Dropped = 0;        // messages with an empty or unknown target
    qint64 BadFrames = 0;      // malformed stretches skipped
    qint64 Repeats = 0;        // length-prefixed: a client's repeat of its last message
    qint64 Acknowledged = 0;   // length-prefixed: SEND frames echoed by their receiver
    qint64 Resends = 0;        // length-prefixed: SEND frames sent again
    qint64 GivenUp = 0;        // length-prefixed: SEND frames never echoed
  };

  explicit TMsgServer(const TOptions& options, QObject* parent = nullptr);
  ~TMsgServer() override;

  // Starts listening; port 0 picks a free port (see Port()).
  bool Listen(const QHostAddress& address, quint16 port);
  quint16 Port() const;
  QString ErrorString() const;
  TLayout Layout() const { return Options_.Layout; }
  int ConnectionCount() const;
  const TStats& Stats() const { return Stats_; }

  static QString LayoutName(TLayout layout);
  // "fixed" or "prefixed"; nothing for another word.
  static bool ParseLayout(const QString& text, TLayout& layout);

 signals:
  // One line per event: connect, register, route, drop, bad frame, resend,
  // give up, disconnect.
  void Logged(const QString& line);

 private:
  struct TConnection;

  void OnNewConnection();
  void OnReadyRead(TConnection& c);
  void OnDisconnected(TConnection& c);
  void OnResendTimeout(TConnection& c);

  // Reads what has arrived and processes it; stalled: gives up the
  // incomplete frame at the start of the buffer first.
  void Pump(TConnection& c, bool stalled);
  // Cuts and handles the complete frames at the start of c's buffer.
  void Process(TConnection& c);
  void HandleFixed(TConnection& c, const QByteArray& raw);
  void HandlePrefixed(TConnection& c, const QByteArray& raw, int typeWidth);
  // Delivers a message to the target's connections: the bytes as they are
  // (fixed layout) or as a SEND frame awaiting its echo (length-prefixed).
  void Route(TConnection& from, const QString& type, const QString& target, const QByteArray& delivery);
  void Register(TConnection& c, const QStringList& names, const QString& title);
  // Connections registered under the address, each once.
  std::vector<TConnection*> Receivers(const QString& target) const;
  void Write(TConnection& c, const QByteArray& bytes);
  void Enqueue(TConnection& c, const QByteArray& frame);
  void SendHead(TConnection& c);
  // Closes the connection; it is forgotten once the event loop runs again, so
  // callers working on it may finish.
  void Drop(TConnection& c, const QString& reason);
  void Log(const QString& line);
  int NextId();

  TOptions Options_;
  TStats Stats_;
  QTcpServer* Listener_ = nullptr;
  std::map<QTcpSocket*, std::unique_ptr<TConnection>> Connections_;
  int LastNumber_ = 0;
  int LastId_ = 0;
};
