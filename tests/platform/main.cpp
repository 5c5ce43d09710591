#include <QApplication>

#include <gtest/gtest.h>

// A GUI application object so that message boxes and local sockets have an
// event loop; without a display the offscreen platform is used.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
