/*
 * Builds and tries database logins for SQL Anywhere. Connect first looks for a running local
 * server process. TryInstalledVersions then picks an installed version, fills the two Candidates
 * from the stored logins and, optionally, the server settings file. TryLogin applies each
 * candidate to the shared connection through SetupConnection until TryConnect succeeds. The
 * attempt that worked is recorded in InUse, LoginIndex, UsedSettingsFile and VersionIndex.
 */
#include "clinicdb/SybaseProvider.h"

#include "clinicdb/DbLayer.h"
#include "clinicdb/OdbcConnection.h"
#include "platform/IniFile.h"
#include "platform/Processes.h"

void TSybaseProvider::LoadServerSettings(int versionIndex, bool useSettingsFile) {
  QString engine, links, host;
  // Without the settings file, engine, links and host stay empty, so SetupConnection later adds
  // only the Delphi attribute for these candidates.
  if (useSettingsFile) {
    const TIniFile ini(DbServerIniPath());
    const QString section = QStringLiteral("Connection Config");
    engine = ini.ReadString(section, QStringLiteral("EngineName"), QStringLiteral("MRO2000"));
    links = ini.ReadString(section, QStringLiteral("CommLinks"), QStringLiteral("tcpip"));
    host = ini.ReadString(section, QStringLiteral("HostName"), QStringLiteral("ZEREV-OR"));
  }
  for (int j = 0; j < 2; ++j) {
    TDBConnection_Info& c = Candidates[j];
    // Each candidate is reset first, so no field left from an earlier version or login carries
    // over.
    c = TDBConnection_Info{};
    c.Driver = SqlAnywhereDriverName(versionIndex);
    c.UserName = logins_[j].UserName;
    c.Password = logins_[j].Password;
    c.EngineName = engine;
    c.CommLinks = links;
    c.HostName = host;
  }
}

void TSybaseProvider::SetupConnection(const TDBConnection_Info& info, bool alternative) {
  TOdbcConnection& c = *connection_;
  c.Disconnect();
  c.DriverName = info.Driver;
  c.UserName = info.UserName;
  c.Password = info.Password;
  // SetupConnection runs once per attempt on the same connection object, so the list is cleared;
  // otherwise each try would append its attributes again.
  c.Attributes.clear();
  // Stable bookmarks for dataset components.
  c.Attributes << QStringLiteral("Delphi=Yes");
  // Server attributes are sent only with an engine name plus a link or host value; when the
  // settings file was not read, none of them are.
  if (!info.EngineName.isEmpty() && (!info.CommLinks.isEmpty() || !info.HostName.isEmpty())) {
    c.Attributes << QStringLiteral("Server=") + info.Server << QStringLiteral("EngineName=") + info.EngineName;
    // The alternative attempt addresses the host by name and a fixed port instead of the
    // configured communication links.
    if (alternative)
      c.Attributes << QStringLiteral("Host=") + info.HostName + QStringLiteral(":2638");
    else
      c.Attributes << QStringLiteral("CommLinks=") + info.CommLinks;
    c.Attributes << QStringLiteral("AutoStop=Yes") << QStringLiteral("Integrated=No") << QStringLiteral("Debug=No")
                 << QStringLiteral("DisableMultiRowFetch=No") << QStringLiteral("PrefetchBuffer=2M")
                 << QStringLiteral("PrefetchRows=200");
  }
}

bool TSybaseProvider::TryLogin(int versionIndex, bool useSettingsFile, int loginIndex) {
  const TDBConnection_Info candidate = Candidates[loginIndex];
  for (bool alternative : {false, true}) {
    // The host-based attempt needs the values from the settings file, so without it only the first
    // attempt is made.
    if (alternative && !useSettingsFile) break;
    SetupConnection(candidate, alternative);
    if (TryConnect()) {
      InUse = candidate;
      LoginIndex = loginIndex;
      UsedSettingsFile = useSettingsFile;
      VersionIndex = versionIndex;
      return true;
    }
  }
  return false;
}

bool TSybaseProvider::TryInstalledVersions(bool useSettingsFile) {
  // Index 1 is checked before 0, and only the first installed one is used: its result is returned
  // whether or not it connects. Login 0 is tried before login 1.
  for (int v : {1, 0}) {
    if (!InstalledSqlAnywhere()[v]) continue;
    LoadServerSettings(v, useSettingsFile);
    return TryLogin(v, useSettingsFile, 0) || TryLogin(v, useSettingsFile, 1);
  }
  return false;
}

QString TSybaseProvider::FindLocalServer() {
  for (const TProcessInfo& p : Processes::List()) {
    QString name = p.name;
    // A name ending in .exe (any case) loses that suffix before the prefix test and the comparison
    // with the two server process names.
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) name.chop(4);
    if (!name.startsWith(QLatin1String("dbsrv"), Qt::CaseInsensitive)) continue;
    if (name.compare(SqlAnywhereServerProcess(0), Qt::CaseInsensitive) != 0 &&
        name.compare(SqlAnywhereServerProcess(1), Qt::CaseInsensitive) != 0)
      continue;
    // The first matching process with a non-empty -n value decides the result; a match without one
    // is passed over.
    const QString server = Processes::ArgumentValue(p.args, QStringLiteral("-n")).trimmed();
    if (!server.isEmpty()) return server;
  }
  return QString();
}

bool TSybaseProvider::Connect() {
  if (IsConnected()) return true;
  if (!LoadLogins()) return false;
  LocalServerName = FindLocalServer();
  // With a local server running, the attempts without the settings file come first and the
  // settings file is used only when they fail; otherwise the settings file is used at once.
  if (!LocalServerName.isEmpty()) return TryInstalledVersions(false) || TryInstalledVersions(true);
  return TryInstalledVersions(true);
}
