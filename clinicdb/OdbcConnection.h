#pragma once
// The database connection object of the query layer: an ODBC connection
// through Qt SQL's QODBC driver, set up from a driver name, a login and a
// list of "Key=Value" attributes.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/SocketWatchdog.h"

class TOdbcConnection {
 public:
  // qtDriver "QODBC" (default) or "QPSQL", the native PostgreSQL client,
  // which takes HostName, Port and DatabaseName instead of Attributes.
  explicit TOdbcConnection(const QString& qtDriver = QStringLiteral("QODBC"));
  ~TOdbcConnection();
  TOdbcConnection(const TOdbcConnection&) = delete;
  TOdbcConnection& operator=(const TOdbcConnection&) = delete;

  QString DriverName;
  QString UserName;
  QString Password;
  QStringList Attributes;
  // Native client only.
  QString HostName;
  int Port = 5432;
  QString DatabaseName;
  QString ApplicationName;
  bool IsNative() const { return native_; }
  // 1 asks for read uncommitted, where the driver supports it.
  int IsolationLevel = 1;
  // Time limits in seconds (0: none): for making the connection (the
  // driver's login timeout) and for each watched call on it.
  int LoginTimeout = 0;
  int QueryTimeout = 0;
  // Runs before an open connection is dropped, while it is still usable.
  std::function<void()> OnBeforeDisconnect;

  bool Connected() const;
  // Throws EOdbcError with the driver's text when the connection fails.
  void Connect();
  // Drops the connection without raising.
  void Disconnect();

  // Runs a call that talks to the server under QueryTimeout: when the server
  // does not answer in time, the connection's sockets are shut down, so the
  // call fails as on a lost connection. True when that happened.
  bool RunWatched(const std::function<void()>& call);

  QSqlDatabase Database() const;
  // The ODBC connection string; the password is shown as "***" unless asked.
  QString ConnectionString(bool withPassword = false) const;
  // One connection attempt with the present settings, made and closed on a
  // connection of its own, for another thread (the outage probe): through
  // the driver manager, or through the native client for a native
  // connection. It holds a copy of the settings, so the connection may change
  // or go meanwhile.
  std::function<bool()> ProbeAttempt() const;

 private:
  void ConnectNative(QSqlDatabase& db);
  QString NativeOptions() const;
  QString name_;
  bool native_ = false;
  std::vector<Sockets::TSocketId> sockets_;  // those the connect opened
  std::unique_ptr<TSocketWatchdog> watchdog_;
};
