/*
 * Keeps the message as a QString, and prefers the database's trimmed error text over the driver's.
 */
#include "clinicdb/DbError.h"

#include <QSqlError>

EDbError::EDbError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}

QString OdbcErrorText(const QSqlError& error) {
  const QString db = error.databaseText().trimmed();
  return db.isEmpty() ? error.driverText().trimmed() : db;
}
