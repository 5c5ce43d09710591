/*
 * Supports tests against the shared PostgreSQL server: its address comes once from ZN_TEST_PG*
 * environment variables, and administrative SQL goes through psql on its socket. Product folders
 * live in a temporary directory and receive settings files that point at that server.
 * TestClinicSchema builds an isolated clinic per test, a schema plus a login role whose
 * search_path is that schema, and drops both on destruction. A test writes DBServer.ini and
 * dblogin.ini into a TestProductFolder, then calls Use() so the process environment and database
 * layer pick them up.
 */
#include "TestClinic.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <atomic>

#include "clinicdb/DbLayer.h"

const TestServer& TestServer::Get() {
  // Read once on first call, with defaults for host, user and database; an empty port makes
  // Available() false.
  static const TestServer server = [] {
    TestServer s;
    s.host = qEnvironmentVariable("ZN_TEST_PGHOST", QStringLiteral("127.0.0.1"));
    s.port = qEnvironmentVariable("ZN_TEST_PGPORT");
    s.user = qEnvironmentVariable("ZN_TEST_PGUSER", QStringLiteral("mro"));
    s.password = qEnvironmentVariable("ZN_TEST_PGPASSWORD");
    s.database = qEnvironmentVariable("ZN_TEST_PGDATABASE", QStringLiteral("mro2000"));
    s.socketDir = qEnvironmentVariable("ZN_TEST_PGSOCKETDIR");
    s.restartCommand = qEnvironmentVariable("ZN_TEST_PG_RESTART");
    return s;
  }();
  return server;
}

QString SchemaDir() { return QStringLiteral(ZN_SOURCE_DIR "/schema"); }

namespace {

// Shared psql arguments give no psqlrc, quiet unaligned tuples-only output, and a stop on the
// first error so the exit code reports it. A failure is recorded with the arguments and standard
// error, but the trimmed output is still returned.
QString RunPsql(const QStringList& extra) {
  const TestServer& s = TestServer::Get();
  QProcess psql;
  QStringList args = {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
                      QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), s.socketDir,
                      QStringLiteral("-p"), s.port, QStringLiteral("-U"), s.user, QStringLiteral("-d"), s.database};
  psql.start(QStringLiteral("psql"), args + extra);
  psql.waitForFinished(60000);
  const QString out = QString::fromUtf8(psql.readAllStandardOutput()).trimmed();
  const QString err = QString::fromUtf8(psql.readAllStandardError()).trimmed();
  EXPECT_EQ(psql.exitCode(), 0) << "psql " << extra.join(' ').toStdString() << "\n" << err.toStdString();
  return out;
}

}  // namespace

QString Psql(const QString& sql, const QString& searchPath) {
  // The search_path is set in the same -c text, so it holds for the given statements only.
  return RunPsql({QStringLiteral("-c"), QStringLiteral("SET client_min_messages = warning; SET search_path = ") +
                                            searchPath + QStringLiteral(";") + sql});
}

void LoadSchemaFile(const QString& fileName, const QString& schema) {
  // psql runs the -c and then the -f in one session, so the file's unqualified objects are created
  // in the given schema.
  RunPsql({QStringLiteral("-c"),
           QStringLiteral("SET client_min_messages = warning; SET search_path = %1;").arg(schema),
           QStringLiteral("-f"), SchemaDir() + QLatin1Char('/') + fileName});
}

QString UniqueName(const QString& prefix) {
  static std::atomic<int> counter{0};
  // Process ID modulo 100000 plus an atomic counter: prefix clinic, PID 123456 and counter 0 give
  // clinic23456_0.
  return QStringLiteral("%1%2_%3").arg(prefix).arg(QCoreApplication::applicationPid() % 100000).arg(counter++);
}

QString UniqueAddress() {
  static std::atomic<int> counter{0};
  const qint64 pid = QCoreApplication::applicationPid();
  const int n = counter++;
  return QStringLiteral("10.%1.%2.%3").arg((pid >> 8) & 0xFF).arg(pid & 0xFF).arg(n % 250 + 1);
}

