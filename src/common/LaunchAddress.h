#pragma once
// The launch address as the browsers hand it over. A link
// "KelTamry-EXERCISE://http://host/path" is read by the browsers as an address of their
// own with the host "http" and an empty port, so the colon after the inner scheme is
// gone when the client gets it ("keltamry-exercise://http//host/path"); they also
// percent-encode blanks and non-ASCII characters, which leaves the same address.
//
// With the school's site set for the PC, the client fetches only from the school's
// origins (platform/WinSiteSettings.h): an address of another scheme, host or port,
// or one with user information, is refused before any request.
#include <QString>
#include <QStringList>

// The launch address with what the browsers change put back: a leading "http//" or
// "https//" (any letter case) becomes "http://" or "https://". Everything else of the
// text is kept as it is.
QString RepairLaunchAddress(const QString& address);

// True when the address (the launch address or one of the launch data, repaired as
// above) may be fetched: origins is empty (no site set), or the address's origin
// (win::WebOrigin) is one of them and it carries no user information.
bool AddressOfOrigins(const QString& address, const QStringList& origins);

// The site an address names, for a prompt: its scheme, user information, host and
// port as the transfer would read them ("http://evil.example:8080"); the trimmed text
// (at most 200 characters) when it is no web address.
QString SiteOfAddress(const QString& address);
