/*
 * Runs the panel's SQL through three TtsQuery members. OptionQuery serves panel options, PC info,
 * schedules and libraries; ClinicQuery serves clinic options and disease clips; PatientQuery
 * serves the waiting list. Most methods open a statement, read the first row or all rows, and
 * close the query again. The disease-clip readers leave ClinicQuery open until its next Open.
 * Every text value goes through QuotedStr, and Key() supplies the quoted PanelKey used to scope
 * schedule and library rows.
 */
#include "clinicdb/ZnData.h"

#include "clinicdb/DbLayer.h"
#include "clinicdb/MOption.h"
#include "clinicdb/TextHelpers.h"
#include "platform/HostInfo.h"
#include "platform/MessageBox.h"

TDmZnData::TDmZnData() = default;
TDmZnData::~TDmZnData() = default;

// Open closes the query first, so OptionQuery can be reused by every call in turn.
void TDmZnData::OpenOption(const QStringList& lines) { Open(OptionQuery, lines); }

void TDmZnData::ExecOption(const QStringList& lines) {
  // The query is closed before its SQL is replaced, so no earlier result stays attached to it.
  OptionQuery.Close();
  OptionQuery.SQL = lines;
  OptionQuery.ExecQuery();
}

// Runs one lookup per local IPv4 address. The last address that has a PCINFO row wins, and the
// result is empty when none has one.
QString TDmZnData::GetLocalIP() {
  QString local;
  for (const QString& address : HostInfo::IPv4Addresses()) {
    OpenOption({QStringLiteral("SELECT * FROM PCINFO"), QStringLiteral("WHERE IPADDR = ") + QuotedStr(address)});
    if (!OptionQuery.Eof()) local = address;
    OptionQuery.Close();
  }
  return local;
}

// The address is trimmed before quoting. No row gives an empty ID.
QString TDmZnData::GetPCIDByIP(const QString& address) {
  OpenOption({QStringLiteral("SELECT PCID FROM PCINFO WHERE IPADDR = ") + QuotedStr(address.trimmed()) +
              QStringLiteral("; ")});
  const QString pcId = OptionQuery.Eof() ? QString() : OptionQuery.FieldByName(QStringLiteral("PCID")).AsString();
  OptionQuery.Close();
  return pcId;
}

bool TDmZnData::CheckPanelTables() {
  OpenOption({QStringLiteral("SELECT COUNT(*) AS CNT FROM SYSTABLE WHERE TABLE_NAME  in( ") +
              QuotedStr(QStringLiteral("WQMULTICODE")) + QStringLiteral(", ") +
              QuotedStr(QStringLiteral("WQLIBMAIN")) + QStringLiteral(", ") + QuotedStr(QStringLiteral("WQLIBSUB")) +
              QStringLiteral(", ") + QuotedStr(QStringLiteral("WQSCHMAIN")) + QStringLiteral(", ") +
              QuotedStr(QStringLiteral("WQSCHSUB")) + QStringLiteral(", ") + QuotedStr(QStringLiteral("WQOPTION")) +
              QStringLiteral("); ")});
  // True only when the count is exactly 6, that is, when all six named tables are found in
  // SYSTABLE.
  const bool all = !OptionQuery.Eof() && OptionQuery.FieldByName(QStringLiteral("CNT")).AsInteger() == 6;
  OptionQuery.Close();
  return all;
}

QString TDmZnData::GetPanelOption(const QString& sect, const QString& def) {
  QString statement = QStringLiteral("SELECT * FROM WQOPTION WHERE SETUPSECT =") + QuotedStr(sect);
  // The user filter is added only with a non-empty PanelKey; otherwise the first row for the
  // section from any user is read.
  if (!PanelKey.isEmpty()) statement += QStringLiteral(" AND SETUPUSER = ") + QuotedStr(PanelKey);
  OpenOption({statement});
  QString value = OptionQuery.Eof() ? QString() : OptionQuery.FieldByName(QStringLiteral("SETUPVALUE")).AsString();
  OptionQuery.Close();
  // A missing row and an empty stored value both return def.
  return value.isEmpty() ? def : value;
}

bool TDmZnData::GetPanelOptionBool(const QString& sect, bool def) {
  // Only a trimmed "1" or "0" decides; any other value, including a missing one, returns def.
  const QString value = GetPanelOption(sect, QString()).trimmed();
  if (value == QLatin1String("1")) return true;
  if (value == QLatin1String("0")) return false;
  return def;
}

