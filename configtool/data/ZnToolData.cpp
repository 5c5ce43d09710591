/*
 * Data module of the configuration tool. It reads and writes a panel's content channels (WQLIBMAIN
 * and WQLIBSUB), schedules (WQSCHMAIN and WQSCHSUB), category codes, the panel list and a
 * single-user claim row in WQOPTION, all through the one shared OptionQuery. Rows are filtered by
 * PanelKey, so SelectPanel has to set that key before the channel and schedule calls mean
 * anything. Each write goes through Atomically, which opens a TToolTransaction unless one is
 * already open. The transaction's constructor checks the claim through the file-wide claimHolder,
 * which TakeOverClaim sets after a committed claim and ReleaseClaim or the destructor clear.
 */
#include "configtool/data/ZnToolData.h"

#include <optional>

#include "clinicdb/DbLayer.h"
#include "clinicdb/TextHelpers.h"
#include "configtool/data/ToolLog.h"
#include "platform/MessageBox.h"

namespace {
const QString kZaduzu = QStringLiteral("ZADUZU");
// Section of the claim row. Its SETUPUSER and SETUPROOM are both kZaduzu, not a panel key, so one
// claim covers every panel.
const QString kClaimSect = QStringLiteral("ZNPANEL CURRENT USER");
QString Q(const QString& text) { return QuotedStr(text); }
QString N(int value) { return QString::number(value); }
}  // namespace

void UseToolConnection(const QString& program) { UseNativePostgreSql(program); }

namespace {
// The data module that holds the single-user claim, for the check of every
// write transaction.
const TDmZnToolData* claimHolder = nullptr;

// Starts with a blank so that it can follow a table name directly.
QString ClaimFilter() {
  return QStringLiteral(" WHERE SETUPSECT =") + Q(kClaimSect) + QStringLiteral(" AND SETUPUSER = ") + Q(kZaduzu);
}

// Inside the open transaction: refuses when another PC holds the claim now.
void CheckClaim() {
  // With no holder module, or one whose ClaimedBy is empty, the check is skipped. Writes before
  // ClaimTool or after ReleaseClaim are therefore not checked.
  if (claimHolder == nullptr || claimHolder->ClaimedBy().isEmpty()) return;
  // A local query, so the module's OptionQuery is left as it is.
  TtsQuery query;
  query.SQL = QStringList{QStringLiteral("SELECT SETUPVALUE FROM WQOPTION") + ClaimFilter() + QStringLiteral("; ")};
  query.OpenQuery();
  const QString holder = query.Eof() ? QString() : query.Fields(0).AsString();
  query.Close();
  // No claim at all: nobody else edits; the claim of this PC is kept.
  if (!holder.isEmpty() && holder != claimHolder->ClaimedBy()) throw EClaimTakenOver(holder);
}
}  // namespace

QString ClaimTakenOverMessage(const QString& holder) {
  return QStringLiteral("현재 ") + holder + QStringLiteral("에서 미르온Media환경설정을 사용중입니다.\r\r") +
         QStringLiteral("변경한 내용을 저장하지 않았습니다.");
}

// Derives from EDbError, so a handler for EDbError also catches it unless EClaimTakenOver is
// caught first, as in Atomically.
EClaimTakenOver::EClaimTakenOver(const QString& holder) : EDbError(ClaimTakenOverMessage(holder)), Holder(holder) {}

// The rollbacks are needed here because a constructor that throws never runs its destructor, so
// ~TToolTransaction would not roll back.
TToolTransaction::TToolTransaction() {
  TtsQuery::StartTransaction();
  try {
    CheckClaim();
  } catch (const EClaimTakenOver& e) {
    TtsQuery::Rollback();
    ToolLog().Write(QStringLiteral("write refused"), e.Message());
    throw;
  } catch (...) {
    TtsQuery::Rollback();
    throw;
  }
}

TToolTransaction::~TToolTransaction() {
  // open_ is cleared only by Commit, so leaving scope without a commit, by return or by exception,
  // rolls back.
  if (open_) TtsQuery::Rollback();
}

void TToolTransaction::Commit() {
  // open_ is cleared before the commit, so if Commit throws, the destructor does not roll back as
  // well.
  open_ = false;
  TtsQuery::Commit();
}

// ---------------------------------------------------------------------------
// Statement helpers

QString TDmZnToolData::KeyText() const { return Q(PanelKey); }

// Leaves the result open for the caller to walk, and the caller must Close it. Any earlier result
// is closed first.
void TDmZnToolData::OpenRows(const QString& statement) {
  OptionQuery.Close();
  OptionQuery.SQL = QStringList{statement};
  OptionQuery.OpenQuery();
}

