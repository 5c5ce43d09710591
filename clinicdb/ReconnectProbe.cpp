/*
 * Runs connection attempts on a background thread while the server is unreachable. Begin replaces
 * any running probe, and Run repeats the attempt every interval until one succeeds or Stop is
 * called. stop_ is shared under mutex_. reachable_ and attempts_ are atomics read by the program's
 * thread. ODBC attempts carry their connection string in a shared object that wipes the password
 * when the last copy goes.
 */
#include "clinicdb/ReconnectProbe.h"

#include <algorithm>
#include <memory>

#include <sql.h>
#include <sqlext.h>

namespace {

// One connection attempt through the driver manager, closed again at once.
bool CanConnect(std::string text, int loginTimeoutSec) {
  // The text is taken by value, so this function owns a copy it can wipe on every return path.
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  bool connected = false;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) {
    // Wiped also when no environment could be made.
    std::fill(text.begin(), text.end(), '\0');
    return false;
  }
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
    if (loginTimeoutSec > 0)
      SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(loginTimeoutSec)),
                        0);
    // Receives the completed connection string from the driver manager; it is not used after the
    // call.
    SQLCHAR out[1024];
    SQLSMALLINT outLength = 0;
    const SQLRETURN rc = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, out,
                                          sizeof out, &outLength, SQL_DRIVER_NOPROMPT);
    connected = SQL_SUCCEEDED(rc);
    if (connected) SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  }
  // The copy held the password; clear it before the memory is freed.
  std::fill(text.begin(), text.end(), '\0');
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  return connected;
}

}  // namespace

TReconnectProbe::~TReconnectProbe() { Stop(); }

TReconnectProbe::TAttempt TReconnectProbe::OdbcAttempt(const QString& connectionString, int loginTimeoutSec) {
  // Shared so that the text (with its password) is cleared once, when the
  // last copy of the attempt goes.
  struct Secret {
    std::string Text;
    ~Secret() { std::fill(Text.begin(), Text.end(), '\0'); }
  };
  auto secret = std::make_shared<Secret>(Secret{connectionString.toStdString()});
  return [secret, loginTimeoutSec] { return CanConnect(secret->Text, loginTimeoutSec); };
}

void TReconnectProbe::Begin(TAttempt attempt, const QString& reason, int intervalMs) {
  // The old thread is joined before the state is reset, so it cannot set reachable_ for the new
  // outage.
  Stop();
  active_ = true;
  reason_ = reason;
  reachable_ = false;
  attempts_ = 0;
  // With no attempt, no thread starts and Blocking is false at once.
  if (!attempt) {
    reachable_ = true;  // nothing to probe with: every statement tries itself
    return;
  }
  stop_ = false;
  thread_ = std::thread([this, attempt = std::move(attempt), intervalMs]() mutable {
    Run(std::move(attempt), intervalMs);
  });
}

void TReconnectProbe::End() {
  Stop();
  active_ = false;
  reachable_ = false;
  reason_.clear();
}

void TReconnectProbe::Stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void TReconnectProbe::Run(TAttempt attempt, int intervalMs) {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    // The predicate makes a stop end the wait early. The first attempt comes only after one full
    // interval.
    if (wake_.wait_for(lock, std::chrono::milliseconds(intervalMs), [this] { return stop_; })) break;
    // Unlocked during the attempt so Stop can set the flag without waiting. Its join still waits
    // for the running attempt, up to its login timeout.
    lock.unlock();
    ++attempts_;
    bool connected = false;
    try {
      // An exception counts as a failed attempt; the loop goes on.
      connected = attempt();
    } catch (...) {
    }
    lock.lock();
    if (connected) {
      reachable_ = true;
      break;
    }
  }
}
