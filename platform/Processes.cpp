/*
 * Lists running processes by reading the comm and cmdline of each numeric /proc entry. It also
 * picks an option's value out of an argument list and starts programs without waiting for them.
 */
#include "platform/Processes.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

bool ReadProcFile(const QString& path, QByteArray* content) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  *content = file.readAll();  // /proc files report size 0: read to the end
  return true;
}

}  // namespace

namespace Processes {

QList<TProcessInfo> List() {
  QList<TProcessInfo> result;
  const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    bool numeric = false;
    const qint64 pid = entry.toLongLong(&numeric);
    // Non-numeric /proc entries name no process and are skipped.
    if (!numeric || pid <= 0) continue;

    // A process may end between listing and reading: then it is skipped.
    const QString base = QStringLiteral("/proc/") + entry;
    QByteArray comm, cmdline;
    if (!ReadProcFile(base + QStringLiteral("/comm"), &comm)) continue;
    if (!ReadProcFile(base + QStringLiteral("/cmdline"), &cmdline)) continue;

    TProcessInfo info;
    info.pid = pid;
    if (comm.endsWith('\n')) comm.chop(1);
    info.name = QString::fromUtf8(comm);
    // cmdline is NUL-separated with a final NUL; chopping that NUL keeps split from adding an
    // empty last argument, and argv[0] is left out.
    if (cmdline.endsWith('\0')) cmdline.chop(1);
    // An empty cmdline, as a kernel thread has, leaves args empty.
    if (!cmdline.isEmpty()) {
      const QList<QByteArray> argv = cmdline.split('\0');
      for (qsizetype i = 1; i < argv.size(); ++i) info.args.append(QString::fromUtf8(argv[i]));
    }
    result.append(info);
  }
  return result;
}

QString ArgumentValue(const QStringList& args, const QString& option) {
  const QString withEquals = option + QLatin1Char('=');
  for (qsizetype i = 0; i < args.size(); ++i) {
    // The first match wins, and "-n" as the last argument yields empty. Example: {"-n", "Room1"}
    // and {"-n=Room1"} both give "Room1".
    if (args[i] == option) return i + 1 < args.size() ? args[i + 1] : QString();
    if (args[i].startsWith(withEquals)) return args[i].mid(withEquals.size());
  }
  return QString();
}

bool StartDetached(const QString& program, const QStringList& args, const QString& workingDir) {
  return QProcess::startDetached(program, args, workingDir);
}

}  // namespace Processes
