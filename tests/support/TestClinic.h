#pragma once
// Fixtures for tests against the PostgreSQL server that scripts/test starts:
// its address from the environment, product folders that point the programs
// at it, and administrative SQL run through psql (never through the
// connection under test).
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

struct TestServer {
  QString host, port, user, password, database, socketDir, restartCommand;
  static const TestServer& Get();
  bool Available() const { return !port.isEmpty(); }
};

// Skips the current test when no test server is configured.
#define REQUIRE_TEST_SERVER()                                                          \
  do {                                                                                  \
    if (!TestServer::Get().Available()) GTEST_SKIP() << "no test server (scripts/test)"; \
  } while (0)

// Runs SQL through psql on the server's socket as the clinic role; fails the
// test on error. Returns psql's unaligned, tuples-only output (trimmed).
QString Psql(const QString& sql, const QString& searchPath = QStringLiteral("dba, public"));
// Loads a file of schema/ into the given schema of the test database.
void LoadSchemaFile(const QString& fileName, const QString& schema);
QString SchemaDir();

// A name unique to this test process, for keys, PCIDs and addresses.
QString UniqueName(const QString& prefix);
// A 10.x.y.z address unique to this test process and counter.
QString UniqueAddress();

// A product folder (MRO2000_HOME) and system folder for one test, with
// DBServer.ini pointing at the test server and Etc/dblogin.ini (mode 600)
// holding the test role as both logins. Use() exports them to this process
// and re-reads the database settings.
class TestProductFolder {
 public:
  TestProductFolder();
  QString Base() const { return dir_.path() + QStringLiteral("/MRO2000"); }
  QString System() const { return dir_.path() + QStringLiteral("/system"); }
  QString Runtime() const { return dir_.path() + QStringLiteral("/run"); }
  QString Root() const { return dir_.path(); }

  void WriteDbServerIni(const QString& contents);
  // Writes Etc/dblogin.ini with the given text and permissions (octal, e.g. 0600).
  void WriteLoginIni(const QString& contents, int mode = 0600);
  void WriteLogins(const QString& user0, const QString& password0, const QString& user1, const QString& password1);
  // DBServer.ini for the test server (port overridable to reach nothing).
  void PointAtTestServer(const QString& port = QString());
  void Use() const;
  // Points at the test server as the given clinic's role, and uses it.
  void UseClinic(const class TestClinicSchema& clinic);

 private:
  QTemporaryDir dir_;
};

// A schema of its own with the clinic tables, reached through a role of its
// own whose search_path is that schema: a separate clinic on the same server.
// Statements that name DBA.FOPTION still read the shared clinic's options.
class TestClinicSchema {
 public:
  explicit TestClinicSchema(const QStringList& dropTables = {});
  ~TestClinicSchema();
  const QString& Schema() const { return schema_; }
  const QString& Role() const { return role_; }
  const QString& Password() const { return password_; }
  QString Sql(const QString& sql) const { return Psql(sql, schema_); }

 private:
  QString schema_, role_, password_;
};

// Reads a whole file as UTF-8.
QString ReadText(const QString& path);
// The number of lines of a file (0 when missing).
int LineCount(const QString& path);
