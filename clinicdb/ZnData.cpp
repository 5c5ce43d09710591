#include "clinicdb/ZnData.h"

#include "clinicdb/TextHelpers.h"
#include "platform/HostInfo.h"
#include "platform/MessageBox.h"

TDmZnData::TDmZnData() = default;
TDmZnData::~TDmZnData() = default;

void TDmZnData::OpenOption(const QStringList& lines) {
  OptionQuery.Close();
  OptionQuery.SQL = lines;
  OptionQuery.OpenQuery();
}

void TDmZnData::ExecOption(const QStringList& lines) {
  OptionQuery.Close();
  OptionQuery.SQL = lines;
  OptionQuery.ExecQuery();
}

QString TDmZnData::GetLocalIP() {
  QString local;
  for (const QString& address : HostInfo::IPv4Addresses()) {
    OpenOption({QStringLiteral("SELECT * FROM PCINFO"), QStringLiteral("WHERE IPADDR = ") + QuotedStr(address)});
    if (!OptionQuery.Eof()) local = address;
    OptionQuery.Close();
  }
  return local;
}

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
  const bool all = !OptionQuery.Eof() && OptionQuery.FieldByName(QStringLiteral("CNT")).AsInteger() == 6;
  OptionQuery.Close();
  return all;
}

QString TDmZnData::GetPanelOption(const QString& sect, const QString& def) {
  QString statement = QStringLiteral("SELECT * FROM WQOPTION WHERE SETUPSECT =") + QuotedStr(sect);
  if (!PanelKey.isEmpty()) statement += QStringLiteral(" AND SETUPUSER = ") + QuotedStr(PanelKey);
  OpenOption({statement});
  QString value = OptionQuery.Eof() ? QString() : OptionQuery.FieldByName(QStringLiteral("SETUPVALUE")).AsString();
  OptionQuery.Close();
  return value.isEmpty() ? def : value;
}

bool TDmZnData::GetPanelOptionBool(const QString& sect, bool def) {
  const QString value = GetPanelOption(sect, QString()).trimmed();
  if (value == QLatin1String("1")) return true;
  if (value == QLatin1String("0")) return false;
  return def;
}

int TDmZnData::CountPanelOptions(const QString& sectPattern, const QString& user) {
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
  try {
    ExecOption({QStringLiteral("DELETE FROM WQOPTION WHERE SETUPSECT =") + QuotedStr(sect) +
                QStringLiteral(" AND SETUPUSER = ") + QuotedStr(user)});
  } catch (...) {
  }
}
