// zndiag: what a panel would show, without opening it, and how the panel
// running on this PC is. Connects exactly as ZnPanel does (same folders,
// settings and identity) and prints the panel key, the message server, the
// rooms, each room's waiting list in display order and the active schedule,
// as UTF-8 text; --panel and --address check another panel of the clinic;
// --health asks the running panel for its live state.
#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

#include "clinicdb/DbLayer.h"
#include "clinicdb/StartDatabase.h"
#include "clinicdb/TextHelpers.h"
#include "clinicdb/ZnData.h"
#include "platform/DateTime.h"
#include "platform/MessageBox.h"
#include "platform/SingleInstance.h"

namespace {

enum Exit { kOk = 0, kNoDatabase = 1, kNotAPanel = 2, kUnhealthy = 3, kUsage = 64 };

const char* const kUsageText =
    "usage: zndiag [--held | --no-held] [--panel KEY | --address IP] [--health]\n"
    "  --held          list patients on hold\n"
    "  --no-held       leave them out\n"
    "                  (default: as the panel's setting \"W VIEWHOLD\")\n"
    "  --panel KEY     check the panel with this PCID instead of this PC's\n"
    "  --address IP    check the panel of the PC with this address\n"
    "  --health        first ask the panel running on this PC for its live state\n"
    "                  (also when the database is away); exit status 3 when it\n"
    "                  does not run or is not healthy\n";

// The running panel's single-instance name (its window title).
const char* const kPanelInstance = "미르온 Media";

QString Hhmm(TDateTime t) { return FromTDateTime(t).time().toString(QStringLiteral("hh:mm")); }

// The rooms of the panel's "TVVIEW PCLIST"n keys, in order.
QStringList WaitRooms(TDmZnData& data) {
  QStringList rooms;
  const int count = data.CountPanelOptions(QStringLiteral("TVVIEW PCLIST%"), data.GetPanelKey());
  for (int n = 0; n < count; ++n) rooms << data.GetPanelOption(QStringLiteral("TVVIEW PCLIST%1").arg(n), QString());
  return rooms;
}

void PrintSchedule(TDmZnData& data, QTextStream& out);
bool PrintLiveState(QTextStream& out);

int Run(const QStringList& args, QTextStream& out) {
  int held = -1;  // -1: the panel's setting
  QString panelKey, address;
  bool health = false;
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == QLatin1String("--held")) held = 1;
    else if (a == QLatin1String("--no-held")) held = 0;
    else if (a == QLatin1String("--health")) health = true;
    else if (a == QLatin1String("--panel") && i + 1 < args.size()) panelKey = args[++i].trimmed();
    else if (a == QLatin1String("--address") && i + 1 < args.size()) address = args[++i].trimmed();
    else {
      std::fputs(kUsageText, stderr);
      return a == QLatin1String("--help") ? kOk : kUsage;
    }
  }
  // The live state is this PC's panel's own; it needs no database.
  if ((!panelKey.isEmpty() && !address.isEmpty()) || (health && (!panelKey.isEmpty() || !address.isEmpty()))) {
    std::fputs(kUsageText, stderr);
    return kUsage;
  }
  const bool healthy = health && PrintLiveState(out);

  InitDatabaseLayer();
  if (!StartDatabase(true)) return kNoDatabase;

  TDmZnData data;
  const QString localIP = data.GetLocalIP();
  const QString localId = data.GetPCIDByIP(localIP);
  const QString pcId = !panelKey.isEmpty() ? panelKey : !address.isEmpty() ? data.GetPCIDByIP(address) : localId;
  const bool ownPanel = !localId.isEmpty() && pcId.compare(localId, Qt::CaseInsensitive) == 0;
  if (pcId.isEmpty()) {
    if (address.isEmpty())
      std::fputs("zndiag: no address of this PC has a PCID in PCINFO; this PC is not a panel.\n", stderr);
    else
      std::fprintf(stderr, "zndiag: no PCID in PCINFO for %s.\n", address.toUtf8().constData());
    return kNotAPanel;
  }
  data.SetPanelKey(pcId);
  if (!data.CheckPanelTables()) {
    std::fprintf(stderr, "zndiag: panel %s: the database lacks one of the six panel tables.\n",
                 pcId.toUtf8().constData());
    return kNotAPanel;
  }

  out << "panel key\t" << pcId << '\n';
  if (ownPanel) out << "local IP\t" << localIP << '\n';
  if (!address.isEmpty()) out << "address\t" << address << '\n';
  QString server;
  int port = 0;
  if (data.GetMessageServer(server, port))
    out << "message server\t" << server << '\t' << port << '\n';
  else
    out << "message server\tnot set\n";

  const bool includeHeld = held < 0 ? data.GetPanelOptionBool(QStringLiteral("W VIEWHOLD"), true) : held == 1;
  const QStringList rooms = WaitRooms(data);
  out << "rooms\t" << rooms.join(QLatin1Char('\t')) << '\n';
  out << "held patients\t" << (includeHeld ? "listed" : "not listed") << '\n';
  TZnWaitPatientList list;
  for (const QString& room : rooms) {
    data.GetWaitPatients(room, list, includeHeld);
    for (const TZnWaitPatient& p : list)
      out << room << '\t' << p.Index + 1 << '\t' << p.Status << '\t' << Hhmm(p.ReceiptTime) << '\t' << p.PatientName
          << '\n';
  }

  PrintSchedule(data, out);
  return !health || healthy ? kOk : kUnhealthy;
}

// Asks the panel running on this PC (its single-instance socket) and prints
// its lines as "live <name><TAB><value>"; whether it runs and is healthy.
bool PrintLiveState(QTextStream& out) {
  TSingleInstance panel(QString::fromUtf8(kPanelInstance));
  const QByteArray state = panel.AskState(3000);
  if (state.isEmpty()) {
    out << "live\tnot running\n";
    return false;
  }
  bool healthy = false;
  for (const QByteArray& line : state.split('\n')) {
    if (line.isEmpty()) continue;
    out << "live " << QString::fromUtf8(line) << '\n';
    if (line == "healthy\tyes") healthy = true;
  }
  out.flush();
  return healthy;
}

void PrintSchedule(TDmZnData& data, QTextStream& out) {
  const int scheduleId = data.GetActiveScheduleId();
  if (scheduleId == 0) {
    out << "schedule\tnone\n";
    return;
  }
  QString name;
  data.GetScheduleName(scheduleId, name);
  out << "schedule\t" << scheduleId << '\t' << name << '\n';
  const int count = data.CountScheduleItems(scheduleId);
  for (int position = 1; position <= count; ++position) {
    TZnSchedule slot;
    data.GetScheduleItem(slot, scheduleId, position);
    out << "slot\t" << position << '\t' << MediaModeNames()[slot.Mode] << '\t' << slot.Channel << '\t'
        << ZeroPad(slot.Minutes, 2) << ':' << ZeroPad(slot.Seconds, 2) << '\t' << slot.ItemName << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  DateFormats::Set(QStringLiteral("yyyy-MM-dd"), QStringLiteral("hh:mm:ss"));
  QTextStream out(stdout);
  try {
    return Run(app.arguments().mid(1), out);
  } catch (const EDbError& e) {
    out.flush();
    std::fprintf(stderr, "zndiag: %s\n", e.Message().toUtf8().constData());
    return kNoDatabase;
  }
}
