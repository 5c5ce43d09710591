#include "panel/PanelStartup.h"

#include <QFileInfo>
#include <cstdio>
#include <memory>

#include "clinicdb/DbLayer.h"
#include "clinicdb/StartDatabase.h"
#include "clinicdb/TsQuery.h"
#include "clinicdb/WebService.h"
#include "clinicdb/ZnData.h"
#include "panel/PanelHealth.h"
#include "panel/PanelState.h"
#include "panel/WQMain.h"
#include "platform/DateTime.h"
#include "platform/ErrorBoundary.h"
#include "platform/ErrorBox.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Processes.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "platform/UiLanguage.h"
#include "platform/WinFont.h"
#include "waitdisplay/ZnTimer.h"

const char* const kPanelNotSetUpMessage =
    "미르온 Media의 사용을 위한 설정이 되어있지 않습니다.\r\r해당 대리점에 문의 하시기 바랍니다.\r\r"
    "프로그램을 종료합니다.";
const char* const kUpdaterMissingMessage = "미르온 Media Contents를 업데이트 할 수 없습니다.";
const char* const kPanelTitle = "미르온 Media";

namespace {

// How long a message box of the panel waits for OK before it closes by
// itself: MRO2000.ini [ZnPanel] MessageBoxSeconds (0: it waits for OK).
// Under the systemd user unit a box of the start (database not reachable,
// panel not set up) then ends the panel and the unit starts it again.
int MessageBoxSeconds() {
  const TIniFile ini(Paths::Resolve(Folders::System() + QStringLiteral("/MRO2000.ini")));
  const int seconds = ini.ReadInteger(QStringLiteral("ZnPanel"), QStringLiteral("MessageBoxSeconds"),
                                      kDefaultMessageBoxSeconds);
  return seconds < 0 ? kDefaultMessageBoxSeconds : seconds;
}

void Report(const QString& text) {
  std::fprintf(stdout, "ZnPanel: %s\n", text.toUtf8().constData());
  std::fflush(stdout);
}

// The content updater beside the panel: ContentsUpdate/ZnContentsUpdate,
// started with "TRAY" without waiting.
void StartContentUpdater() {
  const QString updater =
      Paths::Resolve(Folders::Executable() + QStringLiteral("/ContentsUpdate/ZnContentsUpdate"));
  if (!QFileInfo(updater).isFile() || !Processes::StartDetached(updater, {QStringLiteral("TRAY")}))
    ShowMessageBox(QString::fromUtf8(kUpdaterMissingMessage));
}

// Steps 5 to 12: runs with the single-instance name held.
int RunHoldingInstance(TSingleInstance& instance) {
  TDmZnData data;
  const QString localIP = data.GetLocalIP();
  const QString pcId = data.GetPCIDByIP(localIP);
  if (pcId.isEmpty() || (data.SetPanelKey(pcId), !data.CheckPanelTables())) {
    ShowMessageBox(QString::fromUtf8(kPanelNotSetUpMessage));
    return kPanelRefused;
  }

  data.PanelAddress = localIP;

  TFrmWQMain mainForm(data);
  instance.OnRaiseRequest = [&mainForm] {
    Report(QStringLiteral("brought to the front at the request of a second start"));
    mainForm.BringToFront();
  };
  instance.OnStateRequest = [&mainForm] { return PanelStateReport(mainForm); };
  // A termination signal closes the window (which saves the layout) from
  // whatever event loop runs, a message box's included.
  TerminationSignals::SetHandler([&mainForm] {
    ErrorBoxes::CloseAll();
    mainForm.close();
  });
  mainForm.show();
  StartContentUpdater();
  if (TerminationSignals::Requested()) {
    mainForm.close();
    return kPanelOk;
  }
  Report(QStringLiteral("ready, PCID %1, IP %2").arg(pcId, localIP));
  const int rc = QApplication::exec();
  TerminationSignals::SetHandler(nullptr);
  return rc;
}

}  // namespace

int RunPanel(int argc, char** argv) {
  DateFormats::Set(QStringLiteral("yyyy-MM-dd"), QStringLiteral("hh:mm:ss"));
  UiLanguage::Use();
  TZnApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(kPanelTitle));
  QApplication::setQuitOnLastWindowClosed(true);
  TerminationSignals::QuitEventLoopOnSignal();
  KoreanFonts::InstallSubstitutes();
  SetMessageBoxTimeLimit(MessageBoxSeconds());
  const QStringList catalogues = UiLanguage::InstalledCatalogues();
  Report(QStringLiteral("language %1, Qt's dialogs %2")
             .arg(QLocale().name(), catalogues.isEmpty() ? QStringLiteral("untranslated") : catalogues.join(", ")));
  // An error that leaves an event handler ends in the application object and
  // shows its operation's error box, which never blocks the unattended
  // screen (platform/ErrorBox). The database's outages go to the log.
  SetDatabaseStateObserver([](bool reachable, const QString& reason) {
    TPanelHealth& health = TPanelHealth::Get();
    if (health.DatabaseReachable && !reachable) health.DatabaseDownSince = QDateTime::currentDateTime();
    health.DatabaseReachable = reachable;
    health.DatabaseReason = reason;
    std::fprintf(stderr, "ZnPanel: %s\n",
                 (reachable ? QStringLiteral("database reachable again")
                            : QStringLiteral("database not reachable: %1; trying again every 2 s").arg(reason))
                     .toUtf8()
                     .constData());
    std::fflush(stderr);
  });

  InitDatabaseLayer();
  GetWebService(QStringLiteral("1"));

  try {
    if (!StartDatabase(true)) return kPanelRefused;

    TSingleInstance instance(QString::fromUtf8(kPanelTitle));
    if (!instance.TryAcquire()) {
      if (!instance.Error().isEmpty()) {
        ShowMessageBox(QStringLiteral("ZnPanel을 시작할 수 없습니다: ") + instance.Error());
        return kPanelRefused;
      }
      // Another panel runs: bring it to the front and end without a message.
      instance.RaiseOther();
      return kPanelOk;
    }
    return RunHoldingInstance(instance);
  } catch (const EDbError& e) {
    ShowMessageBox(e.Message());
    return kPanelRefused;
  }
}
