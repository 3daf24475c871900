// The typed addresses and the history of the browser: emptied before a browser
// question, the answer read from them (with the favourites), the stored addresses put
// back on Continue, and the user's typed addresses put back at the end.
#include "environment/BrowserState.h"

#include "common/DelimitedText.h"
#include "common/PathUtils.h"
#include "environment/BrowserStateShared.h"
#include "environment/ChangeJournal.h"
#include "environment/ChangeRecovery.h"
#include "environment/StuDirManage.h"
#include "platform/WinInet.h"
#include "platform/WinRegistry.h"
#include "platform/WinUrlHistory.h"
#include "question/TQuestion.h"

using namespace browserstate;

namespace browserstate {

// Takes the user's typed-address key at most once per run, into the snapshot and the change
// journal, before anything clears or overwrites it. A later call changes nothing, so it cannot
// replace the user's addresses with what the exercise left in the key.
void HoldTypedUrls()
{
    TBrowserSnapshot& s = BrowserSnapshot();
    if (!s.typedUrlsHeld) {
        s.typedUrls = ReadRegKeySnapshot(kTypedUrls);
        s.typedUrlsRecord = JsonRecordText(RegKeyJson(s.typedUrls));
        journal::Record(changekind::TypedUrls, s.typedUrlsRecord);
        s.typedUrlsHeld = true;
    }
}

} // namespace browserstate

void ClearIEHistory()
{
    Trace(QStringLiteral("unDMDB.ClearIEHistory in "));
    win::UrlHistoryClearHistory();
    // Deleting and then creating the key leaves it present but empty, so later reads and writes
    // find the key.
    win::RegDeleteKey(win::Hive::HKCU, kTypedUrls);
    win::RegCreateKey(win::Hive::HKCU, kTypedUrls);
}

void ClearUrlCache()
{
    try {
        // Deleting is best effort: an exception from enumerating or deleting ends the loop
        // quietly, leaving the remaining entries in the cache.
        for (const win::UrlCacheEntry& e : win::EnumUrlCacheEntries())
            win::DeleteUrlCacheEntry(e.sourceUrl);
    } catch (...) {
    }
}

void GetTypedUrls(QStringList& list)
{
    list.clear();
    // A missing key gives an empty list rather than an error.
    if (!win::RegKeyExists(win::Hive::HKCU, kTypedUrls))
        return;
    // A value that cannot be read as a string still adds an entry, as an empty string, so the list
    // keeps one item per value name.
    for (const QString& name : win::RegValueNames(win::Hive::HKCU, kTypedUrls))
        list << win::RegReadString(win::Hive::HKCU, kTypedUrls, name).value_or(QString());
}

void GetHistoryUrls(QStringList& list)
{
    try {
        // If the enumeration throws, nothing is appended and the list stays as it was.
        list << win::UrlHistoryEnumUrls(QStringLiteral("http://"));
    } catch (...) {
    }
}

QString GetIEHistory()
{
    QStringList history;
    GetHistoryUrls(history);
    QStringList typed;
    GetTypedUrls(typed);
    for (const QString& url : std::as_const(typed)) {
        if (history.contains(url, Qt::CaseInsensitive))
            continue;
        if (url.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive))
            history << url;
    }
    Trace(QStringLiteral("IE历史记录列表值：") + delimited::Join(history));
    const QString result = history.join(QLatin1Char(','));
    Trace(QStringLiteral("IE历史记录传出值：") + result);
    return result;
}

void AddHistoryFromDb(const QString& text)
{
    Trace(QStringLiteral("unDMDB.AddHistoryFromDb in "));
    win::RegCreateKey(win::Hive::HKCU, kTypedUrls);
    // Each piece of the text split at ')' is written, trimmed, as url0, url1, … in order. Values
    // of other names already in the key stay.
    const QStringList items = delimited::Split(text, QLatin1Char(')'));
    for (int i = 0; i < items.size(); ++i)
        win::RegWriteString(win::Hive::HKCU, kTypedUrls, QStringLiteral("url") + QString::number(i),
                            items.at(i).trimmed());
    Trace(QStringLiteral("unDMDB.AddHistoryFromDb out "));
}

void SaveIEAns(TQuestion& question, const QString& favoritesTarget, bool createTarget,
               const QString& logOwner)
{
    Trace(logOwner + QStringLiteral(".SaveIEAns in"));
    // What the browser keeps in its own profile reaches the Favorites folder and the
    // typed addresses first.
    win::FlushBrowserState();
    if (createTarget)
        pathutil::ForceDirectories(favoritesTarget);
    // The favourites are copied before the answer is read. Only the history and the typed
    // addresses go into the answer text.
    DoCopyDir(pathutil::ExcludeTrailingBackslash(FavoritesDir()), favoritesTarget);
    question.SetAnswer(GetIEHistory());
    Trace(logOwner + QStringLiteral(".SaveIEAns out"));
}

void LoadBrowserStoreDetails(const TQuestion& question, const QString& examineeDir)
{
    // The stored addresses are written into the user's key: it is kept first.
    HoldTypedUrls();
    AddHistoryFromDb(question.GetAnswer());
    DoCopyFileByExt(pathutil::IncludeTrailingBackslash(examineeDir) + QStringLiteral("Favorites"),
                    pathutil::ExcludeTrailingBackslash(FavoritesDir()), QStringLiteral("*.*"));
}

bool UndoTypedUrls(const QString& data)
{
    bool ok = false;
    const QJsonObject o = JsonRecordOf(data, &ok);
    // Fails when the record is not a readable JSON record or when writing the key back fails.
    return ok && WriteRegKeySnapshot(RegKeyFromJson(o));
}

bool RestoreTypedUrls()
{
    const TBrowserSnapshot& s = BrowserSnapshot();
    // A key that was never taken has nothing to put back, so that case counts as success.
    return !s.typedUrlsHeld || UndoChange(changekind::TypedUrls, s.typedUrlsRecord);
}
