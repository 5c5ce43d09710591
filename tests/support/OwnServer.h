#pragma once
// A PostgreSQL server of the test's own: scripts/pgserver in a temporary
// folder, loaded with the clinic schema and the demo clinic. Tests may stop,
// start, freeze (SIGSTOP, as a hung server or a dead network path looks) and
// thaw it without disturbing the tests that share the suite's server.
#include <QString>
#include <QTemporaryDir>

class TestProductFolder;

class OwnServer {
 public:
  OwnServer();
  ~OwnServer();
  OwnServer(const OwnServer&) = delete;
  OwnServer& operator=(const OwnServer&) = delete;

  bool Available() const { return !port_.isEmpty(); }
  const QString& Port() const { return port_; }
  const QString& User() const { return user_; }
  const QString& Password() const { return password_; }

  bool Stop();
  bool Start();
  // Stops (SIGSTOP) or continues every process of the server.
  bool Freeze();
  bool Thaw();
  bool Running() const;
  // Runs SQL through psql as the clinic role (the server must run).
  QString Sql(const QString& sql) const;
  // DBServer.ini and both logins of the folder point at this server; with
  // time limits (seconds, > 0) a hung server shows quickly.
  void Point(TestProductFolder& folder, int loginTimeout = 0, int queryTimeout = 0) const;

 private:
  bool Signal(int signal);
  QTemporaryDir dir_;
  QString port_, user_, password_, socketDir_;
};
