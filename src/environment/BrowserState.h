#pragma once
// The browser and mail state of an exercise. Before a browser question the user's
// favourites are backed up, favourites, history, typed addresses and cache emptied and
// the proxy remembered; a mail question gets the examinee's mail account. At every exit
// each kind of change is undone by its own restore routine (favourites, proxy, typed
// addresses, mail accounts), which the exit clean-up calls and a later recovery can
// call as well. Each part has a file of its own: BrowserFavorites, BrowserHistory
// (typed addresses and history), BrowserProxy, MailAccount, and RegistrySnapshot for
// the registry values the undo routines write back; BrowserState.cpp holds the
// preparation and the restore as a whole.
#include <QString>
#include <QStringList>

#include "environment/RegistrySnapshot.h"

class TQuestion;

// The mail address written for the examinee's account "kaosheng".
inline const QString kExamineeMailAddress = QStringLiteral("kaosheng@localhost");

// Prepares the browser environment of a browser question (others: true). False when
// the favourites could not be backed up.
bool KelTamry_SoftEnvInit(const TQuestion& question);
bool KelTamry_IE_Init(bool backup);
// Restores favourites, typed addresses, proxy and mail accounts as far as they were
// changed. From the first call on, the exercise no longer changes the proxy.
bool KelTamry_IE_Restore();

void ClearIEHistory();
void ClearFavorites();
void ClearUrlCache();
// Takes the proxy in effect into the browser snapshot once (while it is not held yet).
void ReadCurrentProxy();
void SetProxy(const QString& host, const QString& port, bool enable);
QString LocalSiteUrl();
void GetTypedUrls(QStringList& list);
void GetHistoryUrls(QStringList& list);
QString GetIEHistory();
void AddHistoryFromDb(const QString& text);
void SetOutLookInfo(const QString& storeRoot);

// The proxy the software start sets for the question (127.0.0.1:8080 for the browser,
// none for the mail-box question). The proxy is remembered first and restored at the
// exit; once the restore has run, nothing is changed any more.
void SetExerciseProxy(const QString& host, const QString& port, bool enable);

// The browser answer: copies the favourites into favoritesTarget (created first when
// createTarget) and sets the answer text to GetIEHistory. logOwner names the caller
// in the trace lines ("TfrmTool", "frmMain").
void SaveIEAns(TQuestion& question, const QString& favoritesTarget, bool createTarget,
               const QString& logOwner);

// The stored details of a browser question when it starts: the typed addresses of the
// answer text, the favourites kept in examineeDir + "Favorites".
void LoadBrowserStoreDetails(const TQuestion& question, const QString& examineeDir);
// The mail question's start: ends a running mail server, writes the examinee's account
// for the examinee folder and starts the folder's mail server.
void PrepareMailAccount(const QString& examineeDir);

// The favourites backup: StuExamData root + "Favorites\". A backup counts only when
// it was completed (its marker exists); the marker goes when the favourites were
// restored from it.
QString FavoritesBackupDir();
bool FavoritesBackupComplete();

// The browser's part of the run: what the exercise changed and what the restore
// routines put back. A part is held once it was taken.
struct TBrowserSnapshot {
    bool ieEnvironment = false; // favourites and typed addresses were prepared: restore them
    bool proxyRestore = false; // the proxy may have been changed: restore it
    bool proxyHeld = false; // ProxyServer and ProxyEnable as read by ReadCurrentProxy
    // The proxy in effect when it was read (host "" and port 0 when none).
    QString savedProxyHost;
    int savedProxyPort = 0;
    bool savedProxyEnabled = false;
    TRegValueSnapshot proxyServer;
    TRegValueSnapshot proxyEnable;
    bool typedUrlsHeld = false;
    TRegKeySnapshot typedUrls;
    bool mailHeld = false;
    TRegKeySnapshot accounts;
    QString storeRootKey;
    TRegValueSnapshot storeRoot;
    // What the change journal holds of each part (the undo routines' data).
    QString proxyRecord, typedUrlsRecord, mailRecord;
};
TBrowserSnapshot& BrowserSnapshot();
// Forgets the snapshot and opens the proxy for the exercise again (a new run).
void ResetBrowserState();

// The undo routines of the change journal, from what was recorded before the change
// (see ChangeRecovery.h); the restore routines below go through them.
bool UndoFavorites(const QString& data);
bool UndoTypedUrls(const QString& data);
bool UndoProxy(const QString& data);
bool UndoMailAccounts(const QString& data);

// The restore routines, one per kind of change. Each does nothing when it has
// nothing to put back, and each can run again.
bool RestoreFavorites();
bool RestoreTypedUrls();
bool RestoreProxy();
bool RestoreMailAccounts();

// Bound of the browser start with which the restore lets the browser take over the
// restored proxy (seconds); tests shorten it.
int& BrowserRestartWaitSeconds();
