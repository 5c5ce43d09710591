#pragma once
// The panel's data module: the one object through which the programs read
// and write the clinic database. It holds the panel key, the PCID of the
// panel PC that identifies this panel in every panel table.
#include <QString>
#include <QStringList>

#include "clinicdb/TsQuery.h"
#include "clinicdb/ZnScheduleItem.h"
#include "clinicdb/ZnWaitPatient.h"

class TDmZnData {
 public:
  TDmZnData();
  ~TDmZnData();
  TDmZnData(const TDmZnData&) = delete;
  TDmZnData& operator=(const TDmZnData&) = delete;

  // Identity.
  void SetPanelKey(const QString& pcId) { PanelKey = pcId; }
  const QString& GetPanelKey() const { return PanelKey; }
  // The last of this PC's addresses that has a row in PCINFO; empty if none.
  QString GetLocalIP();
  // PCID of the first PCINFO row with the address; empty if none.
  QString GetPCIDByIP(const QString& address);
  // True when all six panel tables exist.
  bool CheckPanelTables();

  // WQOPTION. user is the SETUPUSER value, normally the panel key.
  QString GetPanelOption(const QString& sect, const QString& def);
  bool GetPanelOptionBool(const QString& sect, bool def);
  // A decimal number: missing or empty gives def; any other text that is not
  // a number throws EConvertError naming the key.
  int GetPanelOptionNumber(const QString& sect, int def);
  // The same, but a text that is not a number also gives def.
  int GetPanelOptionNumberOr(const QString& sect, int def);
  int CountPanelOptions(const QString& sectPattern, const QString& user);
  void SetPanelOption(const QString& sect, const QString& value, const QString& user);
  void SetPanelOptionInt(const QString& sect, int value, const QString& user);
  void SetPanelOptionBool(const QString& sect, bool value, const QString& user);
  void DeletePanelOption(const QString& sect, const QString& user);

  // Clinic data.
  // The PCIDs of the treatment rooms' PCs (JINRYO 1 to 6), in PCID order.
  void GetPCList(QStringList& list);
  // The message server from FOPTION "ServerIP"/"ServerPort"; false (with its
  // message) when either is missing.
  bool GetMessageServer(QString& address, int& port);
  // Today's waiting patients of the room in display order; held patients
  // (WAITSECT 8) only with includeHeld. The list is cleared first.
  void GetWaitPatients(const QString& room, TZnWaitPatientList& list, bool includeHeld);

  // Broadcast schedules of this panel.
  bool HasActiveSchedule();
  int GetActiveScheduleId();  // 0 when none
  // Per schedule in id order: "On " + name for the one in use, else "   " + name.
  QStringList GetScheduleNames();
  // Puts the named schedule on (use 1, turning the others off) or off.
  bool SetScheduleUse(const QString& name, int use);
  int CountScheduleItems(int scheduleId);
  // The schedule's name; name is left unchanged when there is none.
  void GetScheduleName(int scheduleId, QString& name);
  // Fills item from the schedule's row at position (from 1) and returns it.
  TZnSchedule& GetScheduleItem(TZnSchedule& item, int scheduleId, int position);

  // Content channels of this panel.
  int GetLibraryId(const QString& name);  // 0 when none
  // Appends the channel's content paths in play order.
  void GetLibraryFiles(QStringList& list, int libraryId);

  // Disease information clips.
  bool IsDiseaseDisplayOn();
  int GetFirstDiseaseFileId(int playId);     // -1 when none
  QString GetDiseaseFileName(int fileId);    // empty when none
  int GetDiseaseFileSeconds(int fileId);     // -1 when none

  TtsQuery OptionQuery;   // WQOPTION, PCINFO, schedules and channels
  TtsQuery PatientQuery;  // the year and the waiting list
  TtsQuery ClinicQuery;   // FOPTION switches and DISEAPLAYFILE
  QString PanelKey;
  // The address of this PC that the panel key was found by.
  QString PanelAddress;
  QStringList ContentCheckList;

 private:
  // Opens OptionQuery with the statement; the caller reads and closes.
  void OpenOption(const QStringList& lines);
  void ExecOption(const QStringList& lines);
  static void Open(TtsQuery& query, const QStringList& lines);
  QString Key() const;
};
