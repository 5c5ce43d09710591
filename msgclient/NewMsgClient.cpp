#include "msgclient/NewMsgClient.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <exception>

#include "clinicdb/TextHelpers.h"
#include "clinicdb/TsQuery.h"
#include "msgclient/MsgFrame.h"
#include "platform/Cp949.h"
#include "platform/ErrorBoundary.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Processes.h"
#include "platform/Registry.h"

const QString TNewMsgClient::DefaultRemoteHost = QStringLiteral("127.0.0.1");

namespace {

const int kErrorMessageCode = 10001;
// Longest data of a length-prefixed frame that is sent unchanged, and the cut.
const int kPrefixedDataLimit = 211;
const int kPrefixedDataCut = 210;
const QString kEnvironKey = QStringLiteral("SOFTWARE\\Norvel\\ZOZ\\Environ");

enum class TOptionRead { Found, NoRow, Failed };

// One clinic option through its own statement; the value trimmed.
TOptionRead ReadOption(const QString& key, QString& value) {
  try {
    TtsQuery query;
    query.SQL = {QStringLiteral("SELECT SETUPVALUE FROM FOPTION"), QStringLiteral("WHERE SETUPSECT = ") + QuotedStr(key)};
    query.OpenQuery();
    if (query.Eof()) return TOptionRead::NoRow;
    value = query.Fields(0).AsString().trimmed();
    return TOptionRead::Found;
  } catch (const std::exception&) {
    return TOptionRead::Failed;
  }
}

int ReadIntOption(const QString& key, int fallback) {
  QString value;
  if (ReadOption(key, value) != TOptionRead::Found) return fallback;
  bool ok = false;
  const int number = value.toInt(&ok);
  return ok ? number : fallback;
}

// The folder of the outside programs: registry value "Path" (written empty
// when missing), spaces removed, with a trailing backslash (Windows form).
QString ProgramFolder() {
  bool exists = false;
  const QString path = Registry::ReadString(kEnvironKey, QStringLiteral("Path"), &exists);
  if (!exists) Registry::WriteString(kEnvironKey, QStringLiteral("Path"), QString());
  return WithTrailingBackslash(path, true);
}

// The program in folder, its name matched case-insensitively, with or
// without ".exe"; empty when there is none.
QString FindProgram(const QString& folder, const QString& name) {
  if (folder.isEmpty()) return QString();
  const QString native = Paths::FromWindows(folder);
  for (const QString& candidate : {native + name, native + name + QStringLiteral(".exe")}) {
    const QString resolved = Paths::Resolve(candidate);
    if (QFileInfo(resolved).isFile()) return resolved;
  }
  return QString();
}

}  // namespace

TNewMsgClient::TNewMsgClient(QObject* owner)
    : QObject(owner), sendTimer_(new QTimer(this)), connectTimer_(new QTimer(this)), stallTimer_(new QTimer(this)) {
  CreateControl();
  sendTimer_->setInterval(CreationInterval);
  connectTimer_->setInterval(CreationInterval);
  stallTimer_->setSingleShot(true);
  stallTimer_->setInterval(StallTimeoutMs);
  connect(sendTimer_, &QTimer::timeout, this, [this] { oTimerEvent(); });
  connect(connectTimer_, &QTimer::timeout, this, [this] { oRTimerEvent(); });
  connect(stallTimer_, &QTimer::timeout, this, [this] {
    // The rest of a frame never came: it is given up, what follows is cut.
    stream_.GiveUpIncomplete();
    HandleArrivals();
  });
}

TNewMsgClient::~TNewMsgClient() {
  sendTimer_->stop();
  connectTimer_->stop();
  if (tcp_) {
    tcp_->OnConnect = nullptr;
    tcp_->OnDataArrival = nullptr;
    tcp_->OnClose = nullptr;
    tcp_->OnError = nullptr;
    tcp_->Close();
    delete tcp_;
    tcp_ = nullptr;
  }
}

void TNewMsgClient::CreateControl() {
  tcp_ = new TTcpControl(this);
  tcp_->RemoteHost = DefaultRemoteHost;
  tcp_->RemotePort = DefaultRemotePort;
  tcp_->OnConnect = [this] { oTCPConnect(); };
  tcp_->OnDataArrival = [this](int bytesWaiting) { oTCPDataArrival(bytesWaiting); };
  tcp_->OnClose = [this] { oTCPClose(); };
  tcp_->OnError = [this](int statusCode, const QString& description) { oTCPError(statusCode, description); };
}

