#pragma once
// The clinic product's web service module (libMngURLxxx.so): called once at
// load time; the module stays loaded until the program ends.
#include <QString>

// The module's result, or -1 when it is not installed or not usable.
// extern "C" int MngURL_GetWebService(const char* mode, const char* folder)
int GetWebService(const QString& mode);
