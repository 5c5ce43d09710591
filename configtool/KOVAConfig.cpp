// KOVAConfig: the configuration tool. Its only argument, when given, is the
// panel key of the panel to configure.
#include "configtool/ToolStartup.h"

int main(int argc, char** argv) { return RunConfigTool(argc, argv); }
