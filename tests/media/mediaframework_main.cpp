// The receiver tests draw into real X windows: the program runs its own X
// server (Xvfb) when one can be started, offscreen otherwise (the pixel
// tests then skip).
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
  g_display = UseOwnDisplay(argc, argv, 800, 600);
  qputenv("ZN_AUDIO_SINK", "fakesink sync=true");
  const int result = RunTests(argc, argv, TTestApp::Gui);
  return result;
}