void TNewMsgClient::DropControl() {
  if (!tcp_) return;
  // Freed later: this may run inside one of the control's own events.
  tcp_->OnConnect = nullptr;
  tcp_->OnDataArrival = nullptr;
  tcp_->OnClose = nullptr;
  tcp_->OnError = nullptr;
  if (tcp_->State() != TTcpControl::StateClosing) tcp_->Close();
  tcp_->deleteLater();
  tcp_ = nullptr;
}

int TNewMsgClient::State() const { return tcp_ ? tcp_->State() : TTcpControl::StateClosed; }

void TNewMsgClient::SetBufferSize(int value) {
  if (value < 1 || value > MaxBufferSize) {
    ShowMessageBox(QStringLiteral("BufferSize must be >0 and <=100."), TMsgIcon::Information);
    return;
  }
  bufferSize_ = value;
}

void TNewMsgClient::SetTimeInterval(int value) {
  if (value < 1 || value > 5000) {
    ShowMessageBox(QStringLiteral("TimeInterval must be >0 and <=5000."), TMsgIcon::Information);
    return;
  }
  timeInterval_ = value;
}

void TNewMsgClient::SetStallTimeoutMs(int ms) { stallTimer_->setInterval(ms); }

QString TNewMsgClient::TypeWord(TMymsgType type) {
  switch (type) {
    case mDBMsg: return QStringLiteral("DB**");
    case mMsgMsg: return QStringLiteral("MSG*");
    case mConMsg: return QStringLiteral("CON*");
    case mInfMsg: return QStringLiteral("INF");
    case mToolMsg: return QStringLiteral("TOOLCOML");
    case mZns: return QStringLiteral("ZNS*");
    case mChgEnv: return QStringLiteral("CHG*");
    case mShwDis: return QStringLiteral("SHO*");
  }
  return QString();
}

// --- send queue -------------------------------------------------------------

int TNewMsgClient::Advance(int index) const { return index + 1 > bufferSize_ ? 1 : index + 1; }

bool TNewMsgClient::Enqueue(const QByteArray& frame) {
  const int next = Advance(writeIndex_);
  if (next == readIndex_) return false;  // full
  queue_[writeIndex_] = frame;
  writeIndex_ = next;
  return true;
}

bool TNewMsgClient::Dequeue(QByteArray* frame) {
  if (readIndex_ == writeIndex_) return false;
  if (frame) *frame = queue_[readIndex_];
  queue_[readIndex_].clear();
  readIndex_ = Advance(readIndex_);
  return true;
}

const QByteArray* TNewMsgClient::Oldest() const {
  return readIndex_ == writeIndex_ ? nullptr : &queue_[readIndex_];
}

int TNewMsgClient::QueueCount() const {
  int count = 0;
  for (int i = readIndex_; i != writeIndex_ && count <= MaxBufferSize; i = Advance(i)) ++count;
  return count;
}

// --- operations ---------------------------------------------------------------

bool TNewMsgClient::ReadOptions() {
  QString value;
  const TOptionRead layout = ReadOption(QStringLiteral("ZN-ZOZ USE"), value);
  if (layout == TOptionRead::Failed) return false;
  fixedLayout_ = layout == TOptionRead::NoRow || value == QLatin1String("1");
  value.clear();
  liveServiceIP_ = ReadOption(QStringLiteral("Live Service IP"), value) == TOptionRead::Found ? value : QString();
  liveServicePort_ = ReadIntOption(QStringLiteral("Live Service Port"), 110);
  fileServerPort_ = ReadIntOption(QStringLiteral("File Server Port"), 2000);
  return true;
}

QString TNewMsgClient::SenderAddress() const {
  const QString own = localIP_.trimmed();
  return own.isEmpty() ? tcp_->LocalIP().trimmed() : own;
}

bool TNewMsgClient::ConnectToServer(const QString& address, int port) {
  connectTimer_->stop();
  DropControl();

  writeIndex_ = 1;
  readIndex_ = 1;
  busy_ = false;
  clientId_ = QStringLiteral("0");
  CreateControl();
  stallTimer_->stop();

  // The layout is decided once: a reconnection while the database is away
  // must not fall back to another layout than the server speaks.
  if (!optionsKnown_) {
    if (!ReadOptions()) return false;
    optionsKnown_ = true;
  }
  stream_ = TMsgStream(fixedLayout_ ? MsgFrame::TLayout::Fixed : MsgFrame::TLayout::Prefixed);
  serverAddress_ = address;
  serverPort_ = fixedLayout_ ? liveServicePort_ : port;

  tcp_->RemoteHost = serverAddress_;
  tcp_->RemotePort = serverPort_;
  lostReported_ = false;
  try {
    tcp_->Connect(serverAddress_, serverPort_);
  } catch (const std::exception&) {
    return false;
  }
  connectTimer_->start();
  return true;
}

