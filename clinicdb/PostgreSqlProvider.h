#pragma once
// Connections to PostgreSQL through the "PostgreSQL UNICODE" ODBC driver:
// each candidate login at the server's address, then at its host name.
#include "clinicdb/DbProvider.h"

class TPostgreSqlProvider : public TDbProvider {
 public:
  bool TryPgLogin(int loginIndex) override;
  void SetupConnection(const TDBConnection_Info& info, bool alternative) override;
  bool Connect() override;
};
