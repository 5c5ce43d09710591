/*
 * Builds the text a running panel returns for a state query: one tab-separated name and value per
 * line, drawn from the shared TPanelHealth record, the process's resident memory read from /proc,
 * and the main form's message client and media controller. The final healthy line is yes only when
 * the database is reachable and the message client reports state 7. The result is UTF-8 and ends
 * in a newline.
 */
#include "panel/PanelState.h"

#include <QFile>
#include <algorithm>

#include "clinicdb/ZnScheduleItem.h"
#include "mediacontrol/ZnFileControl.h"
#include "mediacontrol/ZnKOVAControl.h"
#include "mediacontrol/ZnMultiControler.h"
#include "msgclient/NewMsgClient.h"
#include "panel/PanelHealth.h"
#include "panel/WQMain.h"

namespace {

// The resident memory of this process in kB (VmRSS), 0 when unknown.
qint64 ResidentKb() {
  // Read from Linux's /proc; where it is missing or unreadable the report shows 0.
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
  return 0;
}

QString Stamp(const QDateTime& t) { return t.toString(Qt::ISODate); }

}  // namespace

QByteArray PanelStateReport(const TFrmWQMain& form) {
  const TPanelHealth& h = TPanelHealth::Get();
  QStringList lines;
  const auto add = [&lines](const QString& name, const QString& value) { lines << name + QLatin1Char('\t') + value; };
  add(QStringLiteral("started"), Stamp(h.Started));
  add(QStringLiteral("uptime seconds"), QString::number(h.Started.secsTo(QDateTime::currentDateTime())));
  add(QStringLiteral("memory kB"), QString::number(ResidentKb()));
  add(QStringLiteral("database"), h.DatabaseReachable ? QStringLiteral("reachable")
                                                      : QStringLiteral("not reachable since %1 (%2)")
                                                            .arg(Stamp(h.DatabaseDownSince), h.DatabaseReason));
  const TNewMsgClient* client = form.MsgClient();
  // State 7 of the client counts as connected; a null client counts as not connected.
  const bool connected = client && client->State() == 7;
  if (client && connected)
    add(QStringLiteral("message server"), QStringLiteral("connected %1:%2, %3 layout, as %4")
                                              .arg(client->ServerAddress())
                                              .arg(client->ServerPort())
                                              .arg(client->FixedLayout() ? QStringLiteral("fixed") : QStringLiteral("prefixed"),
                                                   client->LocalIP()));
  else
    add(QStringLiteral("message server"), QStringLiteral("not connected"));
  if (const TZnMultiControler* media = form.MediaControler) {
    QString playing;
    // Only the KOVA and file bars name a current file; any other active bar leaves the name out.
    if (media->ActiveBar() == media->KOVABar())
      playing = media->KOVABar()->CurrentFile;
    else if (media->ActiveBar() == media->FileBar())
      playing = media->FileBar()->CurrentFile;
    // The mode is clamped into 0 to 4, so an unexpected value still names the entry at the nearer
    // end.
    const int mode = std::clamp(media->MediaMode(), 0, 4);
    add(QStringLiteral("media"), MediaModeNames()[mode] + (media->ScheduleRunning() ? QStringLiteral(", schedule") : QString()) +
                                     (playing.isEmpty() ? QString() : QStringLiteral(", ") + playing));
  } else {
    add(QStringLiteral("media"), QStringLiteral("no media area"));
  }
  add(QStringLiteral("last call"), h.LastCall.isEmpty() ? QStringLiteral("none")
                                                        : QStringLiteral("%1 at %2").arg(h.LastCall, Stamp(h.LastCallAt)));
  // The media area does not count toward health.
  const bool healthy = h.DatabaseReachable && connected;
  add(QStringLiteral("healthy"), healthy ? QStringLiteral("yes") : QStringLiteral("no"));
  return lines.join(QLatin1Char('\n')).toUtf8() + '\n';
}
