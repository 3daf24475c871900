#pragma once
// The browser of this platform ("iexplore.exe" when no other program is registered
// under that name): a real browser of the distribution, started with a private
// profile below the prefix and with the proxy of the current user's Internet Settings.
#include <QString>
#include <QStringList>

namespace win {

// Host folders of the browser's profile and of its cache (below the prefix).
QString BrowserProfileDir();
QString BrowserCacheDir();
// Host path of the profile's history database and bookmarks file.
QString BrowserHistoryFile();
QString BrowserBookmarksFile();

// The browser program: $PRAVIK_BROWSER when set ("none": no browser), else chromium
// found in PATH; "" when there is none.
QString BrowserProgram();

// The command-line arguments the browser is started with (profile, cache, proxy),
// then the target when not empty.
QStringList BrowserArguments(const QString& target);

// Starts the browser as "IEXPLORE.EXE" on the target (may be empty), after writing
// the Favorites folder into the profile's bookmarks. The pid, 0 when no browser could
// be started.
qint64 StartBrowser(const QString& target);

// The favourites of the Favorites folder as the profile's bookmarks (replacing them).
bool WriteFavoritesToBookmarks();

} // namespace win