// OptionQuery is closed on both the success and the error path, so no result stays open after
// Exec.
void TDmZnToolData::Exec(const QString& statement) {
  OptionQuery.Close();
  OptionQuery.SQL = QStringList{statement};
  try {
    OptionQuery.ExecQuery();
  } catch (...) {
    OptionQuery.Close();
    throw;
  }
  OptionQuery.Close();
}

// Takes the first row's field, or def when there are no rows. With ORDER BY ... DESC, the first
// row holds the largest value.
int TDmZnToolData::ReadInt(const QString& statement, const QString& field, int def) {
  OpenRows(statement);
  const int value = OptionQuery.Eof() ? def : OptionQuery.FieldByName(field).AsInteger();
  OptionQuery.Close();
  return value;
}

void TDmZnToolData::Fail(const QString& message, const QString& detail) {
  ToolLog().Write(message, detail);
  ShowMessageBox(message, TMsgIcon::Error);
}

// Joins the caller's transaction when one is open, and owns one only when none is. step is read
// only in the catch, so a body that reassigns it chooses which message a later failure shows. When
// Atomically owns no transaction, it reports the error itself and returns false without rethrowing
// to the caller.
bool TDmZnToolData::Atomically(const std::function<void()>& body, const QString* step) {
  const bool own = !TtsQuery::InTransaction();
  try {
    std::optional<TToolTransaction> transaction;
    // When emplace throws, for example because the claim was taken over, the body never runs.
    if (own) transaction.emplace();
    body();
    if (own) transaction->Commit();
    return true;
  } catch (const EClaimTakenOver& e) {
    OptionQuery.Close();
    ShowMessageBox(e.Message(), TMsgIcon::Error);
    return false;
  } catch (const EDbError& e) {
    // By this point the optional transaction has left scope and rolled back.
    OptionQuery.Close();
    Fail(*step, e.Message());
    return false;
  }
}

// ---------------------------------------------------------------------------
// Content channels

int TDmZnToolData::CountChannels() {
  return ReadInt(QStringLiteral("SELECT COUNT(*) AS CNT FROM WQLIBMAIN WHERE PCKEY =") + KeyText(),
                 QStringLiteral("CNT"), 0);
}

int TDmZnToolData::CountChannelContents(int id) {
  return ReadInt(QStringLiteral("SELECT COUNT(*) AS CNT FROM WQLIBSUB WHERE WQLMID =") + N(id) +
                     QStringLiteral(" AND PCKEY=") + KeyText(),
                 QStringLiteral("CNT"), 0);
}

int TDmZnToolData::CountChannelContentsByName(const QString& name) {
  // The subquery finds the channel's id by name within this panel, and the outer query counts that
  // channel's content rows.
  return ReadInt(QStringLiteral("SELECT COUNT(*) AS CNT FROM WQLIBSUB WHERE WQLMID = (SELECT WQLMID FROM WQLIBMAIN "
                                "WHERE WQLMNAME = ") +
                     Q(name) + QStringLiteral(" AND PCKEY=") + KeyText() + QStringLiteral(") ") +
                     QStringLiteral("AND PCKEY = ") + KeyText() + QStringLiteral(";"),
                 QStringLiteral("CNT"), 0);
}

void TDmZnToolData::GetChannelNames(QStringList& list) {
  list.clear();
  OpenRows(QStringLiteral("SELECT WQLMNAME FROM WQLIBMAIN WHERE PCKEY =") + KeyText() +
           QStringLiteral(" ORDER BY WQLMID"));
  for (; !OptionQuery.Eof(); OptionQuery.Next()) list << OptionQuery.Fields(0).AsString();
  OptionQuery.Close();
}

// Seconds beyond 59 are carried into minutes: sums of 3 minutes and 150 seconds give minutes 5 and
// seconds 30. With no result row, both out values are left as they were.
void TDmZnToolData::GetChannelRunTime(int id, int& minutes, int& seconds) {
  OpenRows(QStringLiteral("SELECT SUM(WQLSMIN) AS SUMMIN, SUM(WQLSSEC) AS SUMSEC FROM WQLIBSUB WHERE WQLMID =") + N(id) +
           QStringLiteral(" AND PCKEY =") + KeyText());
  if (!OptionQuery.Eof()) {
    const int sumMin = OptionQuery.FieldByName(QStringLiteral("SUMMIN")).AsInteger();
    const int sumSec = OptionQuery.FieldByName(QStringLiteral("SUMSEC")).AsInteger();
    minutes = sumMin + sumSec / 60;
    seconds = sumSec % 60;
  }
  OptionQuery.Close();
}

