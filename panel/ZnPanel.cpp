// ZnPanel: the waiting-room panel program.
#include "panel/PanelStartup.h"

int main(int argc, char** argv) { return RunPanel(argc, argv); }
