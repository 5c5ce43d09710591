/*
 * Runs the skin tests under a plain QCoreApplication.
 */
#include "TestMain.h"

int main(int argc, char** argv) { return RunTests(argc, argv, TTestApp::Core); }
