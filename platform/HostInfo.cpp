/*
 * Reports the host name, cut to 64 characters, and the IPv4 addresses of interfaces that are up
 * and not loopback. The environment can supply the address list instead of the look-up.
 */
#include "platform/HostInfo.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QSysInfo>

namespace HostInfo {

QString HostName() { return QSysInfo::machineHostName().left(64); }

QStringList IPv4Addresses() {
  QStringList result;
  // Set but empty, the variable gives an empty list rather than the look-up; blank items between
  // commas are dropped.
  if (qEnvironmentVariableIsSet("ZN_HOST_ADDRESSES")) {
    const QStringList items = qEnvironmentVariable("ZN_HOST_ADDRESSES").split(QLatin1Char(','));
    for (const QString& item : items) {
      const QString address = item.trimmed();
      if (!address.isEmpty()) result.append(address);
    }
    return result;
  }
  const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
  for (const QNetworkInterface& iface : interfaces) {
    const auto flags = iface.flags();
    if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack))
      continue;
    for (const QNetworkAddressEntry& entry : iface.addressEntries())
      if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
        result.append(entry.ip().toString());
  }
  return result;
}

}  // namespace HostInfo
