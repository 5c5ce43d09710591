// KOVAConfig: the configuration tool. Its only argument, when given, is the
// panel key of the panel to configure.
#include "configtool/app/ToolStartup.h"
#include "platform/UiLanguage.h"

int main(int argc, char** argv) {
  UiLanguage::Use();  // Korean, with Qt's Korean dialogs, unless the environment names another language
  return RunConfigTool(argc, argv);
}
