/*
 * Wraps one named Qt SQL connection, registered under a unique name for the object's lifetime.
 * Connect opens it either through an ODBC connection string or through the native PostgreSQL
 * client's fields. It notes which sockets the open created, so RunWatched can arm a watchdog on
 * them. After each attempt the password is cleared from the Qt connection's settings. ProbeAttempt
 * copies the settings into a closure that opens and closes its own connection on another thread.
 */
#include "clinicdb/OdbcConnection.h"

#include <QSqlDriver>
#include <QRegularExpression>
#include <QSqlError>
#include <atomic>

#include <sql.h>
#include <sqlext.h>

#include "clinicdb/DbError.h"
#include "clinicdb/ReconnectProbe.h"

namespace {

// Shared by connection objects and probe attempts. It is atomic because probe attempts take names
// on another thread, and every name taken gets a distinct number.
std::atomic<int> connectionCounter{0};

// ODBC connection-string value: braced when it holds characters that would
// otherwise end or change the attribute.
QString OdbcValue(const QString& value) {
  static const QString special = QStringLiteral(";{}=");
  bool needsBraces = value != value.trimmed();
  for (QChar c : value)
    if (special.contains(c)) needsBraces = true;
  if (!needsBraces) return value;
  QString escaped = value;
  escaped.replace(QLatin1Char('}'), QStringLiteral("}}"));
  return QLatin1Char('{') + escaped + QLatin1Char('}');
}

// Only the text before the first '=' is compared, trimmed and case-insensitively, so "driver = X"
// counts as a Driver attribute.
bool HasAttribute(const QStringList& attributes, const QString& key) {
  for (const QString& a : attributes)
    if (a.section(QLatin1Char('='), 0, 0).trimmed().compare(key, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// The raw handle is read only when the driver's handle variant has the size of an SQLHANDLE and is
// not null; otherwise the isolation is left as the driver set it.
void ApplyIsolation(QSqlDatabase& db, int level) {
  if (level != 1) return;
  const QVariant handle = db.driver()->handle();
  if (!handle.isValid() || handle.metaType().sizeOf() != static_cast<int>(sizeof(SQLHANDLE))) return;
  SQLHANDLE hdbc = *static_cast<const SQLHANDLE*>(handle.constData());
  if (hdbc == nullptr) return;
  // Drivers that do not offer this level refuse it; the default then stays.
  SQLSetConnectAttr(hdbc, SQL_ATTR_TXN_ISOLATION, reinterpret_cast<SQLPOINTER>(SQL_TXN_READ_UNCOMMITTED), 0);
}

}  // namespace

// Only the exact name "QPSQL" selects the native path; any other Qt driver name is treated as
// ODBC.
TOdbcConnection::TOdbcConnection(const QString& qtDriver)
    : name_(QStringLiteral("ZnClinic%1").arg(connectionCounter.fetch_add(1))),
      native_(qtDriver == QLatin1String("QPSQL")) {
  QSqlDatabase::addDatabase(qtDriver, name_);
}

// Disconnect runs before removal, so OnBeforeDisconnect still sees an open connection.
TOdbcConnection::~TOdbcConnection() {
  Disconnect();
  QSqlDatabase::removeDatabase(name_);
}

// open=false: looking the connection up never opens it.
QSqlDatabase TOdbcConnection::Database() const { return QSqlDatabase::database(name_, false); }

bool TOdbcConnection::Connected() const { return Database().isOpen(); }

// The native form is only for display and logging, so its values are not braced. In the ODBC form,
// DRIVER is added only when Attributes do not already name a driver.
QString TOdbcConnection::ConnectionString(bool withPassword) const {
  QStringList parts;
  if (native_) {
    parts << QStringLiteral("Server=") + HostName << QStringLiteral("Port=%1").arg(Port)
          << QStringLiteral("Database=") + DatabaseName;
    if (!UserName.isEmpty()) parts << QStringLiteral("UID=") + UserName;
    if (!Password.isEmpty()) parts << QStringLiteral("PWD=") + (withPassword ? Password : QStringLiteral("***"));
    return parts.join(QLatin1Char(';'));
  }
  if (!HasAttribute(Attributes, QStringLiteral("Driver")) && !DriverName.isEmpty())
    parts << QStringLiteral("DRIVER={%1}").arg(DriverName);
  parts << Attributes;
  if (!UserName.isEmpty()) parts << QStringLiteral("UID=") + OdbcValue(UserName);
  if (!Password.isEmpty()) parts << QStringLiteral("PWD=") + (withPassword ? OdbcValue(Password) : QStringLiteral("***"));
  return parts.join(QLatin1Char(';'));
}

void TOdbcConnection::Connect() {
  QSqlDatabase db = Database();
  if (db.isOpen()) return;
  if (native_) {
    ConnectNative(db);
    return;
  }
  // The login travels only inside the connection string; the separate user and password fields are
  // cleared so the driver does not receive a second set.
  db.setDatabaseName(ConnectionString(true));
  db.setUserName(QString());
  db.setPassword(QString());
  // An empty option string also clears a login timeout left from an earlier attempt.
  db.setConnectOptions(LoginTimeout > 0 ? QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(LoginTimeout) : QString());
  // The sockets present before open are compared with those after, so sockets_ holds only the ones
  // this connection opened.
  const std::vector<Sockets::TSocketId> before = Sockets::Connected();
  const bool opened = db.open();
  sockets_ = opened ? Sockets::OpenedSince(before) : std::vector<Sockets::TSocketId>{};
  if (!opened) {
    const QSqlError err = db.lastError();
    db.setDatabaseName(QString());  // keep the password out of memory that outlives the attempt
    throw EOdbcError(OdbcErrorText(err));
  }
  // The string is cleared on success too, since it still contains the password.
  db.setDatabaseName(QString());
  ApplyIsolation(db, IsolationLevel);
}

QString TOdbcConnection::NativeOptions() const {
  QStringList options;
  if (LoginTimeout > 0) options << QStringLiteral("connect_timeout=%1").arg(LoginTimeout);
  // libpq option values: no blanks or separators in the program's name.
  QString app = ApplicationName;
  // For example, "Clinic App v2" becomes "ClinicAppv2"; a name with no allowed characters adds no
  // application_name option.
  app.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")));
  if (!app.isEmpty()) options << QStringLiteral("application_name=") + app;
  return options.join(QLatin1Char(';'));
}

// The settings are copied into a shared object, so the closure does not depend on this connection.
// Its destructor overwrites the password when the last copy of the closure goes.
std::function<bool()> TOdbcConnection::ProbeAttempt() const {
  if (!native_) return TReconnectProbe::OdbcAttempt(ConnectionString(true), LoginTimeout);
  struct Settings {
    QString Host, Database, User, Password, Options;
    int Port = 5432;
    ~Settings() { Password.fill(QLatin1Char('\0')); }
  };
  auto settings = std::make_shared<Settings>();
  settings->Host = HostName;
  settings->Database = DatabaseName;
  settings->User = UserName;
  settings->Password = Password;
  settings->Options = NativeOptions();
  settings->Port = Port;
  return [settings] {
    // A connection of the calling thread's own, used only there.
    const QString name = QStringLiteral("ZnProbe%1").arg(connectionCounter.fetch_add(1));
    bool opened = false;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
      db.setHostName(settings->Host);
      db.setPort(settings->Port);
      db.setDatabaseName(settings->Database);
      db.setUserName(settings->User);
      db.setPassword(settings->Password);
      db.setConnectOptions(settings->Options);
      opened = db.open();
      db.setPassword(QString());
      db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return opened;
  };
}

void TOdbcConnection::ConnectNative(QSqlDatabase& db) {
  db.setHostName(HostName);
  db.setPort(Port);
  db.setDatabaseName(DatabaseName);
  db.setUserName(UserName);
  db.setPassword(Password);
  db.setConnectOptions(NativeOptions());
  const std::vector<Sockets::TSocketId> before = Sockets::Connected();
  const bool opened = db.open();
  db.setPassword(QString());  // the driver has it; keep it out of memory that outlives the attempt
  sockets_ = opened ? Sockets::OpenedSince(before) : std::vector<Sockets::TSocketId>{};
  if (!opened) throw EOdbcError(OdbcErrorText(db.lastError()));
}

void TOdbcConnection::Disconnect() {
  QSqlDatabase db = Database();
  if (!db.isOpen()) return;
  // Exceptions from the callback are swallowed, so the close and the socket reset always happen.
  if (OnBeforeDisconnect) {
    try {
      OnBeforeDisconnect();
    } catch (...) {
    }
  }
  db.close();
  sockets_.clear();
}

bool TOdbcConnection::RunWatched(const std::function<void()>& call) {
  // With no time limit, or no sockets recorded by the connect, the call runs unwatched and the
  // result is false.
  if (QueryTimeout <= 0 || sockets_.empty()) {
    call();
    return false;
  }
  if (!watchdog_) watchdog_ = std::make_unique<TSocketWatchdog>();
  // QueryTimeout is in seconds; 30 arms the watchdog for 30000 ms. The watchdog is created once
  // and reused.
  watchdog_->Arm(sockets_, QueryTimeout * 1000);
  try {
    call();
  } catch (...) {
    // Disarmed before rethrowing, so a failed call cannot leave the watchdog running against later
    // calls.
    watchdog_->Disarm();
    throw;
  }
  return watchdog_->Disarm();
}
