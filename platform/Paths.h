#pragma once
// Paths that Windows PCs of the clinic share keep backslashes; inside the
// programs paths are native. Names from the database, INI files or the network
// are resolved case-insensitively, as Windows would.
#include <QString>

namespace Paths {

// "KOVA\clip\a.mp4" -> "KOVA/clip/a.mp4"; a drive letter is kept as it is.
QString FromWindows(const QString& path);
// "KOVA/clip/a.mp4" -> "KOVA\clip\a.mp4".
QString ToWindows(const QString& path);
// The existing file or folder that path names: the exact path when it exists,
// otherwise each component matched case-insensitively (first match in
// directory order). Returns the input unchanged when nothing matches.
QString Resolve(const QString& path);
// The regular file that relative (a stored path, in Windows or native form)
// names inside the folder base, resolved as above. Empty, with the reason in
// why, when base is empty, relative is absolute or has a ".." part, nothing
// is there or it is not a regular file, or a link leads outside base.
QString ResolveInside(const QString& base, const QString& relative, QString* why = nullptr);

}  // namespace Paths