bool TNewMsgClient::SendText(const QString& text, const QString& target) {
  const QString body = text.trimmed();
  if (body.isEmpty() || !tcp_) return false;
  // Nothing here runs the event loop, so no other handler of this client can
  // come in between; it never waits for one that is running.
  if (tcp_->State() != TTcpControl::StateConnected) {
    // One reconnection; the connection completes (if at all) from the event
    // loop, so this attempt usually still finds the control connecting.
    tcp_->Close();
    lostReported_ = false;
    try {
      tcp_->Connect(tcp_->RemoteHost, tcp_->RemotePort);
    } catch (const std::exception&) {
      return false;
    }
    QThread::msleep(700);
  }
  if (tcp_->State() != TTcpControl::StateConnected) return false;

  const QString word = TypeWord(msgType_);
  if (word.isEmpty()) return false;

  QByteArray frame;
  if (fixedLayout_) {
    frame = MsgFrame::BuildFixed(MsgFrame::RandomMark(),
                                 msgType_ == mInfMsg ? QStringLiteral("INF") : QStringLiteral("SND"),
                                 SenderAddress(), target.trimmed(), word, body);
  } else {
    const QString data =
        Cp949::ByteLength(body) > kPrefixedDataLimit ? Cp949::TruncateBytes(body, kPrefixedDataCut) : body;
    frame = MsgFrame::BuildPrefixed(MsgFrame::RandomMark(), MsgFrame::FourDigits(clientId_.trimmed().toInt()), word,
                                    target.trimmed(), data);
  }

  const bool queued = Enqueue(frame);
  if (!sendTimer_->isActive()) sendTimer_->start();
  return queued;
}

// --- events of the TCP control and the timers -------------------------------

void TNewMsgClient::oTCPConnect() {
  if (!fixedLayout_) return;
  // Registers this program with the server.
  msgType_ = mInfMsg;
  SendText(SenderAddress() + QStringLiteral("$$") + QCoreApplication::applicationName(), QString());
}

void TNewMsgClient::oRTimerEvent() {
  if (State() == TTcpControl::StateConnected) connectTimer_->stop();
}

void TNewMsgClient::oTimerEvent() {
  sendTimer_->stop();
  if (busy_) {
    // A handler of this client is running (inside a nested event loop): send
    // on a later tick rather than wait here for it.
    sendTimer_->start();
    return;
  }

  bool keepRunning = false;
  if (State() == TTcpControl::StateConnected) {
    if (fixedLayout_) {
      QByteArray frame;
      if (Dequeue(&frame)) {
        tcp_->SendData(frame);
        keepRunning = true;
      }
    } else if (const QByteArray* frame = Oldest()) {
      // Sent again on every tick until the server's echo removes it.
      tcp_->SendData(*frame);
      keepRunning = true;
    }
  } else {
    Dequeue();
  }
  if (keepRunning) sendTimer_->start();
}

void TNewMsgClient::oTCPDataArrival(int /*bytesWaiting*/) {
  if (!tcp_) return;
  // The bytes are kept at once; a frame split over several arrivals is
  // completed by the later ones.
  stream_.Append(tcp_->GetData());
  HandleArrivals();
}

void TNewMsgClient::HandleArrivals() {
  // A handler that runs a nested event loop (a modal box) may let further
  // arrivals in: they only add their bytes, and the frames are handled here,
  // one after the other in arrival order, once that handler has returned.
  if (busy_) return;
  busy_ = true;
  sendTimer_->stop();
  // Whatever a handler does (or throws), the client ends free and sending.
  struct TArrivalEnd {
    TNewMsgClient* client;
    ~TArrivalEnd() {
      if (!client->sendTimer_->isActive()) client->sendTimer_->start();
      client->busy_ = false;
      const qsizetype pending = client->stream_.Pending();
      if (pending > MaxPendingBytes) {
        client->stream_.Clear();
        client->stallTimer_->stop();
      } else if (pending == 0) {
        client->stallTimer_->stop();
      } else if (!client->stallTimer_->isActive()) {
        client->stallTimer_->start();
      }
    }
  } end{this};

  while (const std::optional<TMsgStream::TPiece> piece = stream_.Next()) {
    // An error of one notice's handler must not hold back the notices behind
    // it: it goes where errors of event handlers go, and the next one is taken.
    if (piece->IsFrame) {
      try {
        HandleFrame(piece->Raw, piece->TypeWidth);
      } catch (const std::exception& e) {
        HandleApplicationException(e, QStringLiteral("message server notice"));
      }
    }
    // A handler may have dropped the connection (and with it this stream's
    // use): what is left belongs to no connection.
    if (!tcp_) {
      stream_.Clear();
      return;
    }
  }
}

