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
//
// Under load: connections take turns. A turn handles at most a bounded
// number of frames and reads at most a bounded chunk; a connection with more
// to do continues after the event loop has served the others, so a client
// flooding the server cannot delay the rest. When accepting fails (out of
// file descriptors) the listener pauses and tries again after a growing pause
// of at most a second; the failure is logged once. Events that repeat per
// message (route, drop, bad frame, ignore, resend, give up) are logged the
// first LogBurst times per connection and kind in a LogIntervalMs interval;
// the rest are counted and summed up in one line when the interval ends or
// the connection closes. Connect, register and disconnect are always logged.
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QSocketNotifier;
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
    // Repeated events of one kind from one connection: this many lines per
    // interval, then one summary line at its end.
    int LogBurst = 5;
    int LogIntervalMs = 10000;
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
    qint64 AcceptErrors = 0;   // failed attempts to accept a connection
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

  // A connection without a socket, handled like any other (tests, fuzzing):
  // registered under peer; what the server writes to it goes to output, one
  // call per write. Returns its number.
  int OpenInProcess(const QString& peer, std::function<void(const QByteArray&)> output);
  // Handles bytes as if they had arrived on that connection, to the end.
  void ReceiveInProcess(int number, const QByteArray& bytes);
  // The peer closes the connection.
  void CloseInProcess(int number);

  // Writes the summaries of the repeated events counted so far.
  void FlushLog();

 signals:
  // One line per event: connect, register, route, drop, bad frame, resend,
  // give up, disconnect; repeated events summed up (see above).
  void Logged(const QString& line);

 private:
  struct TConnection;
  // The events logged at a limited rate.
  enum class EEvent { Route, Drop, BadFrame, Ignore, Resend, GiveUp, Count };

  // Accepts what the listening socket has queued, a bounded batch per pass.
  void OnAcceptReady();
  void OnAcceptError(int error);
  void OnAcceptSettled();
  void OnReadyRead(TConnection& c);
  void OnDisconnected(TConnection& c);
  void OnResendTimeout(TConnection& c);

  // A new connection: a socket, or none and output for a connection in process.
  TConnection& Open(QTcpSocket* socket, std::function<void(const QByteArray&)> output, const QString& peer,
                    const QString& endpoint);
  // One turn of the connection; stalled: gives up the incomplete frame at the
  // start of its buffer first. Work left over continues in a later turn.
  void Pump(TConnection& c, bool stalled);
  // Handles at most kTurnPieces pieces and reads at most kReadChunk bytes;
  // whether work is left (pieces not yet handled, bytes not yet read).
  bool Turn(TConnection& c);
  // Cuts and handles the pieces at the start of c's buffer while budget
  // lasts; whether the buffer holds nothing more to cut.
  bool Process(TConnection& c, int& budget);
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
  // Whether an event of this kind from c is logged now; otherwise it is
  // counted (with bytes, for the summary) and the summary timer runs.
  bool Admit(TConnection& c, EEvent event, qint64 bytes = 0);
  // Summary lines of c's intervals that have ended (all: every interval).
  void Summarize(TConnection& c, bool all);
  void OnSummaryTimeout();
  TConnection* InProcess(int number) const;
  int NextId();

  TOptions Options_;
  TStats Stats_;
  // Binds and listens; the connections are accepted here (OnAcceptReady).
  QTcpServer* Listener_ = nullptr;
  std::unique_ptr<QSocketNotifier> AcceptNotifier_;
  // By number, that is in order of acceptance.
  std::map<int, std::unique_ptr<TConnection>> Connections_;
  int LastNumber_ = 0;
  int LastId_ = 0;
  // Accepting after a failure: the pause before the next attempt, and the
  // time without failure after which accepting counts as recovered.
  QTimer AcceptRetry_;
  QTimer AcceptSettled_;
  int AcceptPauseMs_ = 0;
  qint64 AcceptFailures_ = 0;  // since accepting last worked for a while
  QTimer Summary_;             // runs while repeated events are being counted
};
