#pragma once
// What the running panel notes of itself for zndiag --health: since when it
// runs, the database's state and the last call it announced.
#include <QDateTime>
#include <QString>

struct TPanelHealth {
  // The one record of this process.
  static TPanelHealth& Get();

  QDateTime Started = QDateTime::currentDateTime();
  bool DatabaseReachable = true;
  QDateTime DatabaseDownSince;
  QString DatabaseReason;
  QString LastCall;  // "<patient> to <room>"
  QDateTime LastCallAt;
};
