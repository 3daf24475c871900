#pragma once
// The documents that the desktop's own programs recorded as recently used. On Windows
// they are the shortcuts of the Recent folder; on Linux the desktop keeps them in the
// XDG list recently-used.xbel ($XDG_DATA_HOME, else ~/.local/share), which is only
// read here, never changed.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace win {

// The documents added or modified at or after since (file entries only), as Windows
// paths: a document in a folder mapped to a drive letter comes back under that letter
// (the mapping of the deepest folder wins, so a document of the practice folder comes
// back under the virtual drive). In the order of the list; each path once.
QStringList DesktopRecentDocuments(const QDateTime& since);

// The host file of the list (for the notes of tests and tools).
QString DesktopRecentListFile();

} // namespace win
