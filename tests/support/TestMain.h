#pragma once
// The main of a test program: messages to standard error, the application
// object the tests need, then every test.
enum class TTestApp {
  Core,             // a QCoreApplication
  CoreOwnDrivers,   // the same, with an ODBC driver list of the process's own
  Gui,              // a QApplication (offscreen unless QT_QPA_PLATFORM says otherwise)
};

int RunTests(int argc, char** argv, TTestApp app);
