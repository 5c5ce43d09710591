#pragma once
// TNewMsgClient: the client of the clinic's message server. It keeps one TCP
// connection, parses the frames that arrive (fixed-width layout when the
// clinic option "ZN-ZOZ USE" is on or missing, length-prefixed otherwise),
// answers or acknowledges them and raises one event per kind of message. It
// also sends short texts to another PC through the server, from a send queue.
#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <functional>

#include "msgclient/MsgStream.h"
#include "msgclient/TcpControl.h"

// Kind of the messages the client sends.
enum TMymsgType : int { mDBMsg, mMsgMsg, mConMsg, mInfMsg, mToolMsg, mZns, mChgEnv, mShwDis };
enum TErrMsgType : int { etGeneral, etSend, etReceive, etConnect, etDisconnect, etAccept, etDB, etMsg };

class TNewMsgClient : public QObject {
  Q_OBJECT

 public:
  // Sender is the TCP control that received the message.
  using TChangeDBEvent = std::function<void(QObject* sender, const QString& dbName)>;
  using TChangeMsgEVent = std::function<void(QObject* sender, const QString& msg)>;
  using TErrorMsgEvent =
      std::function<void(QObject* sender, TErrMsgType errorEvent, int& errorCode, const QString& err)>;
  using TConnectMsgEVent = std::function<void(QObject* sender, const QString& msg)>;
  using TChangeUpdateEvent = std::function<void(QObject* sender)>;
  using TConnectionLostEvent = std::function<void(TNewMsgClient* client)>;

  static constexpr int MaxBufferSize = 100;
  static constexpr int CreationInterval = 10;  // TimeInterval at creation; the timers keep it
  // RemoteHost and RemotePort of the TCP control before the first ConnectToServer.
  static const QString DefaultRemoteHost;
  static constexpr int DefaultRemotePort = 100;

  explicit TNewMsgClient(QObject* owner = nullptr);
  ~TNewMsgClient() override;

  // The TCP control's State (7 connected).
  int State() const;

  TMymsgType MsgType() const { return msgType_; }
  void SetMsgType(TMymsgType value) { msgType_ = value; }
  // This PC's address for the server: the sender field of fixed-layout
  // frames and the registration. Empty: the connection's local address.
  const QString& LocalIP() const { return localIP_; }
  void SetLocalIP(const QString& value) { localIP_ = value; }
  int Retry() const { return retry_; }  // stored only
  void SetRetry(int value) { retry_ = value; }
  // Capacity of the send queue, 1 to 100; it holds at most BufferSize - 1 frames.
  int BufferSize() const { return bufferSize_; }
  void SetBufferSize(int value);
  // Stored only (1 to 5000): the timers keep the interval of creation.
  int TimeInterval() const { return timeInterval_; }
  void SetTimeInterval(int value);

  TChangeDBEvent OnChangeDB;          // "DB**"
  TChangeMsgEVent OnChangeMsg;        // "MSG*"
  TErrorMsgEvent OnErrorMsg;          // "ERD*", "ERR*", "ERM*", refused or unknown server
  TConnectMsgEVent OnConnectMsg;      // "CON*"
  TChangeMsgEVent OnZnsMsg;           // "ZNS*"
  TChangeMsgEVent OnChangeEnv;        // "CHG*"
  TChangeMsgEVent OnShowDis;          // "SHO*"
  TChangeUpdateEvent OnChangeUpdate;  // "LUPDSTAT"
  // The connection closed or could not be made (raised once per attempt),
  // after the client's own handling; the host may reconnect from it.
  TConnectionLostEvent OnConnectionLost;

  // Starts connecting on a fresh TCP control with an empty queue; false when
  // the connection cannot even be started, or when the layout options could
  // not be read (the database is away): try again later. The layout options
  // are read once, by the first connect that can read them; later connects
  // (after a lost connection) reuse them. It completes later.
  bool ConnectToServer(const QString& address, int port);
  // Queues a message of kind MsgType for target; false for an empty text, no
  // connection, or a full queue.
  bool SendText(const QString& text, const QString& target);

  const QString& ServerAddress() const { return serverAddress_; }
  int ServerPort() const { return serverPort_; }
  bool FixedLayout() const { return fixedLayout_; }
  const QString& LiveServiceIP() const { return liveServiceIP_; }
  int LiveServicePort() const { return liveServicePort_; }
  int FileServerPort() const { return fileServerPort_; }
  const QString& ClientId() const { return clientId_; }
  int QueueCount() const;
  // A handler of this client is running (it may be inside a nested event
  // loop, e.g. a modal box); what arrives meanwhile waits its turn.
  bool Busy() const { return busy_; }
  // Bytes received and not yet handled (an incomplete frame, or frames that
  // arrived while a handler ran).
  qsizetype PendingBytes() const { return stream_.Pending(); }
  // Limits of an incomplete frame: dropped when it waits longer than
  // StallTimeoutMs or the unhandled bytes exceed MaxPendingBytes.
  static constexpr int StallTimeoutMs = 5000;
  static constexpr qsizetype MaxPendingBytes = 1 << 20;
  void SetStallTimeoutMs(int ms);
  TTcpControl* TcpControl() const { return tcp_; }
  const QTimer& SendTimer() const { return *sendTimer_; }
  const QTimer& ConnectTimer() const { return *connectTimer_; }

  // The type word of a message kind; empty outside the enumeration.
  static QString TypeWord(TMymsgType type);

 private:
  void CreateControl();
  void DropControl();
  // False when the layout could not be read.
  bool ReadOptions();
  QString SenderAddress() const;
  // Handles the complete frames received, in arrival order.
  void HandleArrivals();
  void HandleFrame(const QByteArray& raw, int typeWidth);
  int Advance(int index) const;
  bool Enqueue(const QByteArray& frame);
  bool Dequeue(QByteArray* frame = nullptr);
  const QByteArray* Oldest() const;
  void Dispatch(const QString& type, const QString& data);
  void RaiseError(TErrMsgType kind, int code, const QString& text);
  void ConnectionLost();
  void StartUpdater();
  void StartPopup(const QString& data);

  void oTCPConnect();
  void oTCPDataArrival(int bytesWaiting);
  void oTCPClose();
  void oTCPError(int statusCode, const QString& description);
  void oTimerEvent();
  void oRTimerEvent();

  TTcpControl* tcp_ = nullptr;
  QTimer* sendTimer_;
  QTimer* connectTimer_;
  QTimer* stallTimer_;
  TMymsgType msgType_ = mDBMsg;
  QString localIP_;
  int retry_ = 0;
  int bufferSize_ = MaxBufferSize;
  int timeInterval_ = CreationInterval;

  QString serverAddress_;
  int serverPort_ = 0;
  bool fixedLayout_ = false;
  bool optionsKnown_ = false;
  TMsgStream stream_{MsgFrame::TLayout::Prefixed};
  QString liveServiceIP_;
  int liveServicePort_ = 0;
  int fileServerPort_ = 0;
  QString clientId_ = QStringLiteral("0");

  // Ring of slots 1..MaxBufferSize (slot 0 unused); BufferSize slots in use.
  std::array<QByteArray, MaxBufferSize + 1> queue_;
  int writeIndex_ = 1;
  int readIndex_ = 1;
  bool busy_ = false;
  bool lostReported_ = false;  // OnConnectionLost raised for the current attempt
};
