/*
 * Builds the application object a test program asks for, sets the environment its tests expect,
 * then runs every test.
 */
#include "TestMain.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "platform/ErrorBoundary.h"
#include "platform/WinFont.h"

int RunTests(int argc, char** argv, TTestApp app) {
  qputenv("ZN_NONINTERACTIVE", "1");
  std::unique_ptr<QCoreApplication> application;
  // Holds the driver list of CoreOwnDrivers and lives until the tests have run, since the driver
  // manager reads it from this folder.
  QTemporaryDir odbc;
  if (app == TTestApp::Gui) {
    // Offscreen by default so GUI tests need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    application = std::make_unique<TZnApplication>(argc, argv);
    KoreanFonts::InstallSubstitutes();
  } else {
    application = std::make_unique<QCoreApplication>(argc, argv);
  }
  if (app == TTestApp::CoreOwnDrivers) {
    // Tests register drivers in it; the driver manager reads the list's
    // folder once per process.
    QFile ini(odbc.path() + "/odbcinst.ini");
    if (ini.open(QIODevice::WriteOnly)) ini.write("[PostgreSQL Unicode]\nDriver=psqlodbcw.so\n");
    ini.close();
    qputenv("ODBCSYSINI", odbc.path().toUtf8());
    qputenv("ODBCINSTINI", "odbcinst.ini");
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
