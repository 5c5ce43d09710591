// zndiag: what the panel of this PC would show, without opening it.
// Connects exactly as ZnPanel does (same folders, settings and identity) and
// prints the panel key, the message server, the rooms, each room's waiting
// list in display order and the active schedule, as UTF-8 text.
#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

#include "clinicdb/DbLayer.h"
#include "clinicdb/TextHelpers.h"
#include "clinicdb/ZnData.h"
#include "platform/DateTime.h"
#include "platform/MessageBox.h"

namespace {

enum Exit { kOk = 0, kNoDatabase = 1, kNotAPanel = 2, kUsage = 64 };

const char* const kUsageText =
    "usage: zndiag [--held | --no-held]\n"
    "  --held      list patients on hold\n"
    "  --no-held   leave them out\n"
    "  (default: as the panel's setting \"W VIEWHOLD\")\n";

QString Hhmm(TDateTime t) { return FromTDateTime(t).time().toString(QStringLiteral("hh:mm")); }

// The rooms of the panel's "TVVIEW PCLIST"n keys, in order.
QStringList WaitRooms(TDmZnData& data) {
  QStringList rooms;
  const int count = data.CountPanelOptions(QStringLiteral("TVVIEW PCLIST%"), data.GetPanelKey());
  for (int n = 0; n < count; ++n) rooms << data.GetPanelOption(QStringLiteral("TVVIEW PCLIST%1").arg(n), QString());
  return rooms;
}

int Run(const QStringList& args, QTextStream& out) {
  int held = -1;  // -1: the panel's setting
  for (const QString& a : args) {
    if (a == QLatin1String("--held")) held = 1;
    else if (a == QLatin1String("--no-held")) held = 0;
    else {
      std::fputs(kUsageText, stderr);
      return a == QLatin1String("--help") ? kOk : kUsage;
    }
  }

  InitDatabaseLayer();
  if (!StartDatabase(true)) return kNoDatabase;

  TDmZnData data;
  const QString localIP = data.GetLocalIP();
  const QString pcId = data.GetPCIDByIP(localIP);
  if (pcId.isEmpty()) {
    std::fputs("zndiag: no address of this PC has a PCID in PCINFO; this PC is not a panel.\n", stderr);
    return kNotAPanel;
  }
  data.SetPanelKey(pcId);
  if (!data.CheckPanelTables()) {
    std::fprintf(stderr, "zndiag: panel %s: the database lacks one of the six panel tables.\n",
                 pcId.toUtf8().constData());
    return kNotAPanel;
  }

  out << "panel key\t" << pcId << "\nlocal IP\t" << localIP << '\n';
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

  const int scheduleId = data.GetActiveScheduleId();
  if (scheduleId == 0) {
    out << "schedule\tnone\n";
    return kOk;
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
  return kOk;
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
