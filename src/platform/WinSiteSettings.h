#pragma once
// The school's website, set once for every user of the PC by the administrator
// (pravik-admin site) in a file of the machine's settings folder. Every start of the
// client reads it; what it sets stands before the user's own Config.ini.
#include <QMap>
#include <QString>

namespace win {

// The host folder that stands for the system's root when the administrator command
// writes the machine's settings and browser policies: $PRAVIK_SYSTEM_ROOT when set
// (tests), else "/".
QString SystemRootDir();

// Host path of a system path ("/etc/pravik/site.ini") below SystemRootDir().
QString SystemPath(const QString& absolutePath);

// The site file: "/etc/pravik/site.ini" below the system root. Section [LOCAL] with
// the keys of Config.ini that name the site (kSiteKeys).
inline constexpr const char* kSiteSettingsPath = "/etc/pravik/site.ini";
inline constexpr const char* kSiteSection = "LOCAL";
// WebUrl: the site; URL_USER_LOGIN and Download: its sign-in and client-download
// pages (derived from WebUrl when not set); SoftDownload: the page from which the
// software the environment check misses is installed (the address of checksoft.ini
// otherwise).
inline constexpr const char* kSiteKeys[] = {"WebUrl", "URL_USER_LOGIN", "Download", "SoftDownload"};

// The values of the site file, trimmed, keyed by the names of kSiteKeys; a key the
// file does not set (or no file) is missing from the map.
QMap<QString, QString> ReadSiteSettings();

} // namespace win
