/*
 * Runs a private PostgreSQL server through scripts/pgserver in a temporary folder and lets tests
 * drive it. The constructor starts the server and reads the role, password and socket folder from
 * the env file the script writes. It then loads the clinic and demo schemas and keeps the port
 * only when every step succeeded. Stop, Start, Freeze and Thaw all act on the same data folder,
 * and freezing works by signalling the postmaster and its children found through /proc. Sql and
 * Point reuse the stored port, role and socket folder.
 */
#include "OwnServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>

#include "TestClinic.h"

namespace {

QString Script() { return QStringLiteral(ZN_SOURCE_DIR "/scripts/pgserver"); }

// Runs the script under bash and waits up to three minutes. A timeout returns false without a test
// failure, while a non-zero exit adds a failure carrying the script's standard error. When out is
// given it receives the trimmed standard output, which for start is the port.
bool RunScript(const QStringList& args, QString* out = nullptr) {
  QProcess p;
  p.start(QStringLiteral("bash"), QStringList{Script()} + args);
  if (!p.waitForFinished(180000)) return false;
  if (out) *out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  if (p.exitCode() != 0) ADD_FAILURE() << QString::fromUtf8(p.readAllStandardError()).toStdString();
  return p.exitCode() == 0;
}

// The value of one "export NAME=value" line of the server's env file.
QString EnvValue(const QString& env, const QString& name) {
  // MultilineOption lets ^ and $ match at each line, and one surrounding pair of single quotes is
  // stripped, so export ZN_TEST_PGUSER='mro' yields mro; a missing name yields an empty string.
  const QRegularExpression line(QStringLiteral("^export %1=(.*)$").arg(name), QRegularExpression::MultilineOption);
  QString value = line.match(env).captured(1).trimmed();
  if (value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\''))) value = value.mid(1, value.size() - 2);
  return value;
}

// The postmaster and its children.
QList<qint64> ServerProcesses(const QString& dataDir) {
  QFile pidFile(dataDir + QStringLiteral("/postmaster.pid"));
  if (!pidFile.open(QIODevice::ReadOnly)) return {};
  // The first line of postmaster.pid is the postmaster's PID; without the file the list is empty,
  // so Running() is false and signals reach nothing. Children are found by the PPid line of each
  // /proc entry's status, so only direct children are added.
  const qint64 postmaster = QString::fromLatin1(pidFile.readLine()).trimmed().toLongLong();
  QList<qint64> result{postmaster};
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    QFile status(QStringLiteral("/proc/%1/status").arg(entry));
    if (!status.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& l : status.readAll().split('\n'))
      if (l.startsWith("PPid:") && l.mid(5).trimmed().toLongLong() == postmaster) result << entry.toLongLong();
  }
  return result;
}

}  // namespace

OwnServer::OwnServer() {
  // The server runs as the postgres user when the tests run as root: it must
  // reach its folder.
  QFile::setPermissions(dir_.path(), QFile::permissions(dir_.path()) | QFile::ExeOther | QFile::ReadOther);
  QString port;
  if (!RunScript({QStringLiteral("start"), dir_.path() + QStringLiteral("/pg")}, &port)) return;
  QFile envFile(dir_.path() + QStringLiteral("/pg/env"));
  if (!envFile.open(QIODevice::ReadOnly)) return;
  const QString env = QString::fromUtf8(envFile.readAll());
  user_ = EnvValue(env, QStringLiteral("ZN_TEST_PGUSER"));
  password_ = EnvValue(env, QStringLiteral("ZN_TEST_PGPASSWORD"));
  socketDir_ = EnvValue(env, QStringLiteral("ZN_TEST_PGSOCKETDIR"));
  if (!RunScript({QStringLiteral("load"), dir_.path() + QStringLiteral("/pg"), SchemaDir() + QStringLiteral("/clinic.sql"),
                  SchemaDir() + QStringLiteral("/demo.sql")}))
    return;
  // Set last, so a failed start, env read or load leaves Available() false.
  port_ = port;
}

OwnServer::~OwnServer() {
  // Continued first so that a server left frozen can act on the stop request.
  Thaw();
  RunScript({QStringLiteral("stop"), dir_.path() + QStringLiteral("/pg")});
}

bool OwnServer::Stop() {
  Thaw();
  return RunScript({QStringLiteral("stop"), dir_.path() + QStringLiteral("/pg")});
}

bool OwnServer::Start() { return RunScript({QStringLiteral("start"), dir_.path() + QStringLiteral("/pg")}); }

bool OwnServer::Running() const { return !ServerProcesses(dir_.path() + QStringLiteral("/pg/data")).isEmpty(); }

bool OwnServer::Signal(int signal) {
  const QList<qint64> pids = ServerProcesses(dir_.path() + QStringLiteral("/pg/data"));
  for (qint64 pid : pids) ::kill(static_cast<pid_t>(pid), signal);
  return !pids.isEmpty();
}

bool OwnServer::Freeze() { return Signal(SIGSTOP); }
bool OwnServer::Thaw() { return Signal(SIGCONT); }

QString OwnServer::Sql(const QString& sql) const {
  QProcess psql;
  psql.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
                                      QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"),
                                      socketDir_, QStringLiteral("-p"), port_, QStringLiteral("-U"), user_,
                                      QStringLiteral("-d"), QStringLiteral("mro2000"), QStringLiteral("-c"),
                                      QStringLiteral("SET client_min_messages = warning;") + sql});
  psql.waitForFinished(60000);
  EXPECT_EQ(psql.exitCode(), 0) << QString::fromUtf8(psql.readAllStandardError()).toStdString();
  return QString::fromUtf8(psql.readAllStandardOutput()).trimmed();
}

void OwnServer::Point(TestProductFolder& folder, int loginTimeout, int queryTimeout) const {
  QString ini = QStringLiteral("[Connection Config]\nDBMSKind=POSTGRESQL\nPGHostIpAddress=127.0.0.1\nPGPort=%1\n").arg(port_);
  if (loginTimeout > 0) ini += QStringLiteral("LoginTimeout=%1\n").arg(loginTimeout);
  if (queryTimeout > 0) ini += QStringLiteral("QueryTimeout=%1\n").arg(queryTimeout);
  folder.WriteDbServerIni(ini);
  folder.WriteLogins(user_, password_, user_, password_);
}
