#pragma once
// This PC's name and IPv4 addresses as the clinic sees them.
#include <QString>
#include <QStringList>

namespace HostInfo {

QString HostName();  // at most 64 characters
// IPv4 addresses of the network interfaces that are up, loopback excluded, in
// the system's interface order; $ZN_HOST_ADDRESSES (comma-separated) replaces
// the look-up.
QStringList IPv4Addresses();

}  // namespace HostInfo