int TDmZnData::GetPanelOptionNumber(const QString& sect, int def) {
  // A missing option yields def as text, which always parses. A stored non-integer such as "12a"
  // or "7 " throws EConvertError.
  const QString text = GetPanelOption(sect, QString::number(def));
  if (const std::optional<int> value = ParseDecimal(text)) return *value;
  throw EConvertError(QStringLiteral("'%1' is not a valid integer value (%2)").arg(text, sect).toStdString());
}

int TDmZnData::GetPanelOptionNumberOr(const QString& sect, int def) {
  // Same lookup, but an unparsable stored value also falls back to def instead of throwing.
  return ParseDecimal(GetPanelOption(sect, QString::number(def))).value_or(def);
}

int TDmZnData::CountPanelOptions(const QString& sectPattern, const QString& user) {
  // sectPattern is used as a LIKE pattern, so callers escape it when they mean an exact name.
  OpenOption({QStringLiteral("SELECT COUNT(*) AS CNT FROM WQOPTION WHERE SETUPSECT like") + QuotedStr(sectPattern) +
              QStringLiteral(" AND SETUPUSER = ") + QuotedStr(user)});
  const int count = OptionQuery.Eof() ? 0 : OptionQuery.FieldByName(QStringLiteral("CNT")).AsInteger();
  OptionQuery.Close();
  return count;
}

void TDmZnData::SetPanelOption(const QString& sect, const QString& value, const QString& user) {
  // The existence test matches the name exactly: a name holding "_" or "%"
  // must not be counted as existing because of another row.
  const bool exists = CountPanelOptions(LikeLiteralPattern(sect), user) > 0;
  // Only an EOdbcError from the UPDATE or INSERT is caught; it is reported with a message box
  // naming the statement kind and is not rethrown.
  try {
    if (exists)
      ExecOption({QStringLiteral("UPDATE WQOPTION SET SETUPVALUE =") + QuotedStr(value) +
                  QStringLiteral(" WHERE SETUPSECT = ") + QuotedStr(sect) + QStringLiteral(" AND SETUPUSER = ") +
                  QuotedStr(user)});
    else
      ExecOption({QStringLiteral("INSERT INTO WQOPTION(SETUPROOM,SETUPUSER,SETUPSECT,SETUPVALUE) VALUES(") +
                  QuotedStr(QStringLiteral("ZADUZU")) + QLatin1Char(',') + QuotedStr(user) + QLatin1Char(',') +
                  QuotedStr(sect) + QLatin1Char(',') + QuotedStr(value) + QStringLiteral(");")});
  } catch (const EOdbcError&) {
    ShowMessageBox(exists ? QStringLiteral("UPDATE SetWQOPTIONValue") : QStringLiteral("INSERT SetWQOPTIONValue"));
  }
}

void TDmZnData::SetPanelOptionInt(const QString& sect, int value, const QString& user) {
  SetPanelOption(sect, QString::number(value), user);
}

void TDmZnData::SetPanelOptionBool(const QString& sect, bool value, const QString& user) {
  SetPanelOption(sect, value ? QStringLiteral("1") : QStringLiteral("0"), user);
}

void TDmZnData::DeletePanelOption(const QString& sect, const QString& user) {
  // Every exception is swallowed, and deleting a row that does not exist changes nothing.
  try {
    ExecOption({QStringLiteral("DELETE FROM WQOPTION WHERE SETUPSECT =") + QuotedStr(sect) +
                QStringLiteral(" AND SETUPUSER = ") + QuotedStr(user)});
  } catch (...) {
  }
}

// ---------------------------------------------------------------------------
// Clinic data

void TDmZnData::Open(TtsQuery& query, const QStringList& lines) {
  // Shared by all readers: close, replace the lines, then run the statement and move to its first
  // row.
  query.Close();
  query.SQL = lines;
  query.OpenQuery();
}

// The quoted panel key, appended to statements that scope rows by PCKEY.
QString TDmZnData::Key() const { return QuotedStr(PanelKey); }

void TDmZnData::GetPCList(QStringList& list) {
  // The list is cleared first, so it holds only this query's PC IDs in PCID order.
  list.clear();
  OpenOption({QStringLiteral("SELECT PCID FROM PCINFO WHERE JINRYO IN (1,2,3,4,5,6) ORDER BY PCID")});
  for (; !OptionQuery.Eof(); OptionQuery.Next()) list << OptionQuery.Fields(0).AsString();
  OptionQuery.Close();
}

