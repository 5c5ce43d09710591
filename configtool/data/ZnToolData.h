#pragma once
// The configuration tool's data module: every operation of the panel's data
// module, and those only the editors need (content channels, schedules,
// category codes, doctors, the single-user claim, panel lookups and the
// choice of the panel). Statements are plain text with every value quoted by
// QuotedStr; all per-panel statements filter on PCKEY = the panel key.
//
// Write operations catch database errors: they show their message, write the
// tool's log and report false (or their failure value). Operations that write
// more than one row run in one transaction; inside a transaction the caller
// opened (TToolTransaction), a failing operation leaves that transaction
// broken, so its Commit fails and nothing of it is written. Counting and
// reading operations let database errors (EDbError) pass to the caller.
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

#include "clinicdb/ZnData.h"
#include "configtool/data/AContent.h"
#include "configtool/data/SchManager.h"

// Connections made from now on: PostgreSQL through Qt's native client
// (QPSQL) with program as the connection's application name, SQL Anywhere
// through ODBC as the panel. Settings come from DBServer.ini and the
// candidate logins as for the panel.
void UseToolConnection(const QString& program = QStringLiteral("KOVAConfig"));

// Another PC took the single-user claim over from this tool: its writes are
// refused. The message names that PC.
class EClaimTakenOver : public EDbError {
 public:
  explicit EClaimTakenOver(const QString& holder);
  QString Holder;
};
// "현재 " + pcId + "에서 미르온Media환경설정을 사용중입니다.\r\r변경한 내용을 저장하지 않았습니다."
QString ClaimTakenOverMessage(const QString& holder);

// A transaction on the shared connection, rolled back unless committed.
// While this process holds the single-user claim, the transaction first
// checks that the claim still names this PC (EClaimTakenOver otherwise).
class TToolTransaction {
 public:
  TToolTransaction();  // throws EDbError
  ~TToolTransaction();
  TToolTransaction(const TToolTransaction&) = delete;
  TToolTransaction& operator=(const TToolTransaction&) = delete;
  void Commit();  // throws EDbError (then rolled back)

 private:
  bool open_ = true;
};

// The single-user claim.
enum class TClaimState {
  Claimed,  // this PC holds it now
  InUse,    // another PC holds it (Holder)
  Failed,   // a database error (Error); nothing was written
};
struct TClaimResult {
  TClaimState State = TClaimState::Failed;
  QString Holder;
  QString Error;
};

// A row of the panel choice: a panel PC, its address and institution number.
struct TPanelChoice {
  QString PcId;
  QString Address;
  QString InstitutionNumber;
};

class TDmZnToolData : public TDmZnData {
 public:
  // Content channels (WQLIBMAIN, WQLIBSUB).
  int CountChannels();
  int CountChannelContents(int id);
  int CountChannelContentsByName(const QString& name);
  void GetChannelNames(QStringList& list);  // in id order
  // The contents' total run time; the outputs are left alone without a row.
  void GetChannelRunTime(int id, int& minutes, int& seconds);
  bool GetChannelContent(TAContent& content, int id, int seq);
  // Every content of the channel by position, in one query.
  std::map<int, TAContent> GetChannelContents(int id);
  bool IsChannelNameFree(const QString& name);
  // The channel's id: the existing one, or a new one (largest + 1); -1 when
  // it could not be written.
  int AddChannel(const QString& name);
  // Appends a content at the channel's next position.
  bool AddChannelContent(int id, const TAContent& content);
  bool DeleteChannelContents(int id);
  bool DeleteChannelContentsByName(const QString& name);
  // The channel and its contents, together.
  bool DeleteChannel(const QString& name);
  // The channel's contents replaced by these, in this order, together.
  bool ReplaceChannelContents(int id, const std::vector<TAContent>& contents);

  // Doctors' names (USERINFO, DOCTOR = 1) in database order.
  QStringList GetDoctorNames();

