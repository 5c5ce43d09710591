// One tool start's claim, for the test of claims made at the same moment:
// connects as the tool does, finds this PC by its address (ZN_HOST_ADDRESSES),
// prints "ready", waits until the file named by the first argument exists,
// claims, and prints "Claimed <pc>", "InUse <holder>" or "Failed <error>".
#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <cstdio>

#include "clinicdb/DbLayer.h"
#include "configtool/data/ZnToolData.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) return 2;
  InitDatabaseLayer();
  UseToolConnection(QStringLiteral("KOVAConfigClaim"));
  TDmZnToolData data;
  const QString pcId = data.GetPCIDByIP(data.GetLocalIP());
  std::printf("ready %s\n", qPrintable(pcId));
  std::fflush(stdout);
  const QString go = QString::fromLocal8Bit(argv[1]);
  while (!QFileInfo::exists(go)) QThread::usleep(500);
  const TClaimResult r = data.ClaimTool(pcId);
  const char* state = r.State == TClaimState::Claimed ? "Claimed" : r.State == TClaimState::InUse ? "InUse" : "Failed";
  std::printf("%s %s\n", state, qPrintable(r.State == TClaimState::Failed ? r.Error : r.Holder));
  std::fflush(stdout);
  return 0;
}
