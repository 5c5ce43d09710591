#include "configtool/ToolData.h"
