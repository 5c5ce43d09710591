/*
 * Checks that HostInfo takes its IPv4 addresses from ZN_HOST_ADDRESSES when that variable is set,
 * and otherwise from a look-up whose results must all be non-loopback IPv4 addresses, next to a
 * non-empty host name of at most 64 characters.
 */
#include <gtest/gtest.h>

#include <QHostAddress>

#include "TestHelpers.h"
#include "platform/HostInfo.h"

namespace {

TEST(HostInfo, AddressesFromTheEnvironmentReplaceTheLookUp) {
  struct Case {
    QByteArray value;
    QStringList expected;
  } cases[] = {
      {" 10.0.0.5, ,192.168.1.7 ,", {"10.0.0.5", "192.168.1.7"}},
      {"172.16.0.1", {"172.16.0.1"}},
      {"", {}},  // set but empty: no addresses at all
  };
  for (const auto& c : cases) {
    // The guard sets the variable for this iteration only. The first value is split at commas,
    // each part is trimmed and empty parts are dropped, which leaves two addresses. An empty value
    // still counts as set, so it gives an empty list instead of a look-up.
    EnvGuard env("ZN_HOST_ADDRESSES", c.value);
    EXPECT_EQ(HostInfo::IPv4Addresses(), c.expected) << c.value.constData();
  }
}

TEST(HostInfo, LookedUpAddressesAreIPv4WithoutLoopback) {
  EnvGuard unset("ZN_HOST_ADDRESSES");
  for (const QString& address : HostInfo::IPv4Addresses()) {
    QHostAddress parsed;
    ASSERT_TRUE(parsed.setAddress(address)) << address.toStdString();
    EXPECT_EQ(parsed.protocol(), QAbstractSocket::IPv4Protocol) << address.toStdString();
    EXPECT_FALSE(parsed.isLoopback()) << address.toStdString();
  }
  EXPECT_FALSE(HostInfo::HostName().isEmpty());
  EXPECT_LE(HostInfo::HostName().size(), 64);
}

}  // namespace
