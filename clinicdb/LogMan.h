#pragma once
// Append-only log files named prefix + "ErrLog"/"Log" + yymmdd + ".log".
#include <QString>

enum class TLogKind { ErrorLog, Log };

class TLogMan {
 public:
  // The file name is fixed here, with today's date.
  TLogMan(const QString& prefix, TLogKind kind, const QString& folder);

  const QString& FileName() const { return fileName_; }
  // Appends "hh:mm:ss → message: detail" (": detail" only when detail is not
  // empty; "hh:mm:ss " when message is empty). Line breaks inside become
  // spaces so that one entry is one line. Write errors are swallowed.
  void Write(const QString& message, const QString& detail = QString()) const;

 private:
  QString fileName_;
};
