/*
 * Runs the Google Test cases inside one QApplication, unattended and offscreen unless a Qt
 * platform is already set, with Korean font substitutes installed.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/WinFont.h"

int main(int argc, char** argv) {
  qputenv("ZN_NONINTERACTIVE", "1");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  KoreanFonts::InstallSubstitutes();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
