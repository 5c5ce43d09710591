/*
 * Keeps the screen awake in one of two ways. It asks the desktop's screen-saver service on the
 * session D-Bus for an inhibit cookie, or else switches off X screen blanking and DPMS with xset.
 * Release undoes whichever way Acquire used.
 */
#include "platform/ScreenAwake.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

const char* const kService = "org.freedesktop.ScreenSaver";
const char* const kPath = "/org/freedesktop/ScreenSaver";

QString Xset(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral("xset"), args);
  // Empty output means xset did not finish within 5 seconds or exited with an error.
  if (!p.waitForFinished(5000) || p.exitCode() != 0) return QString();
  return QString::fromLocal8Bit(p.readAllStandardOutput());
}

}  // namespace

QString TScreenAwake::Acquire(const QString& application, const QString& reason) {
  // An earlier hold is undone first, so calling Acquire twice never leaves a cookie or changed X
  // settings behind.
  Release();
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (bus.isConnected()) {
    QDBusInterface saver(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kService), bus);
    if (saver.isValid()) {
      const QDBusReply<unsigned> reply = saver.call(QStringLiteral("Inhibit"), application, reason);
      if (reply.isValid()) {
        // The cookie is what UnInhibit needs to end this hold.
        cookie_ = reply.value();
        viaDesktop_ = true;
        return QStringLiteral("desktop");
      }
    }
  }
  if (qEnvironmentVariableIsEmpty("DISPLAY") || QStandardPaths::findExecutable(QStringLiteral("xset")).isEmpty())
    return QString();
  const QString state = Xset({QStringLiteral("q")});
  if (state.isEmpty()) return QString();
  const QRegularExpressionMatch timeout = QRegularExpression(QStringLiteral("timeout:\\s*(\\d+)")).match(state);
  // -1 when "xset q" shows no timeout, which tells Release not to set one back.
  savedTimeout_ = timeout.hasMatch() ? timeout.captured(1).toInt() : -1;
  savedDpms_ = state.contains(QStringLiteral("DPMS is Enabled"));
  Xset({QStringLiteral("s"), QStringLiteral("off")});
  Xset({QStringLiteral("s"), QStringLiteral("noblank")});
  Xset({QStringLiteral("-dpms")});
  viaX11_ = true;
  return QStringLiteral("x11");
}

void TScreenAwake::Release() {
  if (viaDesktop_) {
    QDBusInterface saver(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kService),
                         QDBusConnection::sessionBus());
    if (saver.isValid()) saver.call(QStringLiteral("UnInhibit"), cookie_);
    viaDesktop_ = false;
  }
  if (viaX11_) {
    if (savedTimeout_ >= 0) Xset({QStringLiteral("s"), QString::number(savedTimeout_)});
    // Blanking is always switched back on, since its earlier state was not read from xset q.
    Xset({QStringLiteral("s"), QStringLiteral("blank")});
    if (savedDpms_) Xset({QStringLiteral("+dpms")});
    viaX11_ = false;
  }
}