bool TDmZnData::GetMessageServer(QString& address, int& port) {
  const TMOption option(QStringLiteral("ZADUZU"), QStringLiteral("ZADUZU"));
  address = option.GetValue(QStringLiteral("ServerIP"), QString());
  port = option.GetIntValue(QStringLiteral("ServerPort"), 0);
  // Both values are needed: an empty address or a port of 0 shows the message and returns false,
  // with the outputs still set to what was read.
  if (!address.isEmpty() && port != 0) return true;
  ShowMessageBox(QStringLiteral("메시지서버 주소(IP) 또는 포트 설정이 올바르게 되어있지 않습니다."));
  return false;
}

namespace {

// DESTSTAT 2 overrides any WAITSECT. Otherwise WAITSECT picks the status: for example destStat 1
// with waitSect 5 gives wsReservation, 7 and 2 share wsExamination, and unknown values give
// wsWaiting.
std::uint8_t WaitStatus(int destStat, int waitSect) {
  if (destStat == 2) return wsTreatment;
  switch (waitSect) {
    case 1: return wsEmergency;
    case 8: return wsHold;
    case 5: return wsReservation;
    case 7:
    case 2: return wsExamination;
    default: return wsWaiting;
  }
}

}  // namespace

void TDmZnData::GetWaitPatients(const QString& room, TZnWaitPatientList& list, bool includeHeld) {
  Open(ClinicQuery, {QStringLiteral("SELECT SETUPVALUE FROM FOPTION WHERE SETUPSECT = ") +
                     QuotedStr(QStringLiteral("WAIT PATIENT ORDER"))});
  // A stored "1" switches to manual order, which joins the extra table and sorts by its USERWAIT.
  const bool manualOrder = !ClinicQuery.Eof() && ClinicQuery.Fields(0).AsString() == QLatin1String("1");
  ClinicQuery.Close();

  list.Clear();
  Open(PatientQuery, {QStringLiteral("SELECT YEARS(") + CurrentDateExpr() + QLatin1Char(')')});
  // The year from the server's current date is appended to the table names, so the day's route
  // tables are read; no row gives "0".
  const QString year = QString::number(PatientQuery.Eof() ? 0 : PatientQuery.Fields(0).AsInteger());

  QStringList sql = {QStringLiteral("SELECT R.ROUTEID, R.CNO, R.PATIENT, R.JSTIME, R.WAITSECT, R.DESTSTAT, R.JSTIME"),
                     QStringLiteral("FROM ROUTEO") + year + QStringLiteral(" AS R")};
  if (manualOrder)
    sql << QStringLiteral("INNER JOIN ROUTEOETC") + year + QStringLiteral(" AS E ON R.ROUTEID=E.ROUTEID");
  sql << QStringLiteral("WHERE (R.JSDATE = ") + CurrentDateExpr() + QStringLiteral(") and")
      << QStringLiteral("(R.PROGID = 2) and") << QStringLiteral("((R.DESTSTAT=1) or (R.DESTSTAT=2)) and");
  // Held patients (WAITSECT 8) are left out unless includeHeld is set.
  if (!includeHeld) sql << QStringLiteral("(R.WAITSECT <> 8) and");
  // Ordering is DESTSTAT descending (status 2 first), then USERWAIT in manual mode, then the
  // WAITSECT rank A to D, then JSTIME.
  sql << QStringLiteral("(R.DESTID=") + QuotedStr(room) + QLatin1Char(')') << QStringLiteral("ORDER BY R.DESTSTAT DESC,");
  if (manualOrder) sql << QStringLiteral("E.USERWAIT,");
  sql << QStringLiteral("CASE R.WAITSECT WHEN 1 THEN ") + QuotedStr(QStringLiteral("A"))
      << QStringLiteral(" WHEN 5 THEN ") + QuotedStr(QStringLiteral("B"))
      << QStringLiteral(" WHEN 7 THEN ") + QuotedStr(QStringLiteral("C"))
      << QStringLiteral(" WHEN 2 THEN ") + QuotedStr(QStringLiteral("C"))
      << QStringLiteral(" ELSE ") + QuotedStr(QStringLiteral("D")) + QStringLiteral(" END,")
      << QStringLiteral("R.JSTIME");
  Open(PatientQuery, sql);
  // Fields by position: ROUTEID, CNO, PATIENT, JSTIME, WAITSECT, DESTSTAT.
  for (; !PatientQuery.Eof(); PatientQuery.Next())
    list.AddPatient(PatientQuery.Fields(0).AsInteger(), PatientQuery.Fields(2).AsString(),
                    WaitStatus(PatientQuery.Fields(5).AsInteger(), PatientQuery.Fields(4).AsInteger()),
                    PatientQuery.Fields(3).AsDateTime());
  PatientQuery.Close();
}