void TNewMsgClient::HandleFrame(const QByteArray& raw, int typeWidth) {
  if (fixedLayout_) {
    const std::optional<MsgFrame::TFrame> frame = MsgFrame::ParseFixed(raw);
    if (frame && (frame->Command == QLatin1String("SND") || frame->Command == QLatin1String("DSND")))
      Dispatch(frame->Type, frame->Data);
    return;
  }
  const std::optional<MsgFrame::TFrame> frame = MsgFrame::ParsePrefixed(raw, typeWidth);
  if (!frame) return;
  if (frame->Command == QLatin1String("SEND")) {
    tcp_->SendData(frame->Raw);  // the acknowledgement the server expects
    Dispatch(frame->Type, frame->Data);
  } else if (const QByteArray* oldest = Oldest(); oldest && *oldest == frame->Raw) {
    Dequeue();  // the server's echo of the frame this client sent
  }
}

void TNewMsgClient::Dispatch(const QString& type, const QString& data) {
  QObject* const sender = tcp_;
  // Handlers are copied: one may replace itself while it runs.
  const auto notify = [sender, &data](const TChangeMsgEVent handler) {
    if (handler) handler(sender, data);
  };
  if (type == QLatin1String("ID**")) {
    clientId_ = data;
  } else if (type == QLatin1String("DB**")) {
    notify(OnChangeDB);
  } else if (type == QLatin1String("MSG*")) {
    notify(OnChangeMsg);
  } else if (type == QLatin1String("CON*")) {
    notify(OnConnectMsg);
  } else if (type == QLatin1String("ERD*")) {
    RaiseError(etDB, kErrorMessageCode, data);
  } else if (type == QLatin1String("ERR*")) {
    RaiseError(etGeneral, kErrorMessageCode, data);
  } else if (type == QLatin1String("ERM*")) {
    RaiseError(etMsg, kErrorMessageCode, data);
  } else if (type == QLatin1String("ZNS*")) {
    notify(OnZnsMsg);
  } else if (type == QLatin1String("CHG*")) {
    notify(OnChangeEnv);
  } else if (type == QLatin1String("SHO*")) {
    notify(OnShowDis);
  } else if (fixedLayout_ && type == QLatin1String("LUPDSTAT")) {
    if (const TChangeUpdateEvent handler = OnChangeUpdate) handler(sender);
    StartUpdater();
  } else if (fixedLayout_ && type == QLatin1String("POPUCOML")) {
    StartPopup(data);
  }
}

void TNewMsgClient::RaiseError(TErrMsgType kind, int code, const QString& text) {
  const TErrorMsgEvent handler = OnErrorMsg;
  if (!handler) return;
  int errorCode = code;
  handler(tcp_, kind, errorCode, text);
}

void TNewMsgClient::ConnectionLost() {
  if (lostReported_) return;
  lostReported_ = true;
  if (const TConnectionLostEvent handler = OnConnectionLost) handler(this);
}

void TNewMsgClient::oTCPClose() {
  if (tcp_) tcp_->Close();
  clientId_ = QStringLiteral("0");
  ConnectionLost();
}

void TNewMsgClient::oTCPError(int statusCode, const QString& /*description*/) {
  if (OnErrorMsg && (statusCode == TTcpControl::ConnectionRefused || statusCode == TTcpControl::HostNotFound))
    RaiseError(etDisconnect, statusCode, QStringLiteral("서버와의 연결이 끊겼거나, 서버가 없습니다."));
  if (State() != TTcpControl::StateConnected) ConnectionLost();
}

// --- outside programs ---------------------------------------------------------

void TNewMsgClient::StartUpdater() {
  if (liveServiceIP_.isEmpty()) return;
  const QString program = FindProgram(ProgramFolder(), QStringLiteral("ZnupdateL"));
  if (program.isEmpty()) return;
  Processes::StartDetached(program, {serverAddress_, QString::number(serverPort_), liveServiceIP_,
                                     QString::number(fileServerPort_)});
}

void TNewMsgClient::StartPopup(const QString& data) {
  const QString program = FindProgram(ProgramFolder(), QStringLiteral("ZnPopup"));
  if (program.isEmpty()) return;
  // The data as the only line of the file the popup program reads (CP949, as
  // the clinic's Windows programs write text files).
  QFile file(Folders::System() + QStringLiteral("/znpopup.txt"));
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    file.write(Cp949::Encode(data) + "\r\n");
    file.close();
  }
  Processes::StartDetached(program, {});
}
