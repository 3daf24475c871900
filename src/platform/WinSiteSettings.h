#pragma once
// The school's website, set once for every user of the PC by the administrator
// (pravik-admin site) in a file of the machine's settings folder. Every start of the
// client reads it; what it sets stands before the user's own Config.ini.
#include <QMap>
#include <QString>
#include <QStringList>

namespace win {

// The host folder that stands for the system's root when the administrator command
// writes the machine's settings and browser policies: $PRAVIK_SYSTEM_ROOT when set
// (tests), else "/".
QString SystemRootDir();

// Host path of a system path ("/etc/pravik/site.ini") below SystemRootDir().
QString SystemPath(const QString& absolutePath);

// The site file: "/etc/pravik/site.ini" below the system root. Section [LOCAL] with
// the keys of Config.ini that name the site and the further origins of the school
// (kSiteKeys).
inline constexpr const char* kSiteSettingsPath = "/etc/pravik/site.ini";
inline constexpr const char* kSiteSection = "LOCAL";
// WebUrl: the site; URL_USER_LOGIN and Download: its sign-in and client-download
// pages (derived from WebUrl when not set); SoftDownload: the page from which the
// software the environment check misses is installed (the address of checksoft.ini
// otherwise); AllowedOrigins: further addresses of the same school whose exercise
// links the client follows (separated by blanks, commas or semicolons; only their
// origin counts).
inline constexpr const char* kSiteKeys[] = {"WebUrl", "URL_USER_LOGIN", "Download", "SoftDownload",
                                            "AllowedOrigins"};

// The values of the site file, trimmed, keyed by the names of kSiteKeys; a key the
// file does not set (or no file) is missing from the map.
QMap<QString, QString> ReadSiteSettings();

// The origin of a web address as the browsers write it: "scheme://host", with ":port"
// when it is not the scheme's own (80, 443); scheme and host in lower case. User
// information is no part of it. "" when the address is no http or https address
// with a host.
QString WebOrigin(const QString& address);

// The origins the site file allows exercises from: the origin of WebUrl first (its
// text as it is when it is no web address, so that no address matches it), then
// those of AllowedOrigins (each once, in the file's order). Empty when the file names
// no site. The entries of AllowedOrigins that are no web address go to *ignored.
QStringList SiteOrigins(const QMap<QString, QString>& settings, QStringList* ignored = nullptr);

} // namespace win
