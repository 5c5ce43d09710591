#pragma once
// The configuration tool's log: "QueryError" + "ErrLog" + yyyymmdd + ".log"
// in the product's log folder, one line per entry, "hh:mm:ss => message :
// detail". Entries are appended to the file of the day they are written.
#include <QString>

class TToolLog {
 public:
  // folder empty: the product's log folder.
  explicit TToolLog(const QString& folder = QString());
  // The file an entry written now goes to.
  QString FileName() const;
  // Line breaks inside become blanks; write errors are swallowed.
  void Write(const QString& message, const QString& detail = QString()) const;

 private:
  QString folder_;
};

// The tool's one log.
const TToolLog& ToolLog();
