/*
 * Registers the flash player's scheme, then runs the media-control tests as a GUI application.
 */
#include "TestMain.h"
#include "media/ZnFlashPlayer.h"

int main(int argc, char** argv) {
  TZnFlashPlayer::RegisterScheme();
  return RunTests(argc, argv, TTestApp::Gui);
}
