#include "clinicdb/PostgreSqlProvider.h"

#include "clinicdb/OdbcConnection.h"

void TPostgreSqlProvider::SetupConnection(const TDBConnection_Info& info, bool alternative) {
  TOdbcConnection& c = *connection_;
  c.Disconnect();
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

bool TPostgreSqlProvider::Connect() {
  if (IsConnected()) return true;
  if (!LoadLogins()) return false;
  return TryAllLogins();
}
