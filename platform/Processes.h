#pragma once
// Process enumeration (/proc) and starting programs.
#include <QList>
#include <QString>
#include <QStringList>

struct TProcessInfo {
  qint64 pid = 0;
  QString name;       // executable name (comm)
  QStringList args;   // command line without argv[0]
};

namespace Processes {

QList<TProcessInfo> List();
// The value following "-n" in args (also "-n=NAME"), or empty.
QString ArgumentValue(const QStringList& args, const QString& option);
// Starts program detached (no waiting, no console). False when it cannot start.
bool StartDetached(const QString& program, const QStringList& args,
                   const QString& workingDir = QString());

}  // namespace Processes
