/*
 * Defines the registry key path under which the tool stores its values.
 */
#include "configtool/data/KovaRegistry.h"

const char* const kKovaRegistryKey = "SOFTWARE\\Norvel\\KOVA";
