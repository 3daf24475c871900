#pragma once
// The Internet settings of the current user as the browser library reports them: the
// proxy the browser uses, the notice that the settings changed, and the browser's URL
// cache (enumerate its entries by source URL, delete one).
#include <QList>
#include <QString>

namespace win {

// Access types of INTERNET_PROXY_INFO.
constexpr unsigned INTERNET_OPEN_TYPE_PRECONFIG = 0;
constexpr unsigned INTERNET_OPEN_TYPE_DIRECT = 1;
constexpr unsigned INTERNET_OPEN_TYPE_PROXY = 3;

struct InternetProxyInfo {
    unsigned accessType = INTERNET_OPEN_TYPE_DIRECT;
    QString proxy; // the proxy list ("host:port" or "http=host:port;https=..."), named proxy only
    QString proxyBypass;
};

// InternetQueryOption(INTERNET_OPTION_PROXY): a named proxy (access type 3) when the
// current user's Internet Settings enable a non-empty "ProxyServer", else direct.
// False when the settings cannot be read.
bool InternetQueryProxy(InternetProxyInfo& info);

// InternetSetOption(INTERNET_OPTION_SETTINGS_CHANGED): the browser takes the settings
// at its next start; nothing runs that would need telling.
bool InternetSettingsChanged();

// One entry of the URL cache.
struct UrlCacheEntry {
    QString sourceUrl;
};
// FindFirstUrlCacheEntry/FindNextUrlCacheEntry: every entry of the cache.
QList<UrlCacheEntry> EnumUrlCacheEntries();
// DeleteUrlCacheEntry: false when no entry has that source URL.
bool DeleteUrlCacheEntry(const QString& sourceUrl);

} // namespace win