// Returns false and leaves content untouched when no row has this channel and position.
bool TDmZnToolData::GetChannelContent(TAContent& content, int id, int seq) {
  OpenRows(QStringLiteral("SELECT * FROM WQLIBSUB WHERE WQLMID =") + N(id) + QStringLiteral(" AND WQLSSEQ =") + N(seq) +
           QStringLiteral(" AND PCKEY =") + KeyText());
  const bool found = !OptionQuery.Eof();
  if (found) {
    content.ContentId = OptionQuery.FieldByName(QStringLiteral("WQLSID")).AsInteger();
    content.Title = OptionQuery.FieldByName(QStringLiteral("WQLSNAME")).AsString();
    content.SetStoredPath(OptionQuery.FieldByName(QStringLiteral("WQLSPATH")).AsString());
    content.Minutes = OptionQuery.FieldByName(QStringLiteral("WQLSMIN")).AsInteger();
    content.Seconds = OptionQuery.FieldByName(QStringLiteral("WQLSSEC")).AsInteger();
  }
  OptionQuery.Close();
  return found;
}

std::map<int, TAContent> TDmZnToolData::GetChannelContents(int id) {
  std::map<int, TAContent> contents;
  // Rows are ordered by WQLSID within each position, so when positions repeat, emplace keeps the
  // row with the lowest id.
  OpenRows(QStringLiteral("SELECT * FROM WQLIBSUB WHERE WQLMID =") + N(id) + QStringLiteral(" AND PCKEY =") + KeyText() +
           QStringLiteral(" ORDER BY WQLSSEQ, WQLSID"));
  for (; !OptionQuery.Eof(); OptionQuery.Next()) {
    TAContent content;
    content.ContentId = OptionQuery.FieldByName(QStringLiteral("WQLSID")).AsInteger();
    content.Title = OptionQuery.FieldByName(QStringLiteral("WQLSNAME")).AsString();
    content.SetStoredPath(OptionQuery.FieldByName(QStringLiteral("WQLSPATH")).AsString());
    content.Minutes = OptionQuery.FieldByName(QStringLiteral("WQLSMIN")).AsInteger();
    content.Seconds = OptionQuery.FieldByName(QStringLiteral("WQLSSEC")).AsInteger();
    // The first row of a position counts, as a read of that position gives it.
    contents.emplace(OptionQuery.FieldByName(QStringLiteral("WQLSSEQ")).AsInteger(), std::move(content));
  }
  OptionQuery.Close();
  return contents;
}

bool TDmZnToolData::IsChannelNameFree(const QString& name) {
  // The name is trimmed before the compare. The name is free when its count is 0.
  return ReadInt(QStringLiteral("SELECT COUNT(*) AS CNT FROM WQLIBMAIN WHERE WQLMNAME =") + Q(TrimSpaces(name)) +
                     QStringLiteral(" AND PCKEY =") + KeyText(),
                 QStringLiteral("CNT"), 0) <= 0;
}

// An existing name returns its id and inserts nothing. Otherwise the new id is the panel's largest
// id plus 1: ids 1, 2 and 5 give 6, and an empty table gives 1.
int TDmZnToolData::AddChannelRows(const QString& rawName) {
  const QString name = TrimSpaces(rawName);
  OpenRows(QStringLiteral("SELECT * FROM WQLIBMAIN WHERE WQLMNAME =") + Q(name) + QStringLiteral(" AND PCKEY =") +
           KeyText());
  if (!OptionQuery.Eof()) {
    const int existing = OptionQuery.FieldByName(QStringLiteral("WQLMID")).AsInteger();
    OptionQuery.Close();
    return existing;
  }
  const int largest = ReadInt(QStringLiteral("SELECT WQLMID FROM WQLIBMAIN WHERE PCKEY = ") + KeyText() +
                                  QStringLiteral(" ORDER BY WQLMID DESC;"),
                              QStringLiteral("WQLMID"), 0);
  const int id = largest + 1;
  Exec(QStringLiteral("INSERT INTO WQLIBMAIN (PCKEY,WQLMID, WQLMNAME)VALUES (") + KeyText() + QLatin1Char(',') + N(id) +
       QLatin1Char(',') + Q(name) + QStringLiteral(");"));
  return id;
}

int TDmZnToolData::AddChannel(const QString& name) {
  static const QString step = QStringLiteral("INSERT ERROR WQLIBMAIN");
  int id = -1;
  // A failed insert names no channel: the caller's save stops instead of
  // changing another channel.
  if (!Atomically([&] { id = AddChannelRows(name); }, &step)) return -1;
  return id;
}

