#pragma once
// Where the programs find their folders on Linux.
#include <QString>

namespace Folders {

// Product base folder: $MRO2000_HOME when set; otherwise the first existing of
// /opt/MRO2000 and ~/MRO2000; otherwise /opt/MRO2000. No trailing slash.
QString ProductBase();
// System folder (znpanel.ini, MRO2000.ini, registry.ini): $ZN_SYSTEM_DIR when
// set, else ~/.config/MRO2000. Created on first use when missing.
QString System();
// Folder of the running executable.
QString Executable();
// Folder for the single-instance lock and socket: $XDG_RUNTIME_DIR when it
// names a folder this user can write in, else a folder only this user can
// enter: MRO2000-<uid> in the temporary folder (created with mode 0700;
// refused when it is not this user's own), otherwise ~/.cache/MRO2000/run.
// Empty when none of them can be used.
QString Runtime();

}  // namespace Folders
