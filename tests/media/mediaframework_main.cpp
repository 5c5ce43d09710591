// The receiver tests draw into real X windows: the program runs its own X
// server (Xvfb) when one can be started, offscreen otherwise (the pixel
// tests then skip).
#include <cstring>
#include <memory>

#include <QtGlobal>

#include "TestDisplay.h"
#include "TestMain.h"
#include "MediaFrameworkTest.h"

namespace {
std::unique_ptr<TestDisplay> g_display;
}

bool ReceiverDisplayAvailable() { return g_display && g_display->Available(); }

int main(int argc, char** argv) {
  bool listing = false;
  for (int i = 1; i < argc; ++i) listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
  if (!listing) {
    g_display = std::make_unique<TestDisplay>(800, 600);
    if (g_display->Available()) {
      qputenv("DISPLAY", g_display->Display().toUtf8());
      qputenv("QT_QPA_PLATFORM", "xcb");
    }
  }
  qputenv("ZN_AUDIO_SINK", "fakesink sync=true");
  const int result = RunTests(argc, argv, TTestApp::Gui);
  return result;
}
