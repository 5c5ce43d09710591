#pragma once
// One running instance per name and user: a lock file plus a local socket in
// the runtime folder. A second instance asks the first to raise its window.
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
  void Release();

  // Called in the holder when a second instance asks it to raise its window.
  std::function<void()> OnRaiseRequest;

 private:
  QString name_;
  QString lockPath_;
  QString socketPath_;
  QString error_;
  std::unique_ptr<QLockFile> lock_;
  std::unique_ptr<QLocalServer> server_;
};
