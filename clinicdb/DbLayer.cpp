/*
 * Holds the database layer's process-wide settings in a single lazily built state. That state
 * covers the folders under the product base, the DBMS kind and time limits from DBServer.ini, the
 * SQL Anywhere versions found through the ODBC driver manager, the error log, the logging flag and
 * a state observer. Getters that need settings go through Initialised, which runs
 * InitDatabaseLayer on first use. The logging flag, the observer and the native program accessors
 * do not trigger initialisation. IsConnectionLost classifies driver texts by substring.
 */
#include "clinicdb/DbLayer.h"

#include <QDir>
#include <algorithm>
#include <memory>

#include <sql.h>
#include <sqlext.h>

#include "clinicdb/LogMan.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"

namespace {

struct LayerState {
  bool initialised = false;
  TDbKind kind = TDbKind::SqlAnywhere;
  std::array<bool, 2> installed{false, false};
  std::unique_ptr<TLogMan> errorLog;
  bool statementLogging = false;
  TDbTimeouts timeouts;
  TDbStateObserver observer;
};

LayerState& State() {
  static LayerState state;
  return state;
}

LayerState& Initialised() {
  LayerState& s = State();
  if (!s.initialised) InitDatabaseLayer();
  return s;
}

QString WithSlash(const QString& path) { return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/'); }

}  // namespace

QString GetBaseFolder() { return WithSlash(Folders::ProductBase()); }
QString GetExeFolder() { return GetBaseFolder() + QStringLiteral("Exe/"); }
QString GetToolFolder() { return GetBaseFolder() + QStringLiteral("Tool/"); }
QString GetEtcFolder() { return GetBaseFolder() + QStringLiteral("Etc/"); }

QString GetLogFolder() {
  const QString folder = GetBaseFolder() + QStringLiteral("Log/");
  // If Log/ cannot be created, the system temporary folder is returned, with a trailing slash.
  if (QDir().mkpath(folder)) return folder;
  return WithSlash(QDir::tempPath());
}

QString DbServerIniPath() { return Paths::Resolve(GetBaseFolder() + QStringLiteral("DBServer.ini")); }

void InitDatabaseLayer() {
  LayerState& s = State();
  s.initialised = true;
  s.errorLog = std::make_unique<TLogMan>(QStringLiteral("QueryError"), TLogKind::ErrorLog, GetLogFolder());
  const TIniFile ini(DbServerIniPath());
  const QString kind = ini.ReadString(QStringLiteral("Connection Config"), QStringLiteral("DBMSKind"),
                                      QStringLiteral("SYBASE"));
  // Only "SYBASE", in any letter case, selects SQL Anywhere; any other value selects PostgreSQL. A
  // missing key counts as SYBASE.
  s.kind = kind.toUpper() == QLatin1String("SYBASE") ? TDbKind::SqlAnywhere : TDbKind::PostgreSql;
  // Reset here so that re-reading the settings for PostgreSQL leaves no versions from an earlier
  // scan.
  s.installed = {false, false};
  if (s.kind == TDbKind::SqlAnywhere) ScanInstalledSqlAnywhere();
  const TDbTimeouts defaults;
  const QString section = QStringLiteral("Connection Config");
  // Negative values are clamped to 0, meaning no limit. Missing keys keep the defaults of 5 and
  // 10.
  s.timeouts.Login = std::max(0, ini.ReadInteger(section, QStringLiteral("LoginTimeout"), defaults.Login));
  s.timeouts.Query = std::max(0, ini.ReadInteger(section, QStringLiteral("QueryTimeout"), defaults.Query));
}

const TDbTimeouts& DatabaseTimeouts() { return Initialised().timeouts; }

void SetDatabaseStateObserver(TDbStateObserver observer) { State().observer = std::move(observer); }

void NotifyDatabaseState(bool reachable, const QString& reason) {
  // The observer is called through a local copy, and an empty observer is skipped.
  if (const TDbStateObserver observer = State().observer) observer(reachable, reason);
}

TDbKind DatabaseKind() { return Initialised().kind; }

namespace {
QString& NativeProgram() {
  static QString program;
  return program;
}
}  // namespace
void UseNativePostgreSql(const QString& program) { NativeProgram() = program; }
QString NativePostgreSqlProgram() { return NativeProgram(); }
const std::array<bool, 2>& InstalledSqlAnywhere() { return Initialised().installed; }

QString SqlAnywhereDriverName(int versionIndex) {
  // Any index other than 1 maps to version 12.
  return versionIndex == 1 ? QStringLiteral("SQL Anywhere 17") : QStringLiteral("SQL Anywhere 12");
}

QString SqlAnywhereServerProcess(int versionIndex) {
  return versionIndex == 1 ? QStringLiteral("dbsrv17") : QStringLiteral("dbsrv12");
}

void ScanInstalledSqlAnywhere() {
  std::array<bool, 2>& installed = State().installed;
  installed = {false, false};
  SQLHENV env = SQL_NULL_HENV;
  // If the environment handle cannot be allocated, both versions stay false.
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return;
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLCHAR name[256];
  SQLCHAR attrs[1024];
  SQLSMALLINT nameLen = 0, attrsLen = 0;
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  // The first call fetches the first driver, and later calls fetch the next, until the driver
  // manager reports no more.
  while (SQL_SUCCEEDED(SQLDrivers(env, direction, name, sizeof name, &nameLen, attrs, sizeof attrs, &attrsLen))) {
    direction = SQL_FETCH_NEXT;
    const QString driver = QString::fromUtf8(reinterpret_cast<const char*>(name)).trimmed();
    // Each registered driver name marks at most one version.
    for (int v : {1, 0}) {
      if (!installed[v] && driver.compare(SqlAnywhereDriverName(v), Qt::CaseInsensitive) == 0) {
        installed[v] = true;
        break;
      }
    }
  }
  SQLFreeHandle(SQL_HANDLE_ENV, env);
}

// The log is created by InitDatabaseLayer, which Initialised guarantees has run.
const TLogMan& QueryErrorLog() { return *Initialised().errorLog; }

bool IsStatementLoggingOn() { return State().statementLogging; }
void SetStatementLogging(bool on) { State().statementLogging = on; }

QString CurrentDateExpr() {
  // SQL Anywhere spells it with a space, PostgreSQL with an underscore.
  return DatabaseKind() == TDbKind::SqlAnywhere ? QStringLiteral("CURRENT DATE") : QStringLiteral("CURRENT_DATE");
}

bool IsConnectionLost(const QString& message) {
  static const char* const texts[] = {
      "Connection was terminated",
      "Communication error",
      "Invalid ODBC Handle",
      "could not receive data from server",
      "Software caused connection abort",
      "Error on data writing to the connecion",
      "no connection to the server",
      // psqlODBC's and libpq's own texts for a connection that is gone.
      "The connection has been lost",
      "server closed the connection unexpectedly",
      "connection dead",
      "could not send data to server",
      "terminating connection due to administrator command",
      // psqlODBC, for every statement on a connection it has found dead.
      "due to the connection lost",
  };
  // A case-sensitive substring match on any single text is enough.
  for (const char* t : texts)
    if (message.contains(QLatin1String(t), Qt::CaseSensitive)) return true;
  return false;
}
