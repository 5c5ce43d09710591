#pragma once
// One running instance per name and user: a lock file plus a local socket in
// the runtime folder. A second instance asks the first to raise its window.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLockFile;
class QLocalServer;

class TSingleInstance : public QObject {
 public:
  explicit TSingleInstance(const QString& name);
  ~TSingleInstance() override;

  // True when this process now holds the name (and listens for raise
  // requests); false when another live process holds it, or when the lock
  // cannot be made at all (Error() then says why). A lock left by a process
  // that died is taken over.
  bool TryAcquire();
  // Why the last TryAcquire could not make its lock; empty when another
  // process holds the name (or it succeeded).
  const QString& Error() const { return error_; }
  // From a second instance: asks the holder to raise its window. True when
  // the request was delivered.
  bool RaiseOther(int timeoutMs = 2000);
  // From another program of this user (zndiag): the holder's live state as
  // OnStateRequest gives it; empty when no holder answered within timeoutMs.
  QByteArray AskState(int timeoutMs = 2000);
  void Release();

  // Called in the holder when a second instance asks it to raise its window.
  std::function<void()> OnRaiseRequest;
  // Called in the holder for its live state: lines of "name<TAB>value".
  std::function<QByteArray()> OnStateRequest;

 private:
  QString name_;
  QString lockPath_;
  QString socketPath_;
  QString error_;
  std::unique_ptr<QLockFile> lock_;
  std::unique_ptr<QLocalServer> server_;
  // Sends request and reads the answer up to its end mark; empty on failure.
  QByteArray Ask(const QByteArray& request, const QByteArray& endMark, int timeoutMs);
};