// ---------------------------------------------------------------------------
// Broadcast schedules

bool TDmZnData::HasActiveSchedule() {
  // True when any row for this panel key has WQSMUSE set to 1.
  OpenOption({QStringLiteral("SELECT * FROM WQSCHMAIN WHERE WQSMUSE = 1 AND PCKEY =") + Key()});
  const bool found = !OptionQuery.Eof();
  OptionQuery.Close();
  return found;
}

int TDmZnData::GetActiveScheduleId() {
  OpenOption({QStringLiteral("SELECT WQSMID FROM WQSCHMAIN WHERE WQSMUSE = 1 AND PCKEY =") + Key()});
  // No active schedule gives 0.
  const int id = OptionQuery.Eof() ? 0 : OptionQuery.Fields(0).AsInteger();
  OptionQuery.Close();
  return id;
}

QStringList TDmZnData::GetScheduleNames() {
  QStringList names;
  OpenOption({QStringLiteral("SELECT WQSMNAME, WQSMUSE FROM WQSCHMAIN WHERE PCKEY =") + Key() +
              QStringLiteral(" ORDER BY WQSMID")});
  // An active schedule is prefixed "On ", others with three spaces, so the names line up.
  for (; !OptionQuery.Eof(); OptionQuery.Next())
    names << (OptionQuery.Fields(1).AsInteger() == 1 ? QStringLiteral("On ") : QStringLiteral("   ")) +
                 OptionQuery.Fields(0).AsString();
  OptionQuery.Close();
  return names;
}

bool TDmZnData::SetScheduleUse(const QString& name, int use) {
  const QString trimmed = name.trimmed();
  const auto exec = [this](const QString& statement) {
    try {
      ExecOption({statement});
    } catch (const EOdbcError&) {
      ShowMessageBox(QStringLiteral("INSERT ERROR SetWQSCHMAINUSE"));
    }
  };
  // Enabling a schedule first switches all of this panel's schedules off, so at most one is left
  // in use.
  if (use == 1) exec(QStringLiteral(" UPDATE WQSCHMAIN SET WQSMUSE = 0 WHERE PCKEY =") + Key());
  OpenOption({QStringLiteral("SELECT * FROM WQSCHMAIN WHERE WQSMNAME =") + QuotedStr(trimmed) +
              QStringLiteral(" AND PCKEY =") + Key()});
  // A name that is not found gives id 0, and then no update is made; the method still returns
  // true.
  const int id = OptionQuery.Eof() ? 0 : OptionQuery.FieldByName(QStringLiteral("WQSMID")).AsInteger();
  OptionQuery.Close();
  if (id > 0)
    exec(QStringLiteral("UPDATE WQSCHMAIN SET WQSMUSE = ") + QString::number(use) + QStringLiteral(" WHERE WQSMID = ") +
         QString::number(id) + QStringLiteral(" AND PCKEY =") + Key());
  return true;
}

int TDmZnData::CountScheduleItems(int scheduleId) {
  OpenOption({QStringLiteral("SELECT COUNT(*) AS CNT FROM WQSCHSUB WHERE WQSMID =") + QString::number(scheduleId) +
              QStringLiteral(" AND PCKEY = ") + Key()});
  const int count = OptionQuery.Eof() ? 0 : OptionQuery.FieldByName(QStringLiteral("CNT")).AsInteger();
  OptionQuery.Close();
  return count;
}

// name is left unchanged when no row matches.
void TDmZnData::GetScheduleName(int scheduleId, QString& name) {
  OpenOption({QStringLiteral("SELECT WQSMNAME FROM WQSCHMAIN WHERE WQSMID =") + QString::number(scheduleId) +
              QStringLiteral(" AND PCKEY =") + Key()});
  if (!OptionQuery.Eof()) name = OptionQuery.Fields(0).AsString();
  OptionQuery.Close();
}

