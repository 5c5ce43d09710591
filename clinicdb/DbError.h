#pragma once
// The error types of statements and connections, below the query object and
// the connection so that both can raise and catch them.
#include <QString>
#include <stdexcept>

class QSqlError;

// The one error type of statement errors, carrying the driver's text.
class EDbError : public std::runtime_error {
 public:
  explicit EDbError(const QString& message);
  const QString& Message() const { return message_; }

 private:
  QString message_;
};

// An ODBC error as the driver raised it, before the query object turned it
// into its general error. It reaches callers only when a statement failed
// again after a reconnect.
class EOdbcError : public EDbError {
 public:
  using EDbError::EDbError;
  // The server did not answer within the statement time limit.
  bool TimedOut = false;
};

// The driver's error text of a Qt SQL error.
QString OdbcErrorText(const QSqlError& error);
