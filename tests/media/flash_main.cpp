// The Flash view draws from a process of its own into the test's window:
// the program runs its own X server (Xvfb), where both windows meet, and the
// tests read the screen's pixels.
#include <memory>

#include <QtGlobal>

#include "TestDisplay.h"
#include "TestMain.h"

int main(int argc, char** argv) {
  const auto display = UseOwnDisplay(argc, argv, 800, 600);
  qputenv("ZN_AUDIO_SINK", "fakesink sync=true");
  return RunTests(argc, argv, TTestApp::Gui);
}
