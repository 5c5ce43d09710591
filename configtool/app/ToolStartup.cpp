#include "configtool/app/ToolStartup.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <cstdio>

#include "clinicdb/DbLayer.h"
#include "clinicdb/StartDatabase.h"
#include "clinicdb/TsQuery.h"
#include "clinicdb/WebService.h"
#include "configtool/app/DMain.h"
#include "configtool/app/Poly.h"
#include "configtool/app/RepeatedWarnings.h"
#include "configtool/data/ZnToolData.h"
#include "configtool/widgets/ToolMessages.h"
#include "configtool/widgets/frmImagePool.h"
#include "platform/DateTime.h"
#include "platform/ErrorBoundary.h"
#include "platform/ErrorBox.h"
#include "platform/MessageBox.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "platform/WinFont.h"


const char* const kToolTitle = "미르온Media환경설정";
const char* const kToolInstanceName = "KOVAConfig";
const char* const kNoLocalAddressMessage =
    "PC의 IP를 가져올 수 없습니다.\r\r해당 대리점에 문의 하시기 바랍니다.\r\r프로그램을 종료합니다.";
const char* const kToolNotSetUpMessage =
    "미르온Media환경설정의 사용을 위한 설정이 되어있지 않습니다.\r\r해당 대리점에 문의 하시기 바랍니다.\r\r"
    "프로그램을 종료합니다.";
const char* const kNoPanelChosenMessage = "선택한 요양기관 번호가 없습니다.\r\r프로그램을 종료합니다.";

QString ToolInUseMessage(const QString& pcId) {
  return QStringLiteral("현재 ") + pcId + QStringLiteral("에서 미르온Media환경설정을 사용중입니다.\r\r") +
         QStringLiteral("프로그램을 종료합니다.");
}

QString ToolTakeOverQuestion(const QString& pcId) {
  return QStringLiteral("현재 ") + pcId + QStringLiteral("에서 미르온Media환경설정을 사용중입니다.\r\r") + pcId +
         QStringLiteral("에서 프로그램이 비정상 종료되었다면 이 PC에서 이어서 사용할 수 있습니다.\r") +
         QStringLiteral("이 PC에서 사용하시겠습니까?");
}

