#include "platform/ErrorBoundary.h"

#include <gtest/gtest.h>

// The programs' GUI application object (errors leaving an event handler end
// in it) so that message boxes and local sockets have an
// event loop; without a display the offscreen platform is used.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TZnApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
