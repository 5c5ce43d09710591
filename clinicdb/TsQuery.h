#pragma once
// The query object every statement of the system runs through. All query
// objects share one connection (made by the first, dropped with the last);
// a statement that fails because the connection was lost reconnects once,
// re-opens the other open queries at their records and runs again.
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "clinicdb/DbError.h"
#include "platform/DateTime.h"

class TDbProvider;

class TField {
 public:
  explicit TField(QVariant value) : value_(std::move(value)) {}
  bool IsNull() const { return value_.isNull(); }
  QString AsString() const;
  int AsInteger() const;  // numbers and numeric text; 0 otherwise
  double AsFloat() const;
  TDateTime AsDateTime() const;
  const QVariant& Value() const { return value_; }

 private:
  QVariant value_;
};

class TtsQuery {
 public:
  TtsQuery();
  ~TtsQuery();
  TtsQuery(const TtsQuery&) = delete;
  TtsQuery& operator=(const TtsQuery&) = delete;

  // The statement as a list of lines.
  QStringList SQL;

  // Runs a statement that returns rows and moves to the first row.
  void OpenQuery();
  // Runs a statement without result set.
  void ExecQuery();
  void Close();

  bool Active() const { return query_.has_value() && query_->isSelect(); }
  bool Eof() const { return eof_; }
  void First();
  void Next();
  // 1-based number of the current record; 0 without one.
  int RecNo() const { return recNo_; }
  int FieldCount() const { return record_.count(); }
  // Case-insensitive; throws EDbError for an unknown field.
  TField FieldByName(const QString& name) const;
  TField Fields(int index) const;

  // The shared connection's state.
  bool Connected() const;

  // The statement text: the lines joined with line breaks.
  QString Text() const { return SQL.join(QLatin1Char('\n')); }

  // One transaction on the shared connection (a query object must exist).
  // While it is open a lost connection is not made again: the statement
  // fails, and so does Commit, so no part of the transaction is written on
  // its own. StartTransaction and Commit throw EDbError; Commit ends the
  // transaction (rolled back) when it fails; Rollback never throws.
  static void StartTransaction();
  static void Commit();
  static void Rollback();
  static bool InTransaction();

  // The shared provider (created with the first query object).
  static TDbProvider* Provider();
  static int LiveCount();
  // Statements sent to the server by all query objects (for diagnostics).
  static long long StatementCount();

 private:
  enum class LastOp { None, Opened, Executed };
  void Run(LastOp op);
  // Throws EOdbcError.
  void RunOnce(const QString& text, bool select);
  void MoveTo(int recNo);
  void RememberAndClose();
  static void ReopenOthers(const TtsQuery* except);

  std::optional<QSqlQuery> query_;
  QSqlRecord record_;
  bool eof_ = true;
  int recNo_ = 0;
  LastOp lastOp_ = LastOp::None;
  int rememberedRecNo_ = 0;
};