// Returns 0 when the channel has no contents, so the first content goes to position 1.
int TDmZnToolData::LastChannelPosition(int id) {
  return ReadInt(QStringLiteral("SELECT WQLSSEQ  FROM WQLIBSUB WHERE WQLMID =") + N(id) + QStringLiteral(" AND PCKEY =") +
                     KeyText() + QStringLiteral(" ORDER BY WQLSSEQ DESC"),
                 QStringLiteral("WQLSSEQ"), 0);
}

void TDmZnToolData::AddChannelContentRow(int id, int position, const TAContent& content) {
  Exec(QStringLiteral("INSERT INTO WQLIBSUB (PCKEY, WQLMID, WQLSSEQ, WQLSNAME, WQLSPATH, WQLSMIN, WQLSSEC)VALUES (") +
       KeyText() + QLatin1Char(',') + N(id) + QLatin1Char(',') + N(position) + QLatin1Char(',') + Q(content.Title) +
       QLatin1Char(',') + Q(content.StoredPath()) + QLatin1Char(',') + N(content.Minutes) + QLatin1Char(',') +
       N(content.Seconds) + QStringLiteral(");"));
}

bool TDmZnToolData::AddChannelContent(int id, const TAContent& content) {
  static const QString step = QStringLiteral("INSERT ERROR WQLIBSUB");
  // The last position is read inside the same transaction as the insert that uses it plus 1.
  return Atomically([&] { AddChannelContentRow(id, LastChannelPosition(id) + 1, content); }, &step);
}

bool TDmZnToolData::DeleteChannelContents(int id) {
  static const QString step = QStringLiteral("DELETE ERROR WQLIBSUBS");
  return Atomically(
      [&] {
        Exec(QStringLiteral("DELETE FROM WQLIBSUB WHERE WQLMID=") + N(id) + QStringLiteral(" AND PCKEY =") + KeyText() +
             QStringLiteral(";"));
      },
      &step);
}

bool TDmZnToolData::DeleteChannelContentsByName(const QString& name) {
  static const QString step = QStringLiteral("DELETE ERROR WQLIBSUBS");
  return Atomically(
      [&] {
        Exec(QStringLiteral("DELETE FROM WQLIBSUB WHERE WQLMID= (SELECT WQLMID FROM WQLIBMAIN WHERE WQLMNAME = ") +
             Q(TrimSpaces(name)) + QStringLiteral(" AND PCKEY = ") + KeyText() + QStringLiteral(")") +
             QStringLiteral("AND PCKEY = ") + KeyText() + QStringLiteral(";"));
      },
      &step);
}

// Contents are deleted first, because their subquery finds the channel id through the main row's
// name. The step then changes, so that a failure in the second statement reports WQLIBMAIN.
bool TDmZnToolData::DeleteChannel(const QString& name) {
  QString step = QStringLiteral("DELETE ERROR WQLIBSUBS");
  return Atomically(
      [&] {
        Exec(QStringLiteral("DELETE FROM WQLIBSUB WHERE WQLMID= (SELECT WQLMID FROM WQLIBMAIN WHERE WQLMNAME = ") +
             Q(TrimSpaces(name)) + QStringLiteral(" AND PCKEY = ") + KeyText() + QStringLiteral(")") +
             QStringLiteral("AND PCKEY = ") + KeyText() + QStringLiteral(";"));
        step = QStringLiteral("DELETE ERROR WQLIBMAIN");
        Exec(QStringLiteral("DELETE FROM WQLIBMAIN WHERE WQLMNAME=") + Q(TrimSpaces(name)) +
             QStringLiteral(" AND PCKEY =") + KeyText());
      },
      &step);
}

// After the delete, the position read normally starts from 0, so 3 items are written at positions
// 1, 2 and 3. If the transaction is owned here, a failed insert also undoes the delete.
bool TDmZnToolData::ReplaceChannelContents(int id, const std::vector<TAContent>& contents) {
  QString step = QStringLiteral("DELETE ERROR WQLIBSUBS");
  return Atomically(
      [&] {
        Exec(QStringLiteral("DELETE FROM WQLIBSUB WHERE WQLMID=") + N(id) + QStringLiteral(" AND PCKEY =") + KeyText() +
             QStringLiteral(";"));
        step = QStringLiteral("INSERT ERROR WQLIBSUB");
        // The next position is read once: the rows follow it in order.
        int position = LastChannelPosition(id);
        for (const TAContent& c : contents) AddChannelContentRow(id, ++position, c);
      },
      &step);
}

// ---------------------------------------------------------------------------
// Doctors

QStringList TDmZnToolData::GetDoctorNames() {
  QStringList names;
  // No PCKEY filter: doctors are shared by all panels.
  OpenRows(QStringLiteral("SELECT UNAME FROM USERINFO WHERE DOCTOR=1"));
  for (; !OptionQuery.Eof(); OptionQuery.Next()) names << OptionQuery.Fields(0).AsString();
  OptionQuery.Close();
  return names;
}

