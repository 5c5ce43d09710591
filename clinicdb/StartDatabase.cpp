/*
 * Runs the start-up connection check through the query layer's provider. On success it stores
 * which settings and login connected (SQL Anywhere only) and starts the server-info tool. On
 * failure it logs every attempt's reason and, if asked, shows a message chosen by the internet
 * state. StartDatabase then reads whether statement logging is switched on in FOPTION.
 */
#include "clinicdb/StartDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "clinicdb/DbLayer.h"
#include "clinicdb/DbProvider.h"
#include "clinicdb/TsQuery.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/InternetState.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Processes.h"

const char* const kInternetMessage =
    "인터넷 연결상태를 확인하여 주시기 바랍니다.\r\n인터넷 연결상태가 계속해서 원활하지 않을 경우\r\n"
    "인터넷 서비스 공급업체에 문의해 주시기 바랍니다.";

QString ConnectionFailedMessage(const QString& exePath) {
  return QStringLiteral(
             "미르온 데이터베이스 연결정보가 잘못 설정되어 있거나\r\n데이터베이스 서버가 실행되어 있지 않아 "
             "서버와 연결을\r\n할 수 없습니다. 프로그램을 종료합니다.\r\r\n - 실행모듈: %1\r\n - 호출모듈(실행모듈 "
             "DLL인 경우 참고): %2")
      .arg(exePath, exePath);
}

bool IsInternetAvailable() {
  const TIniFile ini(Paths::Resolve(Folders::System() + QStringLiteral("/MRO2000.ini")));
  // A value of 1 under section "ISINTERNET", key "DO NOT CHECK INTERNET", skips the check; a
  // missing key reads as 0.
  if (ini.ReadInteger(QStringLiteral("ISINTERNET"), QStringLiteral("DO NOT CHECK INTERNET"), 0) == 1) return true;
  return InternetState::IsOnline();
}

namespace {

void StartServerInfoTool() {
  // The current directory is checked before the tool folder; when neither holds the file, nothing
  // starts. The program's own path is passed as the argument.
  QString tool = Paths::Resolve(QDir::currentPath() + QStringLiteral("/TDBServerInfo"));
  if (!QFileInfo(tool).isFile()) tool = Paths::Resolve(GetToolFolder() + QStringLiteral("TDBServerInfo"));
  if (!QFileInfo(tool).isFile()) return;
  Processes::StartDetached(tool, {QCoreApplication::applicationFilePath()});
}

void StoreLastConnection(const TDbProvider& provider) {
  TIniFile ini(DbServerIniPath());
  const QString section = QStringLiteral("Connection Config");
  // Writes only a missing or changed value, so an unchanged settings file is not rewritten.
  const auto store = [&](const QString& key, int value) {
    if (!ini.ValueExists(section, key) || ini.ReadInteger(section, key, -1) != value)
      ini.WriteInteger(section, key, value);
  };
  store(QStringLiteral("DBMSConnPriorityLastConnectedIndex"), provider.UsedSettingsFile ? 1 : 0);
  // A negative LoginIndex, when no login was recorded, is stored as 0.
  store(QStringLiteral("DBMSLastConnectedLogInInfoIndex"), provider.LoginIndex < 0 ? 0 : provider.LoginIndex);
}

}  // namespace

bool CheckDatabaseConnection(bool showMessages) {
  bool connected = false;
  {
    TtsQuery check;
    TDbProvider* provider = TtsQuery::Provider();
    connected = provider->Connect();
    if (connected) {
      if (DatabaseKind() == TDbKind::SqlAnywhere) StoreLastConnection(*provider);
      StartServerInfoTool();
    } else {
      // For the technician: why the connection failed (never the password).
      LogConnectAttempts(*provider);
    }
  }
  if (!connected && showMessages) {
    // Offline machines get the internet message instead of the connection one.
    if (IsInternetAvailable())
      ShowMessageBox(ConnectionFailedMessage(QCoreApplication::applicationFilePath()));
    else
      ShowMessageBox(QString::fromUtf8(kInternetMessage));
  }
  return connected;
}

bool IsQueryLogOn() {
  // PostgreSQL returns false without a query and without touching the flag.
  if (DatabaseKind() == TDbKind::PostgreSql) return false;
  if (IsStatementLoggingOn()) return true;
  TtsQuery query;
  query.SQL = {QString(),
               QStringLiteral("SELECT IF EXISTS ("),
               QStringLiteral("  SELECT"),
               QStringLiteral("    *"),
               QStringLiteral("  FROM"),
               QStringLiteral("    FOPTION"),
               QStringLiteral("  WHERE "),
               QStringLiteral("    SETUPROOM = 'ZADUZU' and SETUPUSER = 'ZADUZU' and  "),
               QStringLiteral("    SETUPSECT = 'DB Export' and "),
               QStringLiteral("    SETUPVALUE LIKE 'Begin_%' "),
               QStringLiteral(")"),
               QStringLiteral("THEN 1 ELSE 0"),
               QStringLiteral("ENDIF")};
  query.OpenQuery();
  // The flag is only ever set here, never cleared. A missing row or a result other than "1" leaves
  // it as it was.
  if (!query.Eof() && query.Fields(0).AsString() == QLatin1String("1")) SetStatementLogging(true);
  return IsStatementLoggingOn();
}

bool StartDatabase(bool showMessages) {
  if (!CheckDatabaseConnection(showMessages)) return false;
  // The result is not needed; the call is made for the flag it sets.
  IsQueryLogOn();
  return true;
}
