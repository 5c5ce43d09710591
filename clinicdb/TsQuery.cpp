#include "clinicdb/TsQuery.h"

#include <QSqlError>
#include <functional>
#include <memory>
#include <vector>

#include "clinicdb/DbLayer.h"
#include "clinicdb/LogMan.h"
#include "clinicdb/DbProvider.h"
#include "clinicdb/OdbcConnection.h"
#include "clinicdb/PostgreSqlProvider.h"
#include "clinicdb/ReconnectProbe.h"
#include "clinicdb/SybaseProvider.h"
#include "clinicdb/TextHelpers.h"

QString TField::AsString() const {
  if (value_.isNull()) return QString();
  if (value_.metaType().id() == QMetaType::QDateTime)
    return value_.toDateTime().toString(DateFormats::DateFormat() + QLatin1Char(' ') + DateFormats::TimeFormat());
  if (value_.metaType().id() == QMetaType::QDate) return DateFormats::FormatDate(value_.toDate());
  if (value_.metaType().id() == QMetaType::QTime) return DateFormats::FormatTime(value_.toTime());
  return value_.toString();
}

int TField::AsInteger() const {
  bool ok = false;
  const int v = value_.toInt(&ok);
  if (ok) return v;
  const double d = value_.toString().trimmed().toDouble(&ok);
  return ok ? static_cast<int>(d) : 0;
}

double TField::AsFloat() const { return value_.toDouble(); }

TDateTime TField::AsDateTime() const {
  if (value_.isNull()) return 0;
  if (value_.metaType().id() == QMetaType::QDate) return ToTDateTime(value_.toDate().startOfDay());
  return ToTDateTime(value_.toDateTime());
}

// Process-wide connection state shared by all query objects.
namespace {
struct SharedState {
  std::vector<TtsQuery*> live;
  std::unique_ptr<TDbProvider> provider;
  TOdbcConnection* connection = nullptr;
  long long statements = 0;
  // An attempt with the settings of the last connection that worked (with
  // its password), for the probe while the server is away.
  std::function<bool()> lastGood;
  TReconnectProbe probe;
  bool inTransaction = false;
  bool transactionBroken = false;  // a statement of it failed
  bool transactionLost = false;    // ... because the connection was lost
};
SharedState& Shared() {
  static SharedState state;
  return state;
}
QString LostConnectionText(const QString& reason) {
  return QStringLiteral("데이터베이스 서버와의 연결이 끊어졌고 다시 연결하지 못했습니다: ") + reason;
}

// Connects the shared connection again. While an outage is on and the probe
// has not reached the server, nothing is tried and the outage's reason is
// raised at once; a server that hung (serverHung) is not tried either, the
// probe is started instead.
void Reconnect(bool serverHung) {
  SharedState& s = Shared();
  if (s.probe.Blocking()) throw EDbError(LostConnectionText(s.probe.Reason()));
  if (!serverHung && s.provider->Connect()) {
    s.lastGood = s.connection->ProbeAttempt();
    if (s.probe.Active()) {
      s.probe.End();
      NotifyDatabaseState(true, QString());
    }
    return;
  }
  QString reason;
  if (serverHung) {
    reason = QStringLiteral("the server did not answer within %1 s").arg(DatabaseTimeouts().Query);
  } else {
    LogConnectAttempts(*s.provider);
    reason = s.provider->RoundReason();
    if (reason.isEmpty()) reason = QStringLiteral("the driver gave no reason");
  }
  const bool started = !s.probe.Active();
  s.probe.Begin(s.lastGood, reason);
  if (started) NotifyDatabaseState(false, reason);
  throw EDbError(LostConnectionText(reason));
}

}  // namespace

TtsQuery::TtsQuery() {
  SharedState& s = Shared();
  if (!s.provider) {
    if (DatabaseKind() == TDbKind::PostgreSql)
      s.provider = std::make_unique<TPostgreSqlProvider>();
    else
      s.provider = std::make_unique<TSybaseProvider>();
  }
  if (!s.connection) {
    s.connection = s.provider->CreateConnection();
    s.connection->IsolationLevel = 1;
    s.connection->LoginTimeout = DatabaseTimeouts().Login;
    s.connection->QueryTimeout = DatabaseTimeouts().Query;
    s.connection->OnBeforeDisconnect = [] {
      for (TtsQuery* q : Shared().live) q->RememberAndClose();
    };
  }
  s.live.push_back(this);
}

TtsQuery::~TtsQuery() {
  query_.reset();
  SharedState& s = Shared();
  std::erase(s.live, this);
  if (s.live.empty()) {
    s.inTransaction = false;
    s.transactionBroken = false;
    s.probe.End();
    s.lastGood = nullptr;
    s.provider->DestroyConnection();
    s.connection = nullptr;
    s.provider.reset();
  }
}

