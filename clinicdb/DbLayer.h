#pragma once
// The clinic database layer's settings: product folders, the connection
// settings file, the database kind and time limits, the statement logging
// flag and the query error log. The start-up connection check that uses them
// is StartDatabase.
#include <QString>
#include <array>
#include <functional>

class TLogMan;

enum class TDbKind { SqlAnywhere = 0, PostgreSql = 1 };

// Product folders, each with a trailing "/". The log folder is created when
// missing and falls back to the temporary folder.
QString GetBaseFolder();
QString GetExeFolder();
QString GetToolFolder();
QString GetLogFolder();
QString GetEtcFolder();
// "DBServer.ini" in the base folder.
QString DbServerIniPath();

// The load-time steps: the query error log, the database kind from
// DBServer.ini and, for SQL Anywhere, the installed versions. Programs call it
// once at start; it may be called again (tests) to re-read the settings.
void InitDatabaseLayer();

TDbKind DatabaseKind();
// PostgreSQL through Qt's native client (QPSQL) instead of the ODBC driver,
// for connections made from now on; program is the name the server shows
// for the connection. Empty switches back to ODBC.
void UseNativePostgreSql(const QString& program);
QString NativePostgreSqlProgram();
// Time limits of DBServer.ini's [Connection Config], in seconds (0: none):
// LoginTimeout (default 5) for making a connection, QueryTimeout (default 10)
// for one statement. A server that does not answer within them counts as gone.
struct TDbTimeouts {
  int Login = 5;
  int Query = 10;
};
const TDbTimeouts& DatabaseTimeouts();
// Installed SQL Anywhere versions by index: 0 is version 12, 1 is version 17,
// from the ODBC drivers registered with the driver manager.
const std::array<bool, 2>& InstalledSqlAnywhere();
void ScanInstalledSqlAnywhere();
QString SqlAnywhereDriverName(int versionIndex);   // "SQL Anywhere 12" / "SQL Anywhere 17"
QString SqlAnywhereServerProcess(int versionIndex); // "dbsrv12" / "dbsrv17"

// The query error log of this run ("QueryError" + "ErrLog" + yymmdd + ".log").
const TLogMan& QueryErrorLog();

// Statement logging into QUERYLOG; IsQueryLogOn (StartDatabase.h) sets it
// at start-up.
bool IsStatementLoggingOn();
void SetStatementLogging(bool on);  // for tools and tests

QString CurrentDateExpr();
// True when the driver's text tells that the connection to the server is
// gone (case-sensitive).
bool IsConnectionLost(const QString& message);

// Told when the database server stops answering (reachable false, with the
// driver's reason) and when it answers again; for the program's log.
using TDbStateObserver = std::function<void(bool reachable, const QString& reason)>;
void SetDatabaseStateObserver(TDbStateObserver observer);
void NotifyDatabaseState(bool reachable, const QString& reason);