namespace {

void Report(const QString& text) {
  std::fprintf(stdout, "KOVAConfig: %s\n", text.toUtf8().constData());
  std::fflush(stdout);
}

void Info(const char* text) { ShowMessageBox(QString::fromUtf8(text), TMsgIcon::Information); }

// How long the end waits for an unreachable database to give the claim back.
constexpr int kClaimReleaseWaitMs = 15000;

// Gives the claim back at the end. With the database away the window is gone
// already and the program waits a little for the database to return (its
// reconnection probe runs meanwhile); failing that, the claim stays until
// this PC's next start, which takes its own claim again.
void GiveBackClaim(TDmZnToolData& data, const QString& pcId) {
  if (data.ReleaseClaim(pcId)) return;
  Report(QStringLiteral("the claim could not be removed; waiting up to %1 s for the database")
             .arg(kClaimReleaseWaitMs / 1000));
  QDeadlineTimer deadline(kClaimReleaseWaitMs);
  while (!deadline.hasExpired()) {
    QThread::msleep(500);
    if (data.ReleaseClaim(pcId)) {
      Report(QStringLiteral("the claim was removed"));
      return;
    }
  }
  Report(QStringLiteral("the claim of %1 stays; the next start of this PC takes it again").arg(pcId));
}

// Steps from the data module on, with the instance name held.
int RunHoldingInstance(TSingleInstance& instance, const QString& argKey) {
  TDmZnToolData data;
  const QString localAddress = data.GetLocalIP();
  if (localAddress.isEmpty()) {
    Info(kNoLocalAddressMessage);
    return kToolRefused;
  }
  const QString localPcId = data.GetPCIDByIP(localAddress);

  // The claim: another PC's claim is taken over only when the user confirms.
  TClaimResult claim = data.ClaimTool(localPcId);
  while (claim.State == TClaimState::InUse) {
    if (!AskConfirmation(ToolTakeOverQuestion(claim.Holder))) {
      ShowMessageBox(ToolInUseMessage(claim.Holder), TMsgIcon::Information);
      return kToolRefused;
    }
    const QString confirmed = claim.Holder;
    claim = data.TakeOverClaim(localPcId, confirmed);
    if (claim.State == TClaimState::Claimed) Report(QStringLiteral("the claim of %1 taken over").arg(confirmed));
  }
  if (claim.State != TClaimState::Claimed) return kToolRefused;
  // From here every way out gives the claim back, unless another PC took it.
  const auto releaseClaim = [&data, &localPcId] { GiveBackClaim(data, localPcId); };

  if (!data.CheckPanelTables()) {
    Info(kToolNotSetUpMessage);
    releaseClaim();
    return kToolRefused;
  }
  if (!argKey.isEmpty())
    data.SetPanelKey(argKey);
  else
    ChoosePanel(data);
  if (data.PanelKey.isEmpty()) {
    Info(kNoPanelChosenMessage);
    releaseClaim();
    return kToolRefused;
  }

  int rc = kToolOk;
  {
    TImagePool::Instance();
    TfrmDMain mainForm(data);
    instance.OnRaiseRequest = [&mainForm] {
      Report(QStringLiteral("brought to the front at the request of a second start"));
      mainForm.showNormal();
      mainForm.raise();
      mainForm.activateWindow();
    };
    TerminationSignals::SetHandler([&mainForm] {
      ErrorBoxes::CloseAll();
      mainForm.close();
    });
    mainForm.show();
    Report(QStringLiteral("ready, PCID %1, IP %2, panel %3").arg(localPcId, localAddress, data.PanelKey));
    if (!TerminationSignals::Requested()) rc = QApplication::exec();
    TerminationSignals::SetHandler(nullptr);
    instance.OnRaiseRequest = nullptr;
  }
  releaseClaim();
  Report(QStringLiteral("ended"));
  return rc;
}

}  // namespace

int RunConfigTool(int argc, char** argv) {
  // A window that cannot be drawn is said once, not at every frame.
  TRepeatedWarnings::TScope warnings;
  DateFormats::Set(QStringLiteral("yyyy-MM-dd"), QStringLiteral("hh:mm:ss"));
  // The embedded browser shares the application's OpenGL contexts.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  // A window embedded in the main window (the start page's browser, the
  // preview's movie) makes its ancestors native windows, but not every
  // sibling as well: those would be see-through native windows, which this
  // X server shows black where they are not drawn.
  QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  TZnApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(kToolTitle));
  QApplication::setQuitOnLastWindowClosed(true);
  TerminationSignals::QuitEventLoopOnSignal();
  KoreanFonts::InstallSubstitutes();
  const QStringList args = QApplication::arguments();
  const QString argKey = args.size() > 1 ? args.at(1) : QString();

  UseToolConnection(QStringLiteral("KOVAConfig"));
  InitDatabaseLayer();
  GetWebService(QStringLiteral("1"));
  try {
    if (!StartDatabase(true)) return kToolRefused;
    // A short name: the instance's socket lives in the runtime folder, and a
    // socket path is limited to about a hundred bytes (the percent-encoded
    // title alone took 68).
    TSingleInstance instance(QString::fromLatin1(kToolInstanceName));
    if (!instance.TryAcquire()) {
      if (!instance.Error().isEmpty()) {
        ShowMessageBox(QStringLiteral("KOVAConfig를 시작할 수 없습니다: ") + instance.Error());
        return kToolRefused;
      }
      if (instance.RaiseOther())
        Report(QStringLiteral("already running; the other window was raised"));
      else
        Report(QStringLiteral("already running; the other window did not answer"));
      return kToolOk;
    }
    return RunHoldingInstance(instance, argKey);
  } catch (const EDbError& e) {
    ShowMessageBox(e.Message());
    return kToolRefused;
  }
}