namespace {

// BEGIN, COMMIT or ROLLBACK on the shared connection under the statement time
// limit. Empty when it worked, else the error; hung tells that the server did
// not answer in time (its sockets are shut down by then).
QString RunControl(const char* what, const std::function<bool(QSqlDatabase&)>& call, bool& hung) {
  SharedState& s = Shared();
  QSqlDatabase db = s.connection->Database();
  bool ok = false;
  ++s.statements;
  hung = s.connection->RunWatched([&] { ok = call(db); });
  if (ok && !hung) return QString();
  QString message = OdbcErrorText(db.lastError());
  if (hung)
    message = QStringLiteral("no answer from the database server within %1 s (%2)")
                  .arg(DatabaseTimeouts().Query)
                  .arg(message.isEmpty() ? QStringLiteral("connection closed") : message);
  else if (message.isEmpty())
    message = QStringLiteral("the driver gave no reason");
  QueryErrorLog().Write(QStringLiteral("[ExecSQL] ") + message, QString::fromLatin1(what));
  return message;
}

}  // namespace

void TtsQuery::StartTransaction() {
  SharedState& s = Shared();
  if (!s.connection) throw EDbError(QStringLiteral("no query object, no connection"));
  if (s.inTransaction) throw EDbError(QStringLiteral("a transaction is already open"));
  if (!s.connection->Connected()) Reconnect(false);
  const auto begin = [](QSqlDatabase& db) { return db.transaction(); };
  bool hung = false;
  QString error = RunControl("BEGIN", begin, hung);
  if (!error.isEmpty() && (hung || IsConnectionLost(error))) {
    // Nothing is open yet, so the connection may be made again once; a server
    // that did not answer is left to the probe.
    s.connection->Disconnect();
    Reconnect(hung);
    ReopenOthers(nullptr);
    error = RunControl("BEGIN", begin, hung);
    if (hung) {
      s.connection->Disconnect();
      Reconnect(true);
    }
  }
  if (!error.isEmpty()) throw EDbError(error);
  s.inTransaction = true;
  s.transactionBroken = false;
  s.transactionLost = false;
}

void TtsQuery::Commit() {
  SharedState& s = Shared();
  if (!s.inTransaction) throw EDbError(QStringLiteral("no open transaction"));
  if (s.transactionBroken) {
    Rollback();
    throw EDbError(QStringLiteral("a statement of the transaction failed; nothing was written"));
  }
  bool hung = false;
  const QString error = RunControl("COMMIT", [](QSqlDatabase& db) { return db.commit(); }, hung);
  if (!error.isEmpty()) {
    // Whether the server wrote it is unknown after a lost answer; the
    // connection is made again for the next statement either way.
    if (hung || IsConnectionLost(error)) s.transactionLost = true;
    Rollback();
    if (hung) {
      try {
        Reconnect(true);  // starts the probe: later statements fail at once
      } catch (const EDbError&) {
      }
    }
    throw EDbError(error);
  }
  s.inTransaction = false;
}

void TtsQuery::Rollback() {
  SharedState& s = Shared();
  if (!s.inTransaction) return;
  s.inTransaction = false;
  s.transactionBroken = false;
  if (!s.connection) return;
  if (s.transactionLost) {
    // The server has rolled it back; the next statement connects again.
    s.transactionLost = false;
    s.connection->Disconnect();
    return;
  }
  if (!s.connection->Connected()) return;
  bool hung = false;
  const QString error = RunControl("ROLLBACK", [](QSqlDatabase& db) { return db.rollback(); }, hung);
  if (error.isEmpty()) return;
  // The server ends the transaction with the connection.
  s.connection->Disconnect();
  if (hung) {
    try {
      Reconnect(true);
    } catch (const EDbError&) {
    }
  }
}

bool TtsQuery::InTransaction() { return Shared().inTransaction; }

TDbProvider* TtsQuery::Provider() { return Shared().provider.get(); }
int TtsQuery::LiveCount() { return static_cast<int>(Shared().live.size()); }
long long TtsQuery::StatementCount() { return Shared().statements; }

bool TtsQuery::Connected() const { return Shared().connection && Shared().connection->Connected(); }

void TtsQuery::Close() {
  query_.reset();
  record_.clear();
  eof_ = true;
  recNo_ = 0;
}

void TtsQuery::RememberAndClose() {
  rememberedRecNo_ = recNo_;
  Close();
}

void TtsQuery::OpenQuery() { Run(LastOp::Opened); }
void TtsQuery::ExecQuery() { Run(LastOp::Executed); }

