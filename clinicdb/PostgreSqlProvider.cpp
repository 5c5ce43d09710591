/*
 * Sets up PostgreSQL connections for the provider's round. CreateConnection picks the native
 * client when NativePostgreSqlProgram is not empty, and ODBC otherwise. SetupConnection fills
 * either the native fields or the ODBC attributes from a candidate. TryPgLogin tries each
 * candidate first at the IP address and then at the host name.
 */
#include "clinicdb/PostgreSqlProvider.h"

#include "clinicdb/DbLayer.h"
#include "clinicdb/OdbcConnection.h"

TOdbcConnection* TPostgreSqlProvider::CreateConnection() {
  if (NativePostgreSqlProgram().isEmpty()) return TDbProvider::CreateConnection();
  connection_ = std::make_unique<TOdbcConnection>(QStringLiteral("QPSQL"));
  connection_->ApplicationName = NativePostgreSqlProgram();
  return connection_.get();
}

void TPostgreSqlProvider::SetupConnection(const TDBConnection_Info& info, bool alternative) {
  TOdbcConnection& c = *connection_;
  // Connect returns at once on an open connection, so it is closed first for the new settings to
  // take effect.
  c.Disconnect();
  if (c.IsNative()) {
    c.UserName = info.UserName;
    c.Password = info.Password;
    c.HostName = alternative ? info.PGHostName : info.PGHostIpAddress;
    // A missing or non-numeric port parses to 0 and falls back to 5432.
    c.Port = info.PGPort.trimmed().toInt();
    if (c.Port <= 0) c.Port = 5432;
    c.DatabaseName = QStringLiteral("mro2000");
    return;
  }
  c.DriverName = QStringLiteral("PostgreSQL UNICODE");
  c.UserName = info.UserName;
  c.Password = info.Password;
  c.Attributes = {QStringLiteral("Driver=PostgreSQL UNICODE"),
                  QStringLiteral("Server=") + (alternative ? info.PGHostName : info.PGHostIpAddress),
                  QStringLiteral("Port=") + info.PGPort, QStringLiteral("Database=mro2000")};
}

bool TPostgreSqlProvider::TryPgLogin(int loginIndex) {
  const TDBConnection_Info candidate = Candidates[loginIndex];
  for (bool alternative : {false, true}) {
    SetupConnection(candidate, alternative);
    if (TryConnect()) {
      InUse = candidate;
      LoginIndex = loginIndex;
      return true;
    }
  }
  return false;
}

// An open connection returns true without starting a round. LoadLogins must come before
// TryAllLogins, because it resets the round and fills logins_, which LoadPgSettings copies.
bool TPostgreSqlProvider::Connect() {
  if (IsConnected()) return true;
  if (!LoadLogins()) return false;
  return TryAllLogins();
}