// ---------------------------------------------------------------------------
// Schedules

void TDmZnToolData::LoadSchedules(TSchManager& manager) {
  // Cleared before the read, so an error or an empty table leaves the manager empty.
  manager.Clear();
  OpenRows(QStringLiteral("SELECT * FROM WQSCHMAIN WHERE PCKEY =") + KeyText());
  for (; !OptionQuery.Eof(); OptionQuery.Next())
    manager.Add(OptionQuery.FieldByName(QStringLiteral("WQSMID")).AsInteger(),
                OptionQuery.FieldByName(QStringLiteral("WQSMNAME")).AsString(),
                OptionQuery.FieldByName(QStringLiteral("WQSMUSE")).AsInteger() == 1);
  OptionQuery.Close();
}

int TDmZnToolData::GetScheduleId(const QString& name) {
  // The name is not trimmed here; callers pass trimmed names. Returns 0 when there is no such
  // schedule.
  return ReadInt(QStringLiteral("SELECT * FROM WQSCHMAIN WHERE WQSMNAME =") + Q(name) + QStringLiteral(" AND PCKEY =") +
                     KeyText(),
                 QStringLiteral("WQSMID"), 0);
}

bool TDmZnToolData::IsScheduleNameFree(const QString& name) {
  return ReadInt(QStringLiteral("SELECT COUNT(*) AS CNT FROM WQSCHMAIN WHERE WQSMNAME =") + Q(TrimSpaces(name)) +
                     QStringLiteral(" AND PCKEY =") + KeyText(),
                 QStringLiteral("CNT"), 0) <= 0;
}

int TDmZnToolData::AddScheduleRow(const QString& rawName, bool inUse) {
  const QString name = TrimSpaces(rawName);
  // A name that is already in use returns 0 and inserts nothing. A new id is the panel's largest
  // id plus 1.
  if (!IsScheduleNameFree(name)) return 0;
  const int existing = GetScheduleId(name);
  if (existing > 0) return existing;
  const int id = ReadInt(QStringLiteral("SELECT WQSMID FROM WQSCHMAIN  WHERE PCKEY =") + KeyText() +
                             QStringLiteral(" ORDER BY WQSMID DESC"),
                         QStringLiteral("WQSMID"), 0) +
                 1;
  Exec(QStringLiteral("INSERT INTO WQSCHMAIN (PCKEY,WQSMID, WQSMNAME, WQSMUSE)VALUES (") + KeyText() + QLatin1Char(',') +
       N(id) + QLatin1Char(',') + Q(name) + QLatin1Char(',') + N(inUse ? 1 : 0) + QStringLiteral(");"));
  return id;
}

int TDmZnToolData::AddSchedule(const QString& name, bool inUse) {
  static const QString step = QStringLiteral("INSERT ERROR WQSCHMAIN");
  int id = 0;
  // 0 means a failed statement or a name that is already taken.
  if (!Atomically([&] { id = AddScheduleRow(name, inUse); }, &step)) return 0;
  return id;
}

int TDmZnToolData::LastSchedulePosition(int id) {
  return ReadInt(QStringLiteral("SELECT WQSSSEQ  FROM WQSCHSUB WHERE WQSMID =") + N(id) + QStringLiteral(" AND PCKEY = ") +
                     KeyText() + QStringLiteral(" ORDER BY WQSSSEQ DESC"),
                 QStringLiteral("WQSSSEQ"), 0);
}

void TDmZnToolData::AddScheduleItemRow(int id, int position, const TZnSchedule& item) {
  // Thrown as an EDbError, so Atomically reports it under its step like a database error.
  if (position <= 0) throw EDbError(QStringLiteral("Failed INSERT WQSCHSUB"));
  const auto& modes = MediaModeNames();
  // A Mode at or past the end of the name list falls back to the first name, so the list must not
  // be empty.
  const QString mode = item.Mode < modes.size() ? modes[item.Mode] : modes[0];
  Exec(QStringLiteral("INSERT INTO WQSCHSUB (PCKEY, WQSMID, WQSSSEQ, WQSSNAME, WQSSMODE, WQSSCHA, WQSSMIN, "
                      "WQSSSEC)VALUES (") +
       KeyText() + QLatin1Char(',') + N(id) + QLatin1Char(',') + N(position) + QLatin1Char(',') + Q(item.ItemName) +
       QLatin1Char(',') + Q(mode) + QLatin1Char(',') + N(item.Channel) + QLatin1Char(',') + N(item.Minutes) +
       QLatin1Char(',') + N(item.Seconds) + QStringLiteral(");"));
}

