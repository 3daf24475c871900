#pragma once
// The school's site, set once for the PC: the site file that every start of the client
// reads (platform/WinSiteSettings.h), and the managed policies that let the browsers
// installed on the PC open the client's links of that site without asking.
#include <QString>
#include <QStringList>

// The scheme of the client's links as the browsers name it (lower case).
inline constexpr const char* kLinkScheme = "keltamry-exercise";

// A site address as the administrator typed it, checked and tidied: http or https
// with a host, without query, fragment and trailing slash. "" and the reason when it
// is no such address.
QString NormaliseSite(const QString& address, QString* error);

// The origin of a site ("https://school.example:8443"): what the browser policies name.
QString SiteOrigin(const QString& site);

// The origins the site file allows (win::SiteOrigins): the site's, then the further
// origins of the school that the administrator lists in the file as
// "AllowedOrigins=https://exam.school.example https://school.example:8443". The client
// follows links of these origins only; the policies let each of them open the links.
QStringList CurrentOrigins();

// The site the site file names, "" when none is set.
QString CurrentSite();

// What a change did, one line per file, and what failed.
struct TSiteReport {
    QStringList lines;
    QStringList errors;
    bool ok() const { return errors.isEmpty(); }
};

// Writes the site file and the policies of every browser installed on the PC.
// handlerPath is the client program that Firefox starts for the links. The further
// origins of the file stay when the site keeps its origin (the site set again) and go
// with the old site otherwise; the report says which.
TSiteReport SetSite(const QString& site, const QString& handlerPath);

// Writes the policies again for the site that is set (after an update of the
// package); nothing without a site.
TSiteReport RefreshSitePolicies(const QString& handlerPath);

// Removes the policies (ours only: another administrator's policies in a shared file
// stay) and, unless keepSiteFile, the site file with its folder when that is empty.
TSiteReport ClearSite(bool keepSiteFile);

// With a site set, the origins its links may come from and the entries of
// AllowedOrigins that are no web address; then one line per browser: its name and the
// policy file in force, or why there is none.
QStringList DescribeSitePolicies();

// The policy texts (for the tests): the Chromium-family file, and an existing
// Firefox policies.json with our handler and the origin's permission to open the links
// merged in or taken out ("" = file to delete; a text that is no JSON object is refused
// with an error).
QByteArray ChromiumPolicy(const QStringList& origins);
QByteArray MergeFirefoxPolicy(const QByteArray& existing, const QStringList& origins,
                              const QString& handlerPath, QString* error);
QByteArray RemoveFirefoxPolicy(const QByteArray& existing, QString* error);