  // Broadcast schedules (WQSCHMAIN, WQSCHSUB).
  void LoadSchedules(TSchManager& manager);
  int GetScheduleId(const QString& name);  // 0 when none
  bool IsScheduleNameFree(const QString& name);
  // A new schedule's id (largest + 1); 0 when the name is in use or it could
  // not be written.
  int AddSchedule(const QString& name, bool inUse);
  // Appends the slot to its schedule (by ScheduleName); false when the
  // schedule does not exist or the row could not be written.
  bool AddScheduleItem(const TZnSchedule& item);
  bool DeleteScheduleItems(int id);
  // The schedule and its slots, together.
  bool DeleteSchedule(const QString& name);
  // The named schedule's slots replaced by these, in this order, together
  // (each slot's ScheduleName is taken as name).
  bool ReplaceScheduleItems(const QString& name, const std::vector<TZnSchedule>& items);

  // Category codes (WQMULTICODE).
  // Clears the list; "name=code" per visible code of the class.
  void GetCodeList(QStringList& list, int classId);
  // Appends the codes whose name contains the text.
  void FindCodes(const QString& text, QStringList& list);

  // The single-user claim: WQOPTION "ZNPANEL CURRENT USER" of user and room
  // "ZADUZU", holding the PCID of the PC that runs the tool. Every claim
  // statement uses the same filter.
  QString GetCurrentUser();  // empty when none
  // Writes the claim unconditionally; database errors pass to the caller.
  void SetCurrentUser(const QString& pcId);
  void RemoveCurrentUser();  // errors ignored
  // Checks and writes the claim in one transaction while the option table is
  // locked against other writers: two PCs claiming at once cannot both win.
  // A claim of this PC (left by a crash) is taken again.
  TClaimResult ClaimTool(const QString& pcId);
  // Takes over a claim of another PC after the user confirmed it, naming
  // that PC: done when the claim still names confirmedHolder (or nobody, or
  // this PC); when a third PC holds it meanwhile, InUse with that PC.
  TClaimResult TakeOverClaim(const QString& pcId, const QString& confirmedHolder);
  // Removes the claim when it is this PC's (a claim another PC took over
  // stays); false on a database error.
  bool ReleaseClaim(const QString& pcId);
  // The PC whose claim this data module holds (after ClaimTool or
  // TakeOverClaim); empty when none. Its writes check the claim first.
  const QString& ClaimedBy() const { return claimedBy_; }

  ~TDmZnToolData();

  // Lookups.
  QString GetPcAddress(const QString& pcId);  // PCINFO.IPADDR; empty when none
  // The care-institution number of a panel PC: the value of "ZNPANEL
  // YOYANGNUM" + n for the PC's "ZNPANEL IP" + n; empty when either is missing.
  QString GetInstitutionNumber(const QString& pcId);
  int CountPanels();  // "ZNPANEL IP%" rows
  // The panel PCs of the "ZNPANEL IP%" rows in database order.
  QStringList GetPanelList();
  std::vector<TPanelChoice> GetPanelChoices();
  // With fewer than two panels the panel key becomes the value of
  // "ZNPANEL IP0"; otherwise choose (the panel-choice dialog) is called and
  // sets the panel key. True when a panel key is set.
  bool SelectPanel(const std::function<void(TDmZnToolData&)>& choose);

 private:
  QString claimedBy_;
  QString KeyText() const;
  void OpenRows(const QString& statement);
  void Exec(const QString& statement);
  int ReadInt(const QString& statement, const QString& field, int def);
  // Runs body in a transaction of its own (or in the caller's one); on a
  // database error rolls back, shows *step and logs; false then.
  bool Atomically(const std::function<void()>& body, const QString* step);
  void Fail(const QString& message, const QString& detail);
  // Claim statements, inside a transaction.
  void LockOptions();
  QString ReadClaim();
  void WriteClaim(const QString& pcId);
  // Row writers without error handling.
  int AddChannelRows(const QString& name);
  // The highest position of a channel's or schedule's rows, 0 when none.
  int LastChannelPosition(int id);
  int LastSchedulePosition(int id);
  void AddChannelContentRow(int id, int position, const TAContent& content);
  int AddScheduleRow(const QString& name, bool inUse);
  void AddScheduleItemRow(int id, int position, const TZnSchedule& item);
};
