#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>
#include <QUrl>

#include "platform/Folders.h"

namespace {

const QByteArray kRaiseRequest = "raise\n";
const QByteArray kRaiseAnswer = "ok\n";
const QByteArray kStateRequest = "state\n";
const QByteArray kStateEnd = "\n\n";  // the state's lines end with a blank one

// The name as a file name: letters, digits and "-._~" stay readable, every
// other byte of its UTF-8 form (including '/') is percent-encoded.
QString SafeFileName(const QString& name) {
  return QString::fromLatin1(QUrl::toPercentEncoding(name));
}

// A socket path must fit in 108 bytes; a Korean name percent-encoded takes
// three times its UTF-8 size, so the socket is named by a short hash.
QString SocketName(const QString& name) {
  return QStringLiteral("zn-") +
         QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(12)) +
         QStringLiteral(".sock");
}

}  // namespace

TSingleInstance::TSingleInstance(const QString& name) : name_(name) {
  // The runtime folder is this user's own: nobody else can plant a lock.
  const QString folder = Folders::Runtime();
  if (folder.isEmpty()) return;
  lockPath_ = folder + QLatin1Char('/') + SafeFileName(name) + QStringLiteral(".lock");
  socketPath_ = folder + QLatin1Char('/') + SocketName(name);
}

TSingleInstance::~TSingleInstance() { Release(); }

bool TSingleInstance::TryAcquire() {
  if (lock_) return true;
  error_.clear();
  if (lockPath_.isEmpty()) {
    error_ = QStringLiteral("no runtime folder can be used (XDG_RUNTIME_DIR, the temporary folder, ~/.cache/MRO2000/run)");
    return false;
  }
  auto lock = std::make_unique<QLockFile>(lockPath_);
  // Never stale by age: only a lock whose owner process is gone is taken over.
  lock->setStaleLockTime(0);
  if (!lock->tryLock(0)) {
    if (lock->error() != QLockFile::LockFailedError)
      error_ = QStringLiteral("cannot make the lock %1").arg(lockPath_);
    return false;
  }
  lock_ = std::move(lock);

  QLocalServer::removeServer(socketPath_);
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  QObject::connect(server_.get(), &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
        while (socket->canReadLine()) {
          const QByteArray line = socket->readLine();
          if (line == kStateRequest) {
            QByteArray state = OnStateRequest ? OnStateRequest() : QByteArray();
            state.replace(kStateEnd, "\n");
            if (!state.endsWith('\n')) state += '\n';
            socket->write(state + '\n');
            socket->flush();
            continue;
          }
          if (line != kRaiseRequest) continue;
          socket->write(kRaiseAnswer);
          socket->flush();
          // Raise from the event loop, not from inside the socket's signal.
          QMetaObject::invokeMethod(
              this, [this] { if (OnRaiseRequest) OnRaiseRequest(); }, Qt::QueuedConnection);
        }
      });
    }
  });
  if (!server_->listen(socketPath_)) {
    // The name is ours even when the socket cannot be opened; a second
    // instance then only fails to raise this one.
    qWarning("TSingleInstance: cannot listen on %s: %s", qPrintable(socketPath_),
             qPrintable(server_->errorString()));
  }
  return true;
}

bool TSingleInstance::RaiseOther(int timeoutMs) {
  return Ask(kRaiseRequest, "\n", timeoutMs).startsWith("ok");
}

QByteArray TSingleInstance::AskState(int timeoutMs) {
  QByteArray answer = Ask(kStateRequest, kStateEnd, timeoutMs);
  if (!answer.endsWith(kStateEnd)) return {};
  answer.chop(1);
  return answer;
}

QByteArray TSingleInstance::Ask(const QByteArray& request, const QByteArray& endMark, int timeoutMs) {
  QLocalSocket socket;
  QByteArray answer;
  if (socketPath_.isEmpty()) return {};

  if (QCoreApplication::instance() == nullptr) {
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(timeoutMs)) return {};
    socket.write(request);
    if (!socket.waitForBytesWritten(timeoutMs)) return {};
    while (!answer.contains(endMark)) {
      if (!socket.waitForReadyRead(timeoutMs)) return {};
      answer += socket.readAll();
    }
    return answer;
  }

  // A local event loop rather than waitFor...(): the holder may live in this
  // same thread and must be able to answer while we wait.
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  bool failed = false;
  QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
    failed = true;
    loop.quit();
  });
  QObject::connect(&socket, &QLocalSocket::connected, &loop, [&] { socket.write(request); });
  QObject::connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
    answer += socket.readAll();
    if (answer.contains(endMark)) loop.quit();
  });
  QObject::connect(&socket, &QLocalSocket::errorOccurred, &loop, [&] {
    failed = true;
    loop.quit();
  });
  timer.start(timeoutMs);
  socket.connectToServer(socketPath_);
  if (!failed && !answer.contains(endMark)) loop.exec(QEventLoop::ExcludeUserInputEvents);
  socket.disconnect(&loop);
  socket.abort();
  return answer.contains(endMark) ? answer : QByteArray();
}

void TSingleInstance::Release() {
  if (server_) {
    server_->close();
    server_.reset();
    QLocalServer::removeServer(socketPath_);
  }
  if (lock_) {
    lock_->unlock();
    lock_.reset();
  }
}
