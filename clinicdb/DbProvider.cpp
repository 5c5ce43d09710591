/*
 * Finds a working database connection for a provider. A subclass's Connect first calls LoadLogins,
 * which resets the round's bookkeeping and fills logins_. It then sets up the owned connection
 * object for each candidate and calls TryConnect. TryConnect records every attempt in LastAttempt,
 * Attempts and LastRound, so RoundReason and LogConnectAttempts can report the round afterwards.
 * unanswered_ lasts only for one round and lets TryConnect skip a server that already hit the
 * login time limit.
 */
#include "clinicdb/DbProvider.h"

#include <QElapsedTimer>

#include "clinicdb/DbError.h"
#include "clinicdb/DbLayer.h"
#include "clinicdb/LogMan.h"
#include "clinicdb/OdbcConnection.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"

TDbProvider::~TDbProvider() = default;

TOdbcConnection* TDbProvider::CreateConnection() {
  connection_ = std::make_unique<TOdbcConnection>();
  return connection_.get();
}

void TDbProvider::DestroyConnection() { connection_.reset(); }

bool TDbProvider::IsConnected() { return connection_ && connection_->Connected(); }

// The base versions do nothing and report failure, so these paths connect only in a subclass that
// overrides them.
void TDbProvider::LoadServerSettings(int, bool) {}
bool TDbProvider::TryInstalledVersions(bool) { return false; }
bool TDbProvider::TryLogin(int, bool, int) { return false; }
bool TDbProvider::TryPgLogin(int) { return false; }

// Both candidates are reset before filling, so no field from an earlier round is kept. They share
// the server address, host name and port (default "5432" when the key is missing) and differ only
// in the login taken from logins_ at the same index.
void TDbProvider::LoadPgSettings() {
  const TIniFile ini(DbServerIniPath());
  const QString section = QStringLiteral("Connection Config");
  const QString ip = ini.ReadString(section, QStringLiteral("PGHostIpAddress"), QString());
  const QString host = ini.ReadString(section, QStringLiteral("PGHostName"), QString());
  const QString port = ini.ReadString(section, QStringLiteral("PGPort"), QStringLiteral("5432"));
  for (int j = 0; j < 2; ++j) {
    TDBConnection_Info& c = Candidates[j];
    c = TDBConnection_Info{};
    c.Driver = QStringLiteral("PostgreSQL UNICODE");
    c.UserName = logins_[j].UserName;
    c.Password = logins_[j].Password;
    c.PGHostIpAddress = ip;
    c.PGHostName = host;
    c.PGPort = port;
  }
}

// LoadPgSettings must run first, because TryPgLogin reads Candidates. Candidate 0 is tried before
// candidate 1, and the first success ends the loop.
bool TDbProvider::TryAllLogins() {
  LoadPgSettings();
  for (int j = 0; j < 2; ++j)
    if (TryPgLogin(j)) return true;
  return false;
}

// On failure the error is stored as a round entry with empty settings, so RoundReason and
// LogConnectAttempts still report why Connect failed when no attempt was made.
bool TDbProvider::LoadLogins() {
  LastRound.clear();
  unanswered_.clear();
  QString error;
  if (LoadCandidateLogins(logins_, &error)) return true;
  // The flag is function-static, so the box appears at most once per process, while LastError and
  // LastRound are updated on every failure.
  static bool shown = false;  // report once; reconnects would otherwise repeat it
  if (!shown) {
    shown = true;
    ShowMessageBox(error);
  }
  LastError = error;
  LastAttempt.clear();
  LastRound.push_back({QString(), error});
  return false;
}

// A round with no failed entry, empty or all successes, falls back to LastError.
QString TDbProvider::RoundReason() const {
  for (const TAttempt& attempt : LastRound)
    if (!attempt.Error.isEmpty()) return attempt.Error;
  return LastError;
}

bool TDbProvider::TryConnect() {
  // The string is taken with the password hidden before the skip check, so skipped entries in
  // LastRound still show which settings they were.
  LastAttempt = connection_->ConnectionString(false);
  const QString server = connection_->Attributes.join(QLatin1Char(';'));
  if (unanswered_.contains(server)) {
    LastRound.push_back({LastAttempt, QStringLiteral("skipped: the server did not answer in this round")});
    return false;
  }
  // Only attempts actually made are added here; skipped ones appear in LastRound alone.
  Attempts << LastAttempt;
  QElapsedTimer elapsed;
  elapsed.start();
  try {
    connection_->Connect();
    LastError.clear();
    LastRound.push_back({LastAttempt, QString()});
    return true;
  } catch (const EDbError& e) {
    LastError = e.Message().isEmpty() ? QStringLiteral("the driver gave no reason") : e.Message();
    LastRound.push_back({LastAttempt, LastError});
    const int limit = connection_->LoginTimeout;
    // A failure that took at least the time limit minus 100 ms counts as no answer. For example,
    // with LoginTimeout 5, a refusal after 4900 ms or more marks the server, and a quick refusal
    // such as a wrong password does not.
    if (limit > 0 && elapsed.elapsed() >= limit * 1000 - 100) unanswered_ << server;
    return false;
  }
}

// Skipped attempts carry their "skipped" text as the error, so they are logged too. Successful
// attempts have no error and are left out.
void LogConnectAttempts(const TDbProvider& provider) {
  // Every attempt's own reason: the last one alone may only be the failure of
  // a fallback (an empty host name) and hide the real one (a wrong password).
  for (const TDbProvider::TAttempt& attempt : provider.LastRound)
    if (!attempt.Error.isEmpty()) QueryErrorLog().Write(QStringLiteral("[Connect] ") + attempt.Error, attempt.Settings);
}
