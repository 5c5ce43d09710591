/*
 * Tests Registry, which keeps registry-style values in registry.ini in the folder named by
 * ZN_SYSTEM_DIR, with one section per key path. Key paths and value names match without regard to
 * case. A later write replaces the value but keeps the spelling written first.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "TestHelpers.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"

namespace {

TEST(Registry, ValuesLiveInRegistryIniOfTheSystemFolder) {
  QTemporaryDir tmp;
  const QString system = tmp.path() + "/system";
  EnvGuard sys("ZN_SYSTEM_DIR", system.toUtf8());
  EXPECT_EQ(Registry::FileName(), system + "/registry.ini");

  bool exists = true;
  EXPECT_EQ(Registry::ReadString("SOFTWARE\\Norvel\\KOVA", "ShareDir", &exists), "");
  // exists separates a missing value, which gives false, from a stored empty value, which gives
  // true.
  EXPECT_FALSE(exists);

  ASSERT_TRUE(Registry::WriteString("SOFTWARE\\Norvel\\KOVA", "ShareDir", "\\\\srv\\share"));
  ASSERT_TRUE(Registry::WriteString("SOFTWARE\\Norvel\\KOVA", "Empty", ""));
  ASSERT_TRUE(Registry::WriteString("software\\norvel\\kova", "SHAREDIR", "D:\\Share"));

  EXPECT_EQ(Registry::ReadString("Software\\Norvel\\Kova", "sharedir", &exists), "D:\\Share");
  EXPECT_TRUE(exists);
  EXPECT_EQ(Registry::ReadString("SOFTWARE\\Norvel\\KOVA", "Empty", &exists), "");
  EXPECT_TRUE(exists);
  // A parent key path is a section of its own, so values under the longer path are not found
  // through it.
  Registry::ReadString("SOFTWARE\\Norvel", "ShareDir", &exists);
  EXPECT_FALSE(exists);

  // One section per key path with backslashes, one entry per value.
  const TIniFile ini(system + "/registry.ini");
  EXPECT_EQ(ini.ReadSections(), QStringList{"SOFTWARE\\Norvel\\KOVA"});
  EXPECT_EQ(ini.ReadSection("SOFTWARE\\Norvel\\KOVA"), (QStringList{"ShareDir", "Empty"}));
}

}  // namespace
