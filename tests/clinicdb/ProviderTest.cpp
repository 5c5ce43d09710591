/*
 * Tests the two database providers against this process's ODBC driver list. The SQL Anywhere
 * provider builds candidate logins from defaults or the settings file, turns each into connection
 * attributes, uses the newest installed driver version and, when a local server process runs,
 * tries it first. Each connection string it tries is kept in Attempts with the password masked.
 * The PostgreSQL provider is checked for its attributes and for how a password with special
 * characters is quoted.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "TestClinic.h"
#include "clinicdb/DbLayer.h"
#include "clinicdb/OdbcConnection.h"
#include "clinicdb/PostgreSqlProvider.h"
#include "clinicdb/SybaseProvider.h"

namespace {

// Registers ODBC drivers under the given names (they are the PostgreSQL
// driver under another name: attempts fail, but are made). The driver
// manager keeps the first driver list folder it sees, so main() points this
// process at its own folder and tests rewrite the list in it.
void RegisterDrivers(const QStringList& names) {
  // Truncate drops the list written by an earlier test, so only the given names count as
  // installed.
  QFile ini(qEnvironmentVariable("ODBCSYSINI") + "/odbcinst.ini");
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
  for (const QString& name : names)
    ini.write(QStringLiteral("[%1]\nDriver=psqlodbcw.so\n\n").arg(name).toUtf8());
}

}  // namespace

TEST(SybaseProvider, DefaultsWithoutSettingsFile) {
  TestProductFolder folder;
  folder.Use();
  // Without a settings file the kind falls back to SQL Anywhere, whose date expression is CURRENT
  // DATE.
  EXPECT_EQ(DatabaseKind(), TDbKind::SqlAnywhere);
  EXPECT_EQ(CurrentDateExpr(), "CURRENT DATE");

  TSybaseProvider provider;
  provider.LoadServerSettings(1, true);
  for (const TDBConnection_Info& c : provider.Candidates) {
    EXPECT_EQ(c.Driver, "SQL Anywhere 17");
    EXPECT_EQ(c.EngineName, "MRO2000");
    EXPECT_EQ(c.CommLinks, "tcpip");
    EXPECT_EQ(c.HostName, "ZEREV-OR");
    EXPECT_EQ(c.Server, "");
  }
  // A second load replaces the candidates: with 0 and false the first one names version 12 and no
  // engine.
  provider.LoadServerSettings(0, false);
  EXPECT_EQ(provider.Candidates[0].Driver, "SQL Anywhere 12");
  EXPECT_EQ(provider.Candidates[0].EngineName, "");
}

TEST(SybaseProvider, ConnectionAttributes) {
  TSybaseProvider provider;
  // The provider keeps this connection; each SetupConnection below rewrites its driver name and
  // attributes.
  TOdbcConnection* c = provider.CreateConnection();
  TDBConnection_Info info;
  info.Driver = "SQL Anywhere 17";
  info.UserName = "dba";
  info.Password = "secret";
  info.EngineName = "MRO2000";
  info.CommLinks = "tcpip";
  info.HostName = "ZEREV-OR";

  provider.SetupConnection(info, false);
  EXPECT_EQ(c->DriverName, "SQL Anywhere 17");
  EXPECT_EQ(c->Attributes, QStringList({"Delphi=Yes", "Server=", "EngineName=MRO2000", "CommLinks=tcpip",
                                        "AutoStop=Yes", "Integrated=No", "Debug=No", "DisableMultiRowFetch=No",
                                        "PrefetchBuffer=2M", "PrefetchRows=200"}));
  provider.SetupConnection(info, true);
  // With true the fourth attribute names the host with port 2638 in place of CommLinks.
  EXPECT_EQ(c->Attributes[3], "Host=ZEREV-OR:2638");

  // Without an engine name, or with neither links nor host: the bookmark
  // parameter alone.
  info.EngineName.clear();
  provider.SetupConnection(info, false);
  EXPECT_EQ(c->Attributes, QStringList({"Delphi=Yes"}));
  info.EngineName = "MRO2000";
  info.CommLinks.clear();
  info.HostName.clear();
  provider.SetupConnection(info, true);
  EXPECT_EQ(c->Attributes, QStringList({"Delphi=Yes"}));

  // UID and PWD are appended after the attributes; the password shows as *** unless true is
  // passed.
  EXPECT_EQ(c->ConnectionString(), "DRIVER={SQL Anywhere 17};Delphi=Yes;UID=dba;PWD=***");
  EXPECT_EQ(c->ConnectionString(true), "DRIVER={SQL Anywhere 17};Delphi=Yes;UID=dba;PWD=secret");
}

TEST(SybaseProvider, NewestInstalledVersionOnlyAndLocalServerFirst) {
  RegisterDrivers({"PostgreSQL Unicode", "SQL Anywhere 12", "SQL Anywhere 17"});
  TestProductFolder folder;
  folder.WriteLogins("dba", "sql", "", "");
  folder.Use();
  EXPECT_EQ(InstalledSqlAnywhere(), (std::array<bool, 2>{true, true}));

  {
    TSybaseProvider provider;
    provider.CreateConnection();
    ASSERT_EQ(TSybaseProvider::FindLocalServer(), "");
    EXPECT_FALSE(provider.Connect());
    // Settings file only: each login plain, then through the host.
    ASSERT_EQ(provider.Attempts.size(), 4);
    for (const QString& a : provider.Attempts) EXPECT_TRUE(a.startsWith("DRIVER={SQL Anywhere 17};")) << a.toStdString();
    EXPECT_TRUE(provider.Attempts[0].contains("EngineName=MRO2000;CommLinks=tcpip;"));
    EXPECT_TRUE(provider.Attempts[1].contains("Host=ZEREV-OR:2638"));
  }

  // A running local server (its name in "-n") makes the first attempts use
  // no server settings at all.
  QTemporaryDir bin;
  const QString server = bin.path() + "/dbsrv17";
  ASSERT_TRUE(QFile::copy("/bin/sh", server));
  QProcess dbsrv;
  // The copy of sh runs under the name dbsrv17 with -n CLINICSRV, which the provider reads into
  // LocalServerName; the trailing ':' keeps the shell from replacing itself with sleep, so the
  // process keeps that name while it waits.
  dbsrv.start(server, {"-c", "sleep 30; :", "-n", "CLINICSRV"});
  ASSERT_TRUE(dbsrv.waitForStarted());
  {
    TSybaseProvider provider;
    provider.CreateConnection();
    EXPECT_FALSE(provider.Connect());
    EXPECT_EQ(provider.LocalServerName, "CLINICSRV");
    // Two attempts against the local server, the first with no server settings at all, come before
    // the same four from the settings file.
    ASSERT_EQ(provider.Attempts.size(), 2 + 4);
    EXPECT_EQ(provider.Attempts[0], "DRIVER={SQL Anywhere 17};Delphi=Yes;UID=dba;PWD=***");
    EXPECT_TRUE(provider.Attempts[2].contains("EngineName=MRO2000"));
  }
  dbsrv.kill();
  dbsrv.waitForFinished();
}

TEST(SybaseProvider, NoInstalledVersionFails) {
  RegisterDrivers({"PostgreSQL Unicode"});
  TestProductFolder folder;
  folder.WriteLogins("dba", "sql", "", "");
  folder.Use();
  EXPECT_EQ(InstalledSqlAnywhere(), (std::array<bool, 2>{false, false}));
  TSybaseProvider provider;
  provider.CreateConnection();
  EXPECT_FALSE(provider.Connect());
  // Without an installed version no connection string is tried at all.
  EXPECT_TRUE(provider.Attempts.isEmpty());
}

TEST(PostgreSqlProvider, ConnectionAttributes) {
  TPostgreSqlProvider provider;
  TOdbcConnection* c = provider.CreateConnection();
  TDBConnection_Info info;
  info.UserName = "mro";
  info.Password = "p;w}d";
  info.PGHostIpAddress = "192.168.10.5";
  info.PGHostName = "clinic-db";
  info.PGPort = "5432";
  provider.SetupConnection(info, false);
  EXPECT_EQ(c->Attributes,
            QStringList({"Driver=PostgreSQL UNICODE", "Server=192.168.10.5", "Port=5432", "Database=mro2000"}));
  provider.SetupConnection(info, true);
  // Without the second argument the server is the IP address; with it, the host name.
  EXPECT_EQ(c->Attributes[1], "Server=clinic-db");
  // The password holds ';' and '}', so it is wrapped in braces with each '}' doubled: p;w}d
  // becomes {p;w}}d}.
  EXPECT_EQ(c->ConnectionString(true),
            "Driver=PostgreSQL UNICODE;Server=clinic-db;Port=5432;Database=mro2000;UID=mro;PWD={p;w}}d}");
}
