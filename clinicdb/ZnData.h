#pragma once
// The panel's data module: the one object through which the programs read
// and write the clinic database. It holds the panel key, the PCID of the
// panel PC that identifies this panel in every panel table.
#include <QString>
#include <QStringList>

#include "clinicdb/TsQuery.h"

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
  int CountPanelOptions(const QString& sectPattern, const QString& user);
  void SetPanelOption(const QString& sect, const QString& value, const QString& user);
  void SetPanelOptionInt(const QString& sect, int value, const QString& user);
  void SetPanelOptionBool(const QString& sect, bool value, const QString& user);
  void DeletePanelOption(const QString& sect, const QString& user);

  TtsQuery OptionQuery;   // WQOPTION, PCINFO, schedules and channels
  TtsQuery PatientQuery;  // the year and the waiting list
  TtsQuery ClinicQuery;   // FOPTION switches and DISEAPLAYFILE
  QString PanelKey;
  QStringList ContentCheckList;

 private:
  // Opens OptionQuery with the statement; the caller reads and closes.
  void OpenOption(const QStringList& lines);
  void ExecOption(const QStringList& lines);
};