bool TDmZnToolData::AddScheduleItem(const TZnSchedule& item) {
  static const QString step = QStringLiteral("INSERT ERROR WQSCHSUB");
  bool added = false;
  // A missing schedule makes the body return normally. Atomically then returns true, and added
  // keeps the result false, with no message shown.
  return Atomically(
             [&] {
               // A slot of a schedule that does not exist is not written.
               const int id = GetScheduleId(TrimSpaces(item.ScheduleName));
               if (id <= 0) return;
               AddScheduleItemRow(id, LastSchedulePosition(id) + 1, item);
               added = true;
             },
             &step) &&
         added;
}

bool TDmZnToolData::DeleteScheduleItems(int id) {
  static const QString step = QStringLiteral("DELETE ERROR WQSCHSUBS");
  // Each statement commits on its own outside a transaction; inside one, the
  // transaction's commit decides.
  return Atomically(
      [&] {
        Exec(QStringLiteral("DELETE FROM WQSCHSUB WHERE WQSMID=") + N(id) + QStringLiteral(" AND PCKEY=") + KeyText() +
             QStringLiteral(";"));
      },
      &step);
}

bool TDmZnToolData::DeleteSchedule(const QString& rawName) {
  const QString name = TrimSpaces(rawName);
  QString step = QStringLiteral("DELETE ERROR WQSCHSUBS");
  return Atomically(
      [&] {
        // The id is read while the main row still exists, and the slots go first. For a missing
        // name the id is 0, and both deletes then match that id or name.
        const int id = GetScheduleId(name);
        Exec(QStringLiteral("DELETE FROM WQSCHSUB WHERE WQSMID=") + N(id) + QStringLiteral(" AND PCKEY=") + KeyText() +
             QStringLiteral(";"));
        step = QStringLiteral("DELETE ERROR WQSCHMAIN");
        Exec(QStringLiteral("DELETE FROM WQSCHMAIN WHERE WQSMNAME=") + Q(name) + QStringLiteral(" AND PCKEY =") +
             KeyText());
      },
      &step);
}

bool TDmZnToolData::ReplaceScheduleItems(const QString& rawName, const std::vector<TZnSchedule>& items) {
  const QString name = TrimSpaces(rawName);
  QString step = QStringLiteral("DELETE ERROR WQSCHSUBS");
  bool found = true;
  const bool ok = Atomically(
      [&] {
        const int id = GetScheduleId(name);
        if (id <= 0) {
          found = false;
          return;
        }
        Exec(QStringLiteral("DELETE FROM WQSCHSUB WHERE WQSMID=") + N(id) + QStringLiteral(" AND PCKEY=") + KeyText() +
             QStringLiteral(";"));
        step = QStringLiteral("INSERT ERROR WQSCHSUB");
        // The schedule and its next position are read once: the slots
        // follow it in order.
        int position = LastSchedulePosition(id);
        for (const TZnSchedule& item : items) AddScheduleItemRow(id, ++position, item);
      },
      &step);
  // A missing schedule gives false without a message, and Atomically commits a transaction that
  // wrote nothing.
  return ok && found;
}

// ---------------------------------------------------------------------------
// Category codes

void TDmZnToolData::GetCodeList(QStringList& list, int classId) {
  // Each entry is "name=code". Codes of class 2 with a middle part pad the sub part to two digits:
  // middle 3 and sub 7 give "307" there, while class 1 gives "37". A middle of 0 gives only the
  // sub part, "7".
  list.clear();
  OpenRows(QStringLiteral("SELECT WQCODEMID, WQCODESID, WQCODENAME FROM WQMULTICODE WHERE WQCODECID=") + N(classId) +
           QStringLiteral(" and WQVISIBLE =1 "));
  for (; !OptionQuery.Eof(); OptionQuery.Next()) {
    const int middle = OptionQuery.FieldByName(QStringLiteral("WQCODEMID")).AsInteger();
    QString sub = N(OptionQuery.FieldByName(QStringLiteral("WQCODESID")).AsInteger());
    if (classId == 2 && middle > 0 && sub.size() < 2) sub.prepend(QLatin1Char('0'));
    const QString name = OptionQuery.FieldByName(QStringLiteral("WQCODENAME")).AsString();
    list << name + QLatin1Char('=') + (middle != 0 ? N(middle) + sub : sub);
  }
  OptionQuery.Close();
}