TZnSchedule& TDmZnData::GetScheduleItem(TZnSchedule& item, int scheduleId, int position) {
  GetScheduleName(scheduleId, item.ScheduleName);
  OpenOption({QStringLiteral("SELECT * FROM WQSCHSUB WHERE WQSMID =") + QString::number(scheduleId) +
              QStringLiteral(" AND WQSSSEQ=") + QString::number(position) + QStringLiteral(" AND PCKEY=") + Key()});
  // When no row matches, the item keeps its earlier values apart from the schedule name.
  if (!OptionQuery.Eof()) {
    item.SetItemName(OptionQuery.FieldByName(QStringLiteral("WQSSNAME")).AsString());
    item.SetModeByName(OptionQuery.FieldByName(QStringLiteral("WQSSMODE")).AsString());
    item.SetChannelText(OptionQuery.FieldByName(QStringLiteral("WQSSCHA")).AsString());
    item.Minutes = OptionQuery.FieldByName(QStringLiteral("WQSSMIN")).AsInteger();
    item.Seconds = OptionQuery.FieldByName(QStringLiteral("WQSSSEC")).AsInteger();
  }
  OptionQuery.Close();
  return item;
}

// ---------------------------------------------------------------------------
// Content channels

int TDmZnData::GetLibraryId(const QString& name) {
  // The name is trimmed before the lookup, and an unknown name gives 0.
  OpenOption({QStringLiteral("SELECT WQLMID FROM WQLIBMAIN WHERE WQLMNAME = ") + QuotedStr(name.trimmed()) +
              QStringLiteral(" AND PCKEY =") + Key()});
  const int id = OptionQuery.Eof() ? 0 : OptionQuery.Fields(0).AsInteger();
  OptionQuery.Close();
  return id;
}

void TDmZnData::GetLibraryFiles(QStringList& list, int libraryId) {
  // Paths are appended in WQLSSEQ order, and the list is not cleared first.
  OpenOption({QStringLiteral("SELECT WQLSPATH FROM WQLIBSUB WHERE WQLMID =") + QString::number(libraryId) +
              QStringLiteral(" AND PCKEY = ") + Key() + QStringLiteral(" ORDER BY WQLSSEQ;")});
  for (; !OptionQuery.Eof(); OptionQuery.Next()) list << OptionQuery.Fields(0).AsString();
  OptionQuery.Close();
}

// ---------------------------------------------------------------------------
// Disease information clips (ClinicQuery stays open until its next use)

bool TDmZnData::IsDiseaseDisplayOn() {
  // ClinicQuery stays open after this read, and the next Open closes it.
  Open(ClinicQuery, {QStringLiteral("SELECT SETUPVALUE FROM FOPTION WHERE SETUPSECT=") +
                     QuotedStr(QStringLiteral("USE DISEAPLAY"))});
  return !ClinicQuery.Eof() && ClinicQuery.Fields(0).AsInteger() == 1;
}

int TDmZnData::GetFirstDiseaseFileId(int playId) {
  // The lowest FILEID for the play list is returned, or -1 when it has none.
  Open(ClinicQuery, {QStringLiteral("SELECT FILEID FROM DISEAPLAYFILE WHERE PLAYID = ") + QString::number(playId) +
                     QStringLiteral(" ORDER BY FILEID")});
  return ClinicQuery.Eof() ? -1 : ClinicQuery.Fields(0).AsInteger();
}

QString TDmZnData::GetDiseaseFileName(int fileId) {
  Open(ClinicQuery, {QStringLiteral("SELECT FILENAME FROM DISEAPLAYFILE WHERE FILEID = ") + QString::number(fileId)});
  // A missing file gives an empty name.
  return ClinicQuery.Eof() ? QString() : ClinicQuery.Fields(0).AsString();
}

int TDmZnData::GetDiseaseFileSeconds(int fileId) {
  Open(ClinicQuery, {QStringLiteral("SELECT MIN, SEC FROM DISEAPLAYFILE WHERE FILEID = ") + QString::number(fileId)});
  // MIN and SEC combine into seconds: for example MIN 2 and SEC 5 give 125. A missing file gives
  // -1.
  return ClinicQuery.Eof() ? -1 : ClinicQuery.Fields(0).AsInteger() * 60 + ClinicQuery.Fields(1).AsInteger();
}