void TtsQuery::Run(LastOp op) {
  lastOp_ = op;
  SharedState& s = Shared();
  if (s.inTransaction && !s.connection->Connected()) {
    s.transactionBroken = true;
    throw EDbError(QStringLiteral("the connection of the open transaction is gone"));
  }
  if (!s.connection->Connected()) Reconnect(false);
  if (!s.lastGood) s.lastGood = s.connection->ProbeAttempt();

  const bool select = op == LastOp::Opened;
  QString text = Text();
  if (IsStatementLoggingOn() && (!select || text.contains(QStringLiteral("INSERT"), Qt::CaseInsensitive)))
    text += QLatin1Char('\n') +
            QStringLiteral("; INSERT INTO QUERYLOG(QUERYTEXT) VALUES(%1);").arg(QuotedStr(Text()));

  const QString logPrefix = select ? QStringLiteral("[Open] ") : QStringLiteral("[ExecSQL] ");
  bool hung = false;
  try {
    RunOnce(text, select);
    return;
  } catch (const EOdbcError& e) {
    hung = e.TimedOut;
    QueryErrorLog().Write(logPrefix + e.Message(), text);
    if (s.inTransaction) {
      s.transactionBroken = true;
      if (hung || IsConnectionLost(e.Message())) s.transactionLost = true;
    }
    if (s.inTransaction || (!hung && !IsConnectionLost(e.Message()))) throw EDbError(e.Message());
  }
  // The connection was lost: reconnect once and run again. An error now
  // reaches the caller as the driver raised it. A server that did not answer
  // is not waited for again: the probe finds out when it is back.
  s.connection->Disconnect();
  Reconnect(hung);
  ReopenOthers(this);
  try {
    RunOnce(text, select);
  } catch (const EOdbcError& e) {
    QueryErrorLog().Write(logPrefix + e.Message(), text);
    throw;
  }
}

void TtsQuery::RunOnce(const QString& text, bool select) {
  Close();
  QSqlQuery& q = query_.emplace(Shared().connection->Database());
  q.setForwardOnly(true);
  ++Shared().statements;
  bool ok = false;
  const bool timedOut = Shared().connection->RunWatched([&] {
    ok = q.exec(text);
    if (ok && select && q.isSelect()) {
      record_ = q.record();
      eof_ = !q.next();
      recNo_ = eof_ ? 0 : 1;
    }
  });
  if (!ok || timedOut) {
    const QSqlError err = q.lastError();
    query_.reset();
    QString message = OdbcErrorText(err);
    if (timedOut)
      message = QStringLiteral("no answer from the database server within %1 s (%2)")
                    .arg(DatabaseTimeouts().Query)
                    .arg(message.isEmpty() ? QStringLiteral("connection closed") : message);
    EOdbcError error(message);
    error.TimedOut = timedOut;
    throw error;
  }
}

void TtsQuery::ReopenOthers(const TtsQuery* except) {
  const std::vector<TtsQuery*> live = Shared().live;  // a re-open may not change the list, but be safe
  for (TtsQuery* q : live) {
    if (q == except || q->Active() || q->SQL.isEmpty() || q->lastOp_ != LastOp::Opened) continue;
    const int recNo = q->rememberedRecNo_;
    try {
      q->OpenQuery();
      q->MoveTo(recNo);
    } catch (const EDbError&) {
      // Already logged; that query stays closed and this statement goes on.
    }
  }
}

void TtsQuery::MoveTo(int recNo) {
  while (!eof_ && recNo_ < recNo) Next();
}

void TtsQuery::First() {
  if (recNo_ <= 1) return;
  // Forward-only results cannot move back: run the statement again.
  OpenQuery();
}

void TtsQuery::Next() {
  if (eof_ || !query_) return;
  // The native client fetches rows as they are read: a fetch can wait on
  // the server as a statement does.
  SharedState& s = Shared();
  bool more = false;
  const bool timedOut = s.connection->RunWatched([&] { more = query_->next(); });
  if (timedOut) {
    // The rows not read yet are lost with the connection: an error, not a
    // shorter result.
    Close();
    const QString message =
        QStringLiteral("no answer from the database server within %1 s (fetching rows)").arg(DatabaseTimeouts().Query);
    QueryErrorLog().Write(QStringLiteral("[Open] ") + message, Text());
    if (s.inTransaction) {
      s.transactionBroken = true;
      s.transactionLost = true;
      throw EDbError(message);
    }
    s.connection->Disconnect();
    Reconnect(true);  // starts the probe and throws
  }
  if (more) {
    ++recNo_;
  } else {
    eof_ = true;
  }
}

TField TtsQuery::FieldByName(const QString& name) const {
  const int index = record_.indexOf(name);
  if (index < 0) throw EDbError(QStringLiteral("Field '%1' not found").arg(name));
  return Fields(index);
}

TField TtsQuery::Fields(int index) const {
  if (!query_ || eof_ || index < 0 || index >= record_.count()) {
    if (index < 0 || index >= record_.count())
      throw EDbError(QStringLiteral("Field index %1 out of range").arg(index));
    return TField(QVariant());
  }
  return TField(query_->value(index));
}