void TDmZnToolData::FindCodes(const QString& text, QStringList& list) {
  // Matches any name that contains the trimmed text. Results are appended: the list is not cleared
  // first.
  OpenRows(QStringLiteral("SELECT WQCODEMID,WQCODESID FROM WQMULTICODE WHERE WQCODENAME LIKE ") +
           Q(QLatin1Char('%') + TrimSpaces(text) + QLatin1Char('%')) + QStringLiteral(" ORDER BY WQCODESID;"));
  for (; !OptionQuery.Eof(); OptionQuery.Next()) {
    QString sub = N(OptionQuery.FieldByName(QStringLiteral("WQCODESID")).AsInteger());
    // The sub part is always padded, so middle 3 and sub 7 give "307", and middle 0 and sub 7 give
    // "007".
    if (sub.size() < 2) sub.prepend(QLatin1Char('0'));
    list << N(OptionQuery.FieldByName(QStringLiteral("WQCODEMID")).AsInteger()) + sub;
  }
  OptionQuery.Close();
}

// ---------------------------------------------------------------------------
// The single-user claim

QString TDmZnToolData::ReadClaim() {
  OpenRows(QStringLiteral("SELECT SETUPVALUE FROM WQOPTION") + ClaimFilter() + QStringLiteral("; "));
  const QString value = OptionQuery.Eof() ? QString() : OptionQuery.Fields(0).AsString();
  OptionQuery.Close();
  return value;
}

void TDmZnToolData::WriteClaim(const QString& pcId) {
  // Delete then insert keeps a single claim row. It is meant to run inside a transaction after
  // LockOptions, as in TakeOverClaim.
  Exec(QStringLiteral("DELETE FROM WQOPTION") + ClaimFilter());
  Exec(QStringLiteral("INSERT INTO WQOPTION(SETUPROOM,SETUPUSER,SETUPSECT,SETUPVALUE)VALUES(") + Q(kZaduzu) +
       QLatin1Char(',') + Q(kZaduzu) + QLatin1Char(',') + Q(kClaimSect) + QLatin1Char(',') + Q(pcId) +
       QStringLiteral(");"));
}

void TDmZnToolData::LockOptions() {
  // Writers of the option table wait (readers do not) until the claim's
  // transaction ends; a claimer that waits longer than a few seconds fails
  // rather than hanging the start.
  if (DatabaseKind() == TDbKind::PostgreSql) {
    // SET LOCAL lasts only until the current transaction ends, so this must run inside one. In
    // PostgreSQL, SHARE ROW EXCLUSIVE conflicts with itself, so two PCs claiming at once are
    // handled one after the other.
    Exec(QStringLiteral("SET LOCAL lock_timeout = ") + Q(QStringLiteral("5s")));
    Exec(QStringLiteral("LOCK TABLE WQOPTION IN SHARE ROW EXCLUSIVE MODE"));
  } else {
    Exec(QStringLiteral("LOCK TABLE WQOPTION IN EXCLUSIVE MODE"));
  }
}

// Plain read and write of the claim row, with no lock and no transaction of their own.
QString TDmZnToolData::GetCurrentUser() { return ReadClaim(); }

void TDmZnToolData::SetCurrentUser(const QString& pcId) { WriteClaim(pcId); }

void TDmZnToolData::RemoveCurrentUser() {
  try {
    // Errors are logged and not passed on.
    Exec(QStringLiteral("DELETE FROM WQOPTION") + ClaimFilter());
  } catch (const EDbError& e) {
    ToolLog().Write(QStringLiteral("RemoveCurrentUser"), e.Message());
  }
}

// With an empty confirmedHolder, any claim held by another PC gives InUse.
TClaimResult TDmZnToolData::ClaimTool(const QString& pcId) { return TakeOverClaim(pcId, QString()); }

// Example: the row holds "PC2" and pcId is "PC1". ClaimTool returns InUse with Holder "PC2". A
// second call with confirmedHolder "PC2" writes "PC1" and logs the takeover. A row that already
// holds pcId is written again, with no log line.
TClaimResult TDmZnToolData::TakeOverClaim(const QString& pcId, const QString& confirmedHolder) {
  TClaimResult result;
  try {
    TToolTransaction transaction;
    LockOptions();
    const QString holder = ReadClaim();
    if (!holder.isEmpty() && holder != pcId && holder != confirmedHolder) {
      result.State = TClaimState::InUse;
      result.Holder = holder;
      // The transaction's destructor rolls back on this return, and that releases the table lock.
      return result;  // rolled back: nothing written
    }
    WriteClaim(pcId);
    transaction.Commit();
    if (!holder.isEmpty() && holder != pcId)
      ToolLog().Write(QStringLiteral("claim taken over from ") + holder, pcId);
    result.State = TClaimState::Claimed;
    result.Holder = pcId;
    // Set only after the commit succeeded, so a failed claim leaves the earlier claim state
    // unchanged.
    claimedBy_ = pcId;
    claimHolder = this;
  } catch (const EDbError& e) {
    OptionQuery.Close();
    // A lock timeout lands here too and gives Failed with the database message.
    ToolLog().Write(QStringLiteral("claim"), e.Message());
    result.State = TClaimState::Failed;
    result.Error = e.Message();
  }
  return result;
}