TestProductFolder::TestProductFolder() {
  QDir().mkpath(Base() + QStringLiteral("/Etc"));
  QDir().mkpath(System());
  QDir().mkpath(Runtime());
  // Owner-only, as an XDG runtime folder is required to be.
  QFile::setPermissions(Runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // No internet state check: the connection message is then deterministic.
  QFile ini(System() + QStringLiteral("/MRO2000.ini"));
  if (ini.open(QIODevice::WriteOnly)) ini.write("[ISINTERNET]\nDO NOT CHECK INTERNET=1\n");
}

void TestProductFolder::WriteDbServerIni(const QString& contents) {
  QFile f(Base() + QStringLiteral("/DBServer.ini"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(contents.toUtf8());
}

void TestProductFolder::WriteLoginIni(const QString& contents, int mode) {
  const QString path = Base() + QStringLiteral("/Etc/dblogin.ini");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(contents.toUtf8());
  f.close();
  QFile::Permissions p;
  // Only these four bits are carried over: 0600 gives owner read and write, 0644 adds group and
  // other read, and any other bit is ignored.
  if (mode & 0400) p |= QFile::ReadOwner;
  if (mode & 0200) p |= QFile::WriteOwner;
  if (mode & 0040) p |= QFile::ReadGroup;
  if (mode & 0004) p |= QFile::ReadOther;
  QFile::setPermissions(path, p);
}

void TestProductFolder::WriteLogins(const QString& user0, const QString& password0, const QString& user1,
                                    const QString& password1) {
  // The four-argument arg substitutes in one pass, so a % sequence inside a user or password is
  // not replaced again.
  WriteLoginIni(QStringLiteral("[Login0]\nUser=%1\nPassword=%2\n[Login1]\nUser=%3\nPassword=%4\n")
                    .arg(user0, password0, user1, password1));
}

void TestProductFolder::PointAtTestServer(const QString& port) {
  const TestServer& s = TestServer::Get();
  WriteDbServerIni(QStringLiteral("[Connection Config]\nDBMSKind=POSTGRESQL\nPGHostIpAddress=%1\nPGPort=%2\n")
                       .arg(s.host, port.isEmpty() ? s.port : port));
  WriteLogins(s.user, s.password, s.user, s.password);
}

void TestProductFolder::Use() const {
  qputenv("MRO2000_HOME", Base().toUtf8());
  qputenv("ZN_SYSTEM_DIR", System().toUtf8());
  qputenv("XDG_RUNTIME_DIR", Runtime().toUtf8());
  InitDatabaseLayer();
}

void TestProductFolder::UseClinic(const TestClinicSchema& clinic) {
  PointAtTestServer();
  // Overrides the logins just written: the first login becomes the clinic role, and the second is
  // left with empty user and password.
  WriteLogins(clinic.Role(), clinic.Password(), "", "");
  Use();
}

TestClinicSchema::TestClinicSchema(const QStringList& dropTables) {
  // Lower case because PostgreSQL folds unquoted identifiers, so the later unquoted references
  // resolve to this schema.
  schema_ = UniqueName(QStringLiteral("clinic")).toLower();
  role_ = schema_ + QStringLiteral("_user");
  password_ = QString::number(QRandomGenerator::global()->generate64(), 36);
  // Grants on the shared objects from two test processes at once fail
  // ("tuple concurrently updated"): one clinic set-up at a time.
  Psql(QStringLiteral("SELECT pg_advisory_xact_lock(7447);"
                      "CREATE SCHEMA %1; CREATE ROLE %2 LOGIN PASSWORD '%3'; GRANT ALL ON SCHEMA %1 TO %2;"
                      "ALTER ROLE %2 IN DATABASE %4 SET search_path = %1;"
                      "ALTER DEFAULT PRIVILEGES IN SCHEMA %1 GRANT ALL ON TABLES TO %2;"
                      "ALTER DEFAULT PRIVILEGES IN SCHEMA %1 GRANT ALL ON SEQUENCES TO %2;"
                      // The clinic-wide options are read from DBA.FOPTION by name.
                      "GRANT USAGE ON SCHEMA dba TO %2; GRANT SELECT ON dba.FOPTION TO %2;")
           .arg(schema_, role_, password_, TestServer::Get().database));
  LoadSchemaFile(QStringLiteral("clinic.sql"), schema_);
  // Each named table is dropped separately inside the new schema; a missing one fails the test.
  for (const QString& t : dropTables) Psql(QStringLiteral("DROP TABLE %1;").arg(t), schema_);
}

TestClinicSchema::~TestClinicSchema() {
  // As in the constructor, the one -c string runs as one transaction and holds the lock to its
  // end. The role's grants and default privileges are revoked before DROP ROLE because PostgreSQL
  // refuses to drop a role that still holds privileges.
  Psql(QStringLiteral("SELECT pg_advisory_xact_lock(7447);"
                      "ALTER DEFAULT PRIVILEGES IN SCHEMA %1 REVOKE ALL ON TABLES FROM %2;"
                      "ALTER DEFAULT PRIVILEGES IN SCHEMA %1 REVOKE ALL ON SEQUENCES FROM %2;"
                      "REVOKE ALL ON dba.FOPTION FROM %2; REVOKE ALL ON SCHEMA dba FROM %2;"
                      "DROP SCHEMA %1 CASCADE; DROP ROLE %2;")
           .arg(schema_, role_));
}

QString ReadText(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(f.readAll());
}

int LineCount(const QString& path) {
  const QString text = ReadText(path);
  // Counts newline characters, so text without a final newline, such as two lines with one newline
  // between them, counts as 1.
  return text.isEmpty() ? 0 : static_cast<int>(text.count(QLatin1Char('\n')));
}
