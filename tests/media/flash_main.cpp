// The Flash view draws from a process of its own into the test's window:
// the program runs its own X server (Xvfb), where both windows meet, and the
// tests read the screen's pixels.
#include <cstring>
#include <memory>

#include <QtGlobal>

#include "TestDisplay.h"
#include "TestMain.h"

int main(int argc, char** argv) {
  bool listing = false;
  for (int i = 1; i < argc; ++i) listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
  std::unique_ptr<TestDisplay> display;
  if (!listing) {
    display = std::make_unique<TestDisplay>(800, 600);
    if (display->Available()) {
      qputenv("DISPLAY", display->Display().toUtf8());
      qputenv("QT_QPA_PLATFORM", "xcb");
    }
  }
  qputenv("ZN_AUDIO_SINK", "fakesink sync=true");
  return RunTests(argc, argv, TTestApp::Gui);
}