TDmZnToolData::~TDmZnToolData() {
  // Clears the file-wide pointer, so that CheckClaim never uses a module that no longer exists.
  if (claimHolder == this) claimHolder = nullptr;
}

bool TDmZnToolData::ReleaseClaim(const QString& pcId) {
  // The tool is ending: its last writes are done.
  if (claimHolder == this) claimHolder = nullptr;
  claimedBy_.clear();
  try {
    // Deletes only a row that still holds pcId, so a claim another PC has taken over stays in
    // place.
    Exec(QStringLiteral("DELETE FROM WQOPTION") + ClaimFilter() + QStringLiteral(" AND SETUPVALUE = ") + Q(pcId));
    return true;
  } catch (const EDbError& e) {
    ToolLog().Write(QStringLiteral("ReleaseClaim"), e.Message());
    return false;
  }
}

// ---------------------------------------------------------------------------
// Lookups and the panel choice

QString TDmZnToolData::GetPcAddress(const QString& pcId) {
  OpenRows(QStringLiteral("SELECT IPADDR FROM PCINFO WHERE PCID = ") + Q(pcId) + QStringLiteral("; "));
  const QString address = OptionQuery.Eof() ? QString() : OptionQuery.Fields(0).AsString();
  OptionQuery.Close();
  return address;
}

QString TDmZnToolData::GetInstitutionNumber(const QString& pcId) {
  // Looks for the panel section whose value is this PC id.
  OpenRows(QStringLiteral("SELECT SETUPSECT FROM WQOPTION WHERE SETUPSECT LIKE ") + Q(QStringLiteral("ZNPANEL IP%")) +
           QStringLiteral(" AND SETUPVALUE =") + Q(pcId) + QStringLiteral("; "));
  const QString sect = OptionQuery.Eof() ? QString() : OptionQuery.Fields(0).AsString();
  OptionQuery.Close();
  if (sect.isEmpty()) return QString();
  QString index;
  // Keeps digits and dots from the section name: "ZNPANEL IP2" gives "2", so the next read looks
  // up "ZNPANEL YOYANGNUM2".
  for (QChar c : sect)
    if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')) index += c;
  OpenRows(QStringLiteral("SELECT SETUPVALUE FROM WQOPTION WHERE SETUPSECT =") +
           Q(QStringLiteral("ZNPANEL YOYANGNUM") + index) + QStringLiteral("; "));
  const QString number = OptionQuery.Eof() ? QString() : OptionQuery.Fields(0).AsString();
  OptionQuery.Close();
  return number;
}

int TDmZnToolData::CountPanels() { return CountPanelOptions(QStringLiteral("ZNPANEL IP%"), kZaduzu); }

QStringList TDmZnToolData::GetPanelList() {
  QStringList list;
  OpenRows(QStringLiteral("SELECT SETUPVALUE FROM WQOPTION WHERE SETUPSECT LIKE ") + Q(QStringLiteral("ZNPANEL IP%")) +
           QStringLiteral(" AND SETUPUSER = ") + Q(kZaduzu));
  for (; !OptionQuery.Eof(); OptionQuery.Next()) list << OptionQuery.Fields(0).AsString();
  OptionQuery.Close();
  return list;
}

std::vector<TPanelChoice> TDmZnToolData::GetPanelChoices() {
  std::vector<TPanelChoice> choices;
  for (const QString& pcId : GetPanelList())
    choices.push_back({pcId, GetPcAddress(pcId), GetInstitutionNumber(pcId)});
  return choices;
}

bool TDmZnToolData::SelectPanel(const std::function<void(TDmZnToolData&)>& choose) {
  // With fewer than two panels, the key is the value of "ZNPANEL IP0", or empty when there is
  // none. Otherwise choose is expected to set the key. A null choose leaves PanelKey as it was,
  // and true is returned only when the key is not empty.
  if (CountPanels() < 2) {
    // No panel key yet: the option is read without a user filter.
    OpenRows(QStringLiteral("SELECT SETUPVALUE FROM WQOPTION WHERE SETUPSECT =") + Q(QStringLiteral("ZNPANEL IP0")));
    const QString value = OptionQuery.Eof() ? QString() : OptionQuery.Fields(0).AsString();
    OptionQuery.Close();
    SetPanelKey(value);
  } else if (choose) {
    choose(*this);
  }
  return !PanelKey.isEmpty();
}
