#pragma once
// The database connection object of the query layer: an ODBC connection
// through Qt SQL's QODBC driver, set up from a driver name, a login and a
// list of "Key=Value" attributes.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

class TOdbcConnection {
 public:
  TOdbcConnection();
  ~TOdbcConnection();
  TOdbcConnection(const TOdbcConnection&) = delete;
  TOdbcConnection& operator=(const TOdbcConnection&) = delete;

  QString DriverName;
  QString UserName;
  QString Password;
  QStringList Attributes;
  // 1 asks for read uncommitted, where the driver supports it.
  int IsolationLevel = 1;
  // Runs before an open connection is dropped, while it is still usable.
  std::function<void()> OnBeforeDisconnect;

  bool Connected() const;
  // Throws EOdbcError with the driver's text when the connection fails.
  void Connect();
  // Drops the connection without raising.
  void Disconnect();

  QSqlDatabase Database() const;
  // The ODBC connection string; the password is shown as "***" unless asked.
  QString ConnectionString(bool withPassword = false) const;

 private:
  QString name_;
};
