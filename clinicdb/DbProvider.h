#pragma once
// Connection providers: each knows how to find a working connection to one
// kind of database server from the candidate logins and the settings file.
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

#include "clinicdb/CandidateLogins.h"

class TOdbcConnection;

// One candidate connection.
struct TDBConnection_Info {
  QString Driver;
  QString UserName;
  QString Password;
  QString Server;
  QString EngineName;
  QString CommLinks;
  QString HostName;
  QString PGHostIpAddress;
  QString PGHostName;
  QString PGPort;
};

class TDbProvider {
 public:
  virtual ~TDbProvider();

  // Creates the connection object and keeps it.
  virtual TOdbcConnection* CreateConnection();
  void DestroyConnection();
  TOdbcConnection* Connection() const { return connection_.get(); }
  virtual bool IsConnected();

  virtual void LoadServerSettings(int versionIndex, bool useSettingsFile);
  virtual bool TryInstalledVersions(bool useSettingsFile);
  virtual bool TryLogin(int versionIndex, bool useSettingsFile, int loginIndex);
  // Reads the PostgreSQL keys of DBServer.ini into both candidates.
  virtual void LoadPgSettings();
  // LoadPgSettings, then TryPgLogin for each candidate until one connects.
  virtual bool TryAllLogins();
  virtual bool TryPgLogin(int loginIndex);
  virtual void SetupConnection(const TDBConnection_Info& info, bool alternative) = 0;
  virtual bool Connect() = 0;

  // The two candidates and the one that connected.
  std::array<TDBConnection_Info, 2> Candidates;
  TDBConnection_Info InUse;
  // Bookkeeping of the last successful SQL Anywhere connection.
  int LoginIndex = -1;
  int VersionIndex = -1;
  bool UsedSettingsFile = false;
  // The driver's text of the last failed attempt and that attempt's
  // connection string (password hidden), for the technician's log.
  QString LastError;
  QString LastAttempt;
  // Connection strings of every attempt since the provider was created
  // (passwords hidden).
  QStringList Attempts;
  // The attempts of the last Connect, each with the driver's reason when it
  // failed (empty when it connected).
  struct TAttempt {
    QString Settings;
    QString Error;
  };
  std::vector<TAttempt> LastRound;
  // Why the last Connect failed: the reason of its first failed attempt (the
  // configured server; later ones are fallbacks).
  QString RoundReason() const;

 protected:
  // Starts a round of attempts and loads the candidate logins, once per
  // Connect; failures are shown once per process and make Connect fail.
  bool LoadLogins();
  // Connects the connection object as set up; false (and LastError) when the
  // driver refuses. A server that did not answer within the login time limit
  // is not tried again in the same round: the other candidates would only
  // wait as long again.
  bool TryConnect();

  std::array<TCandidateLogin, 2> logins_;
  QStringList unanswered_;  // servers that timed out in this round
  std::unique_ptr<TOdbcConnection> connection_;
};

// One "[Connect] " line in the query error log per failed attempt of the
// provider's last round.
void LogConnectAttempts(const TDbProvider& provider);
