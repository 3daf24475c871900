#pragma once
// The launch address as the browsers hand it over. A link
// "KelTamry-EXERCISE://http://host/path" is read by the browsers as an address of their
// own with the host "http" and an empty port, so the colon after the inner scheme is
// gone when the client gets it ("keltamry-exercise://http//host/path"); they also
// percent-encode blanks and non-ASCII characters, which leaves the same address.
#include <QString>

// The launch address with what the browsers change put back: a leading "http//" or
// "https//" (any letter case) becomes "http://" or "https://". Everything else of the
// text is kept as it is.
QString RepairLaunchAddress(const QString& address);
