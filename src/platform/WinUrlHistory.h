#pragma once
// The browser's URL history store (IUrlHistoryStg2): clear it, enumerate the visited
// addresses that begin with a prefix. Also the hand-over of what the browser keeps in
// its own profile to the places where Windows keeps it.
#include <QString>
#include <QStringList>

namespace win {

// IUrlHistoryStg2::ClearHistory. False when the store could not be cleared.
bool UrlHistoryClearHistory();
// IUrlHistoryStg::EnumUrls with a filter: the visited addresses that begin with the
// filter (case ignored), oldest first. ok (optional) is false when the store exists
// but cannot be read.
QStringList UrlHistoryEnumUrls(const QString& filter, bool* ok = nullptr);

// Windows' browser writes the user's favourites as .url files into the Favorites
// folder and the typed addresses into the TypedURLs key of the current user as it
// goes. The browser of this platform keeps both in its profile: this
// brings them over, so that the Favorites folder holds the browser's bookmarks and the
// TypedURLs key every typed address of the profile (new ones as further "url<n>"
// values, existing values kept). Nothing to do when the browser never ran.
void FlushBrowserState();

} // namespace win
