#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "TestClinic.h"
#include "clinicdb/DbLayer.h"
#include "clinicdb/WebService.h"

// Not installed: -1 and nothing shown; installed in the product's Exe
// folder: called with the mode and that folder, and kept loaded.
TEST(WebService, CalledWhenInstalled) {
  TestProductFolder folder;
  folder.Use();
  EXPECT_EQ(GetWebService("1"), -1);

  QDir().mkpath(folder.Base() + "/Exe");
  ASSERT_TRUE(QFile::copy(ZN_TEST_MODULE_DIR "/libMngURLxxx.so", folder.Base() + "/Exe/libMngURLxxx.so"));
  const QString record = folder.Root() + "/web.txt";
  qputenv("ZN_TEST_WEB_RECORD", record.toUtf8());
  EXPECT_EQ(GetWebService("1"), 41);
  EXPECT_EQ(ReadText(record), GetExeFolder());
  QFile::remove(folder.Base() + "/Exe/libMngURLxxx.so");
  EXPECT_EQ(GetWebService("2"), 42);
  qunsetenv("ZN_TEST_WEB_RECORD");
}
