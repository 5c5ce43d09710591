#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

int main(int argc, char** argv) {
  qputenv("ZN_NONINTERACTIVE", "1");
  QCoreApplication app(argc, argv);
  // A driver list of this process's own for the clinic database connection.
  QTemporaryDir odbc;
  QFile ini(odbc.path() + "/odbcinst.ini");
  if (ini.open(QIODevice::WriteOnly)) ini.write("[PostgreSQL Unicode]\nDriver=psqlodbcw.so\n");
  ini.close();
  qputenv("ODBCSYSINI", odbc.path().toUtf8());
  qputenv("ODBCINSTINI", "odbcinst.ini");
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
