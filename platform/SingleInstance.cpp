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
          if (socket->readLine() != kRaiseRequest) continue;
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
  QLocalSocket socket;
  QByteArray answer;

  if (QCoreApplication::instance() == nullptr) {
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(kRaiseRequest);
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    while (!answer.contains('\n')) {
      if (!socket.waitForReadyRead(timeoutMs)) return false;
      answer += socket.readAll();
    }
    return answer.startsWith("ok");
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
  QObject::connect(&socket, &QLocalSocket::connected, &loop,
                   [&] { socket.write(kRaiseRequest); });
  QObject::connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
    answer += socket.readAll();
    if (answer.contains('\n')) loop.quit();
  });
  QObject::connect(&socket, &QLocalSocket::errorOccurred, &loop, [&] {
    failed = true;
    loop.quit();
  });
  timer.start(timeoutMs);
  socket.connectToServer(socketPath_);
  if (!failed && !answer.contains('\n')) loop.exec(QEventLoop::ExcludeUserInputEvents);
  socket.disconnect(&loop);
  socket.abort();
  return answer.startsWith("ok");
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
