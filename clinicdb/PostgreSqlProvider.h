#pragma once
// Connections to PostgreSQL through the "PostgreSQL UNICODE" ODBC driver:
// each candidate login at the server's address, then at its host name.
#include "clinicdb/DbProvider.h"

// With UseNativePostgreSql (DbLayer), the same logins go through Qt's native
// PostgreSQL client instead.
class TPostgreSqlProvider : public TDbProvider {
 public:
  TOdbcConnection* CreateConnection() override;
  bool TryPgLogin(int loginIndex) override;
  void SetupConnection(const TDBConnection_Info& info, bool alternative) override;
  bool Connect() override;
};
