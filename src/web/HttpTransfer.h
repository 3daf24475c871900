#pragma once
// Blocking HTTP for the website client: the caller waits while a local event loop
// runs (window messages keep flowing). Every call is exactly one request on a fresh
// connection, never sent again by the transport; a connection closed before the
// answer is a failure. No proxy is used, redirects are not followed, only http and
// https addresses are fetched, and a transfer that moves no data for the transfer
// time-out ends as a failure. What the site can make the client hold is bounded: an
// answer kept in memory by kMaxBodyBytes, a download by the caller's limit or
// MaxDownloadBytes(); a transfer that passes its bound stops at once as a failure with
// tooLarge set.
#include <QByteArray>
#include <QString>

namespace webhttp {

struct Result {
    bool ok = false;
    int status = 0; // HTTP status (0 when no answer arrived)
    QByteArray body;
    QString contentType;
    QString error; // message of the failure
    bool tooLarge = false; // the answer passed its bound (the transfer was stopped)
};

// Largest answer kept in memory (the launch data, the answer to the score upload):
// far above what the site sends, far below what would weigh on the PC.
inline constexpr qint64 kMaxBodyBytes = qint64(1) << 20; // 1 MiB

// Transfer time-out in ms (default 60000): no data for this long ends a request.
void SetTransferTimeout(int ms);
int TransferTimeout();
// Largest accepted download in bytes (default 1 GiB).
void SetMaxDownloadBytes(qint64 bytes);
qint64 MaxDownloadBytes();

// True for an absolute http:// or https:// address with a host.
bool IsHttpUrl(const QString& url, QString* error = nullptr);

// POST of a form body with the given content type; an answer of more than
// kMaxBodyBytes is refused (tooLarge).
Result Post(const QString& url, const QByteArray& body, const QByteArray& contentType);
// GET streamed into a file (host path): the file appears whole or not at all. A file
// of more than maxBytes (0: MaxDownloadBytes()) is refused (tooLarge) and nothing of
// it stays.
Result GetToFile(const QString& url, const QString& hostPath, qint64 maxBytes = 0);

// The response body decoded by the charset of its content type (UTF-8 by default).
QString BodyText(const Result& r);

} // namespace webhttp
