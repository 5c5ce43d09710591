#pragma once
// Connections to SQL Anywhere 12 or 17: the newest installed version, the
// candidate logins, first without and then with the server settings of
// DBServer.ini when a local database server is running.
#include "clinicdb/DbProvider.h"

class TSybaseProvider : public TDbProvider {
 public:
  void LoadServerSettings(int versionIndex, bool useSettingsFile) override;
  bool TryInstalledVersions(bool useSettingsFile) override;
  bool TryLogin(int versionIndex, bool useSettingsFile, int loginIndex) override;
  void SetupConnection(const TDBConnection_Info& info, bool alternative) override;
  bool Connect() override;

  // The server name of a running local dbsrv12/dbsrv17 process (its "-n"
  // argument), or empty.
  static QString FindLocalServer();
  // The server name found by the last Connect.
  QString LocalServerName;
};
